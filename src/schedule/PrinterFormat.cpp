#include "schedule/PrinterFormat.h"

#include "console/printer/PrinterChannel.h"
#include "entry/LoanEntry.h"
#include "entry/MonthYear.h"
#include "numeric/Step.h"
#include "reports/PrintedListing.h"
#include "schedule/Overloaded.h"

namespace amort {

namespace {

// The program asks about the printer after the whole entry: a refused answer, an invalid month
// or a fault while a date answer is converted ends the loan before it.
bool reachedPrinterQuestion(const LoanError& error) {
    return std::visit(Overloaded{[](const FatalFault& fatal) {
                                     return fatal.step != monthAnswerStep &&
                                            fatal.step != yearAnswerStep;
                                 },
                                 [](const EndlessSchedule&) { return true; },
                                 [](const auto&) {
                                     return false;
                                 }},
                      error);
}

// A printer that writes into the loan's record: every printed line is passed on as it ends, as a
// row of the other formats is.
class RecordPrinterPort : public PrinterPort {
public:
    explicit RecordPrinterPort(RecordBuffer& record) : record_(record) {}

    PortStatus send(std::uint8_t byte) override {
        record_.text += static_cast<char>(byte);
        if (byte == '\n') {
            record_.rowDone();
        }
        return PortStatus::taken;
    }

private:
    RecordBuffer& record_;
};

class PrinterWriter : public ScheduleWriter {
public:
    std::optional<LoanError> writeLoan(const LoanOutcome& loan,
                                       RecordBuffer& record) const override {
        if (loan.error && !reachedPrinterQuestion(*loan.error)) {
            return loan.error;
        }
        RecordPrinterPort port(record);
        PrinterChannel printer(&port);
        try {
            sendPrinterSetUp(printer);
            // An endless schedule would print for ever: only its set-up is given.
            const bool endless = loan.error && std::holds_alternative<EndlessSchedule>(*loan.error);
            if (loan.payment && !endless) {
                printListing(printer, {loan.terms, *loan.payment});
            }
        } catch (const FatalError& fatal) {
            // The printed listing makes its own rows: a fault among them is the loan's error,
            // unless the loan had one before its rows.
            if (!loan.error) {
                return fatalLoanError(fatal);
            }
        }
        return loan.error;
    }
};

} // namespace

std::unique_ptr<ScheduleWriter> makePrinterWriter(const WriterSetting& /*setting*/) {
    return std::make_unique<PrinterWriter>();
}

} // namespace amort
