#pragma once

#include "numeric/Text.h"
#include "system/ByteStreams.h"

#include <atomic>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace amort {

// Exit statuses of amort-schedule.
inline constexpr int scheduleOk = 0;
inline constexpr int scheduleLoanFailed = 1;   // a fatal error of a loan, or any failed batch loan
inline constexpr int scheduleInputRefused = 2; // a refused answer of the one loan, bad options,
                                               // or a batch that cannot be read
inline constexpr int scheduleOutputFailed = 3; // the output could not be written
inline constexpr int scheduleOutOfMemory = 4;  // no memory left for the run
inline constexpr int scheduleInternalFailure = 5; // a failure of the program itself: neither the
                                                  // input's, the output's nor the memory's

// The input, the output, the messages and the date a run of amort-schedule works with.
struct ScheduleCliIo {
    ByteSource& input; // the batch for "--batch -"
    ByteSink& output;
    std::ostream& errors;
    Text todayText;                // MM-DD-YYYY: the current year for an empty year answer
    bool outputIsTerminal = false; // a PDF is not written to a terminal
    std::optional<std::string> paperSetting = std::nullopt; // AMORT_PAPER: the paper of a PDF
    // Set when the run is asked to stop (a stop signal): a batch then ends on a whole record.
    const std::atomic<bool>* stopRequested = nullptr;
};

// amort-schedule with its arguments (without the program name); returns the exit status.
int runScheduleCli(std::span<const std::string_view> arguments, ScheduleCliIo& io);

// The --help text.
std::string_view scheduleHelp();

} // namespace amort
