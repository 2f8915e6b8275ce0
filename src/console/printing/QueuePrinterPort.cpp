#include "console/printing/QueuePrinterPort.h"

#include "console/printer/AbsentPrinterPort.h"

#include <algorithm>
#include <utility>

namespace amort {

namespace {

// The name the Linux spooler's port reports its faults and cut printouts under, which the user's
// scripts and the README's messages know.
constexpr const char* spoolerName = "lp";
// How long looking up a printer, or cancelling a job, may take.
constexpr std::chrono::seconds queryLimit{5};

// One write of a block: the bytes and what the spooler answered.
struct BlockWrite {
    explicit BlockWrite(std::span<const std::uint8_t> bytes) : block(bytes) {}
    HandedBlock block;
    QueueAnswer answer;
};

PortStatus statusOf(const QueueAnswer& answer) {
    return answer.result == QueueAnswer::Result::noSuchPrinter ? PortStatus::unavailable
                                                               : PortStatus::failed;
}

// Cancels a job on a thread of its own, waiting at most the query limit: the job's own thread
// may be stuck in one of its calls.
void cancelOnItsOwnThread(std::shared_ptr<QueueJob> job) {
    BoundedCalls canceller;
    canceller.run(
        [job = std::move(job)]() mutable {
            job->cancel();
            job.reset();
        },
        queryLimit);
}

} // namespace

std::string_view jobDatatype(bool raw, const std::vector<std::string>& offered) {
    const bool takesText = std::find(offered.begin(), offered.end(), textDatatype) != offered.end();
    return raw || !takesText ? rawDatatype : textDatatype;
}

QueuePrinterPort::QueuePrinterPort(std::shared_ptr<PrintQueues> queues, QueuePortSettings settings)
    : queues_(std::move(queues)), settings_(std::move(settings)) {}

QueuePrinterPort::~QueuePrinterPort() {
    // The port goes with a job open that nobody abandoned: the spooler gets the job as it is.
    // No interruptions are looked at here: a destructor throws nothing.
    if (job_ != nullptr && calls_->run([job = job_] { job->finish(); }, settings_.finishWait) ==
                               BoundedCalls::Outcome::givenUp) {
        cancelOnItsOwnThread(std::move(job_));
    }
    dropJob();
}

BoundedCalls::Outcome QueuePrinterPort::runForJob(std::function<void()> call,
                                                  std::chrono::milliseconds limit) {
    return calls_->run(std::move(call), limit, settings_.interruptions);
}

PortStatus QueuePrinterPort::fault(PortStatus status, const std::string& reason) {
    if (faultReason_.empty()) {
        faultReason_ = std::string(spoolerName) + ": " + reason;
    }
    return status;
}

// The job and its thread go; the job is released on its thread (its calls may block).
void QueuePrinterPort::dropJob() {
    if (job_ != nullptr) {
        calls_->run([job = std::move(job_)]() mutable { job.reset(); }, queryLimit);
    }
    calls_.reset();
}

PortStatus QueuePrinterPort::startJob() {
    calls_ = std::make_unique<BoundedCalls>();
    jobBytes_ = 0;
    jobFault_ = PortStatus::taken;
    auto started = std::make_shared<StartedJob>();
    BoundedCalls::Outcome outcome{};
    try {
        outcome = runForJob(
            [queues = queues_, started, printer = settings_.printer, title = settings_.title,
             raw = settings_.raw] { *started = queues->startJob(printer, title, raw); },
            settings_.timeout);
    } catch (...) {
        calls_.reset();
        throw;
    }
    if (outcome == BoundedCalls::Outcome::givenUp) {
        calls_.reset();
        return fault(PortStatus::timedOut,
                     "took no data for " + describeSeconds(settings_.timeout));
    }
    if (started->job == nullptr) {
        calls_.reset();
        return fault(statusOf(started->answer), started->answer.reason);
    }
    job_ = std::move(started->job);
    return PortStatus::taken;
}

// The job in progress goes, none of it printed.
PortStatus QueuePrinterPort::cancel(PortStatus status, const std::string& reason) {
    if (job_ != nullptr) {
        cancelOnItsOwnThread(std::move(job_));
    }
    calls_.reset();
    cut_ = CutPrintout{spoolerName, jobBytes_};
    if (jobFault_ == PortStatus::taken) {
        jobFault_ = status;
    }
    return reason.empty() ? status : fault(status, reason);
}

PortStatus QueuePrinterPort::send(std::uint8_t byte) {
    return sendBlock(std::span(&byte, 1)).status;
}

BlockSent QueuePrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    if (job_ == nullptr) {
        if (jobFault_ != PortStatus::taken) {
            return {0, jobFault_}; // the job was cancelled: nothing more of it is taken
        }
        if (const PortStatus started = startJob(); started != PortStatus::taken) {
            return {0, started};
        }
    }
    auto write = std::make_shared<BlockWrite>(bytes);
    BoundedCalls::Outcome outcome{};
    try {
        outcome = runForJob(
            [job = job_, write] {
                write->answer = job->write(write->block.bytes, write->block.taken);
            },
            settings_.timeout);
    } catch (...) {
        jobBytes_ += write->block.taken;
        cancel(PortStatus::taken, {});
        throw;
    }
    const std::size_t taken = write->block.taken;
    jobBytes_ += taken;
    if (outcome == BoundedCalls::Outcome::givenUp) {
        return {taken, cancel(PortStatus::timedOut,
                              "took no data for " + describeSeconds(settings_.timeout))};
    }
    if (write->answer.result != QueueAnswer::Result::done) {
        return {taken, cancel(statusOf(write->answer), write->answer.reason)};
    }
    return {taken, PortStatus::taken};
}

