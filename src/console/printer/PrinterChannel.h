#pragma once

#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/screen/Fit.h"
#include "numeric/Text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace amort {

// The printer channel: a column counter (0..79), the fit rule, tabs and line ends (13 10) over a
// PrinterPort. A null port is "no printer": the first byte is Fault deviceUnavailable. A port
// fault after a byte is Fault outOfPaper, deviceFault, deviceTimeout or deviceUnavailable.
//
// Bytes reach the port in blocks of the port's blockSize (a port in memory takes each byte as it
// comes): gathered here and handed over when a block is full, when a job ends (finishJob) and
// when the run ends (deliver). A byte that fails in a block is reported as if it had failed when
// it was sent: at the step that sent it (numeric/Step.h, runningStep), the bytes after it never
// sent. With `interruptions` given, every line end looks whether the run was asked to end (or
// suspended, or the break key pressed) and acts on it there, the bytes so far handed over first,
// so that a printer that keeps up cannot hold the run.
class PrinterChannel {
public:
    static constexpr int lineWidth = 80;

    explicit PrinterChannel(PrinterPort* port, WaitInterruptions* interruptions = nullptr);
    // What is still gathered goes to the port; a fault or an end request at that moment is
    // dropped, since there is nobody left to report it to. Call deliver first where it matters.
    ~PrinterChannel();
    PrinterChannel(const PrinterChannel&) = delete;
    PrinterChannel& operator=(const PrinterChannel&) = delete;

    void writeText(const Text& text, Fit fit = Fit::apply);
    // The same for characters that are not a Text, such as a figure written in place.
    void writeChars(std::string_view text, Fit fit = Fit::apply);
    void endLine();
    void tabTo(int column);
    // Sends one byte and keeps the column: 13 brings 10 with it and column 0; a printable byte
    // (32 and up) counts a column and the 80th brings 13 10; other control codes leave it.
    void sendByte(std::uint8_t byte);
    // Hands the job so far to the port (see PrinterPort::finishJob). A job the port could not
    // submit is a Fault like a failed byte, so call it inside the step that ends the listing.
    void finishJob();
    // Hands what is gathered to the port now; a byte that fails is reported at its step.
    void deliver();
    // The run ends with the job unfinished, if one is open: what is gathered goes to the port
    // first (a byte that fails there is reported at its step, it came before what ended the run),
    // then the port abandons the job (PrinterPort::abandonJob), also when that delivery failed.
    void abandonJob();
    // Whether bytes were sent since the last finishJob: a job the run leaves unfinished.
    bool jobOpen() const { return jobOpen_; }

    int column() const { return column_; }

private:
    // Where the bytes of one step start among the gathered ones.
    struct StepStart {
        std::size_t offset;
        int step;
    };

    void handOver(std::uint8_t byte);
    void gather(std::uint8_t byte);
    void actOnArrivals();
    int stepOfGathered(std::size_t offset) const;

    PrinterPort* port_;
    WaitInterruptions* interruptions_;
    std::size_t blockSize_ = 1; // the port's, asked at the first byte of every job
    std::vector<std::uint8_t> gathered_;
    std::vector<StepStart> steps_;
    int column_ = 0;
    bool jobOpen_ = false;
};

} // namespace amort
