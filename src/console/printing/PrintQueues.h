#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amort {

// What a call of the system's print spooler answered: done, or why not in the system's words.
struct QueueAnswer {
    enum class Result { done, noSuchPrinter, failed };
    Result result = Result::done;
    std::string reason;
};

// One job on a printer of the system's spooler, through the platform's thin calls. Each call may
// block (QueuePrinterPort runs them where it can give up on them); a job that is destroyed
// neither finished nor cancelled is dropped by the spooler, none of it printed.
class QueueJob {
public:
    virtual ~QueueJob() = default;
    // Hands all of `bytes` to the spooler, or says why not; `taken` counts what the spooler took
    // as it goes (another thread reads it while the call blocks).
    virtual QueueAnswer write(std::span<const std::uint8_t> bytes,
                              std::atomic<std::size_t>& taken) = 0;
    // The job is complete: the spooler prints it.
    virtual QueueAnswer finish() = 0;
    // The job goes, none of it printed. Called on a thread of its own, also while another call of
    // the job blocks.
    virtual void cancel() = 0;
    // What the user is told of a job the spooler took ("job 12 on PDF").
    virtual std::string receipt() const = 0;
};

// A job, or why there is none.
struct StartedJob {
    std::shared_ptr<QueueJob> job;
    QueueAnswer answer;
};

// The system's print spooler, through the platform's thin calls; each may block. Used from
// several threads, one call at a time.
class PrintQueues {
public:
    virtual ~PrintQueues() = default;
    // The system's default printer, when it has one.
    virtual std::optional<std::string> defaultPrinter() = 0;
    virtual bool printerExists(const std::string& printer) = 0;
    // A job on `printer` named `title`: raw (the bytes go to the printer as they are), or text
    // for the spooler to lay out where the printer takes text (jobDatatype).
    virtual StartedJob startJob(const std::string& printer, const std::string& title, bool raw) = 0;
};

// The spooler's names for a job's data.
inline constexpr std::string_view rawDatatype = "RAW";
inline constexpr std::string_view textDatatype = "TEXT";

// The datatype of a job on a printer whose print processor takes `offered`: raw data for lp-raw:
// and for a printer that takes no text; else text, which the print processor lays out in pages
// through the printer's driver, as the text filter of a CUPS queue does on Linux.
std::string_view jobDatatype(bool raw, const std::vector<std::string>& offered);

} // namespace amort