PortStatus QueuePrinterPort::finishJob() {
    // A job cancelled at a fault reports that fault once more, at its end.
    if (const PortStatus earlierFault = std::exchange(jobFault_, PortStatus::taken);
        earlierFault != PortStatus::taken) {
        return earlierFault;
    }
    if (job_ == nullptr) {
        return PortStatus::taken;
    }
    auto answer = std::make_shared<QueueAnswer>();
    BoundedCalls::Outcome outcome{};
    try {
        outcome =
            runForJob([job = job_, answer] { *answer = job->finish(); }, settings_.finishWait);
    } catch (...) {
        cancel(PortStatus::taken, {});
        throw;
    }
    if (outcome == BoundedCalls::Outcome::givenUp) {
        return cancel(PortStatus::timedOut,
                      "did not finish within " + describeSeconds(settings_.finishWait));
    }
    jobBytes_ = 0;
    if (answer->result != QueueAnswer::Result::done) {
        cancelOnItsOwnThread(std::move(job_));
        calls_.reset();
        return fault(statusOf(*answer), answer->reason);
    }
    receipts_.push_back(job_->receipt());
    dropJob();
    return PortStatus::taken;
}

void QueuePrinterPort::abandonJob() {
    if (job_ != nullptr || jobFault_ != PortStatus::taken) {
        cancel(PortStatus::taken, {});
    }
    jobFault_ = PortStatus::taken;
}

namespace {

// Asks the spooler within the query limit; an answer that does not come in time counts as none.
template <typename Answer, typename Question>
Answer askWithin(Question question, WaitInterruptions* interruptions) {
    auto answer = std::make_shared<Answer>();
    BoundedCalls asking;
    if (asking.run([answer, question] { *answer = question(); }, queryLimit, interruptions) ==
        BoundedCalls::Outcome::givenUp) {
        return Answer{};
    }
    return *answer;
}

} // namespace

std::unique_ptr<PrinterPort> openQueuePrinterPort(std::shared_ptr<PrintQueues> queues,
                                                  QueuePortSettings settings) {
    const std::string name =
        settings.printer.empty() ? "the default destination" : settings.printer;
    const auto absent = [&] {
        return std::make_unique<AbsentPrinterPort>(name +
                                                   ": the print spooler has no such destination");
    };
    if (settings.printer.empty()) {
        const auto found = askWithin<std::optional<std::string>>(
            [queues] { return queues->defaultPrinter(); }, settings.interruptions);
        if (!found) {
            return absent();
        }
        settings.printer = *found;
    } else if (!askWithin<bool>(
                   [queues, printer = settings.printer] { return queues->printerExists(printer); },
                   settings.interruptions)) {
        return absent();
    }
    return std::make_unique<QueuePrinterPort>(std::move(queues), std::move(settings));
}

} // namespace amort
