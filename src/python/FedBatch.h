#pragma once

#include "numeric/Text.h"
#include "python/BatchExchange.h"
#include "schedule/BatchInput.h"
#include "schedule/OrderedBatch.h"
#include "schedule/ScheduleWriters.h"

#include <memory>
#include <thread>

namespace amort {

// A batch of the Python module, fed by its caller: the lines are read by the command line's
// LineReader from the bytes the caller feeds into the exchange, and computed by the command
// line's runOrdered on threads of their own, none of which ever touches the interpreter. The
// records come back in input order as the command line's JSON Lines text or as LoanRecords.
class FedBatch {
public:
    enum class Records {
        json,  // tab lines, as amort-schedule --batch --format json [--id]
        loans, // the CSV lines of fedAnswersHeader, as LoanRecords numbered one by one
    };
    struct Setting {
        int threads = 1;
        Records records = Records::json;
        bool withIds = false; // json: the first field is the loan's id
        long firstNumber = 1; // the number of the first line
        // json: the figures as shown, or as the shortest decimals of their values
        WriterSetting::FigureForm figures = WriterSetting::FigureForm::shown;
    };

    // Starts the batch's threads; std::system_error when the system gives not even one.
    FedBatch(const Setting& setting, Text todayText);
    FedBatch(const FedBatch&) = delete;
    FedBatch& operator=(const FedBatch&) = delete;
    // Cancels what is still running and ends the threads.
    ~FedBatch();

    BatchExchange& exchange() { return exchange_; }

private:
    static BatchSetting batchSetting(int threads);
    bool work(const BatchLine& line, RecordBuffer& out);
    void writeLongLoan(LoanOutcome& outcome, std::size_t slot, RecordBuffer& out);
    void run();

    BatchSetting batchSetting_;
    Setting setting_;
    Text todayText_;
    BatchLayout layout_;
    std::unique_ptr<ScheduleWriter> json_;
    BatchExchange exchange_;
    LineReader reader_;
    std::jthread runner_; // last: it ends before what it works with
};

// The columns of the lines of Records::loans: each answer a CSV field, quoted.
inline constexpr std::string_view fedAnswersHeader = "amount,rate,years,month,year";

// A JSON record of a loan of more payments than this is written without its rows, which the
// loan lists again when they are read (LongLoan): its record would take hundreds of megabytes as
// Python objects. No real loan comes near: 20,000 payments are 1,666 years.
inline constexpr long mostRowsInRecord = 20000;
// The first byte of such a record's text, which no JSON record has.
inline constexpr char longLoanMark = '\x01';

} // namespace amort
