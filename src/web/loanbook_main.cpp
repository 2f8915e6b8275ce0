// The loan book of the web page, run in a Web Worker: a batch file of loans (TSV or CSV, as
// amort-schedule --batch reads them) to amort-schedule's CSV or JSON Lines, by amort-schedule's
// own code, so that the bytes are the command line's.
#include "numeric/Today.h"
#include "schedule/ScheduleCli.h"
#include "system/ByteStreams.h"

#include <array>
#include <emscripten.h>
#include <sstream>
#include <string>
#include <string_view>

// The worker's side (loanbook-worker.js): how far the reading is, and the output as it comes.
// NOLINTBEGIN: the JavaScript bodies are not C++.
EM_JS(void, workerProgress, (double bytesRead), { Module.loanBook.progress(bytesRead); });
EM_JS(void, workerOutput, (const char* bytes, int length),
      { Module.loanBook.output(HEAPU8.slice(bytes, bytes + length)); });
// NOLINTEND

namespace {

// The book's bytes, telling the worker how many have been read so far.
class ReportingSource final : public amort::ByteSource {
public:
    ReportingSource(const char* bytes, std::size_t length) : bytes_(bytes, length) {}

    std::size_t read(std::span<char> room) override {
        const std::size_t count = bytes_.copy(room.data(), room.size(), next_);
        next_ += count;
        workerProgress(static_cast<double>(next_));
        return count;
    }

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

// The records straight on to the worker, which gathers them into the download.
class WorkerSink final : public amort::ByteSink {
public:
    void write(std::string_view bytes) override {
        workerOutput(bytes.data(), static_cast<int>(bytes.size()));
    }
};

std::string lastMessages;

} // namespace

// Runs the book `bytes` of `length` bytes, its lines in `syntax` ("tsv" or "csv"), to `format`
// ("csv" or "json"), on one thread. Returns amort-schedule's exit status; its messages are then
// amortLoanBookMessages().
extern "C" EMSCRIPTEN_KEEPALIVE int amortLoanBook(const char* bytes, int length, const char* syntax,
                                                  const char* format) {
    ReportingSource input(bytes, static_cast<std::size_t>(length));
    WorkerSink output;
    std::ostringstream errors;
    amort::ScheduleCliIo io{input, output, errors, amort::todayText(amort::localDate())};
    const std::array<std::string_view, 8> arguments = {"--batch",  "-",    "--input", syntax,
                                                       "--format", format, "-j",      "1"};
    const int status = amort::runScheduleCli(arguments, io);
    lastMessages = errors.str();
    return status;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* amortLoanBookMessages() {
    return lastMessages.c_str();
}
