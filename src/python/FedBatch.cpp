#include "python/FedBatch.h"

namespace amort {

namespace {

// The bounds of a batch that a caller takes record by record: a few chunks a thread in flight,
// so that an endless input is read only a little ahead of the records taken.
constexpr std::size_t chunksPerThread = 2;

// The record of a long loan without its rows: each row is dropped as soon as it is written, so
// that the record keeps only what comes before and after them (the rows' list stays empty). The
// batch still hears of every row.
class RowlessRecord : public RecordBuffer {
public:
    explicit RowlessRecord(RecordBuffer& batch) : batch_(batch) {}

    void rowDone() override {
        if (rowsStart_ == std::string::npos) {
            constexpr std::string_view rowsKey = "\"rows\":[";
            rowsStart_ = text.rfind(rowsKey) + rowsKey.size();
        }
        text.resize(rowsStart_);
        ++rows_;
        batch_.rowDone();
    }
    long rows() const { return rows_; }

private:
    RecordBuffer& batch_;
    std::size_t rowsStart_ = std::string::npos;
    long rows_ = 0;
};

bool isLong(const LoanOutcome& outcome) {
    return !outcome.error && outcome.payment &&
           outcome.payment->paymentCount > Real::exact(mostRowsInRecord);
}

BatchLayout layoutOf(const FedBatch::Setting& setting) {
    if (setting.records == FedBatch::Records::json) {
        return tabLayout(setting.withIds);
    }
    std::string problem;
    return csvLayout(fedAnswersHeader, problem);
}

std::unique_ptr<ScheduleWriter> jsonWriter(const FedBatch::Setting& fed) {
    WriterSetting setting;
    setting.batch = true;
    setting.withIds = fed.withIds;
    setting.figures = fed.figures;
    return makeJsonWriter(setting);
}

} // namespace

BatchSetting FedBatch::batchSetting(int threads) {
    BatchSetting setting;
    setting.threads = threads;
    setting.chunksPerThread = chunksPerThread;
    return setting;
}

FedBatch::FedBatch(const Setting& setting, Text todayText)
    : batchSetting_(batchSetting(setting.threads)), setting_(setting),
      todayText_(std::move(todayText)), layout_(layoutOf(setting)), json_(jsonWriter(setting)),
      exchange_(chunkSlots(batchSetting_), BatchExchange::Bounds{}, setting.firstNumber),
      reader_(exchange_.source(),
              setting.records == Records::json ? BatchSyntax::tabs : BatchSyntax::csv,
              layout_.longestLine()),
      runner_([this] { run(); }) {}

FedBatch::~FedBatch() {
    exchange_.cancel();
}

bool FedBatch::work(const BatchLine& line, RecordBuffer& out) {
    LineInfo info = line.info;
    info.number += setting_.firstNumber - 1;
    LoanOutcome outcome = loanOfLine(line.text, info, layout_, todayText_);
    if (setting_.records == Records::json && isLong(outcome)) {
        writeLongLoan(outcome, line.slot, out);
    } else if (setting_.records == Records::json) {
        json_->writeLoan(outcome, out);
    } else {
        exchange_.slotLoans(line.slot).push_back(makeLoanRecord(outcome, out));
    }
    return outcome.error.has_value();
}

void FedBatch::writeLongLoan(LoanOutcome& outcome, std::size_t slot, RecordBuffer& out) {
    RowlessRecord record(out);
    json_->writeLoan(outcome, record);
    out.text += longLoanMark;
    out.text += record.text;
    exchange_.slotLongLoans(slot).push_back({std::move(outcome), record.rows()});
}

void FedBatch::run() {
    std::exception_ptr failure;
    try {
        runOrdered(reader_, exchange_, batchSetting_,
                   [this](const BatchLine& line, RecordBuffer& out) { return work(line, out); });
    } catch (...) {
        failure = std::current_exception();
    }
    exchange_.finish(failure);
}

} // namespace amort
