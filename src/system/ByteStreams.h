#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace amort {

// amort-schedule could not read its input: the message names the input and gives the system's
// reason ("cannot read \"loans.tsv\": Is a directory").
struct InputFailure {
    std::string message;
};

// amort-schedule could not write its output; the run stops at once, whatever was computed.
struct OutputFailure {
    std::string message;
};

// Where the bytes of a batch come from. read() fills up to `room.size()` bytes and returns how
// many; 0 only at the end of the input. A failure throws InputFailure.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(std::span<char> room) = 0;
    // Whether read() would return without waiting (bytes, the end or a failure): a batch hands
    // out what it has read when nothing more is ready. A source that cannot tell says true.
    virtual bool ready() { return true; }
};

// Where the records go. write() takes all of `bytes` or throws OutputFailure.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// An open descriptor, read with read(2). It is not closed here: its owner closes it. Once a stop
// signal has come (system/StopSignals.h), a read returns 0, as at the end of the input, even one
// that was waiting for bytes.
class DescriptorSource : public ByteSource {
public:
    DescriptorSource(int descriptor, std::string name);
    std::size_t read(std::span<char> room) override;
    bool ready() override;

private:
    int descriptor_;
    std::string name_; // "standard input", or the file's name as the user gave it
};

// An open descriptor, written with write(2): every byte, or an OutputFailure that names the
// output and the system's reason. A closed pipe is EPIPE here when SIGPIPE is ignored.
class DescriptorSink : public ByteSink {
public:
    DescriptorSink(int descriptor, std::string name);
    void write(std::string_view bytes) override;

private:
    int descriptor_;
    std::string name_;
};

// Writes every byte of `bytes` to `descriptor`: again after a signal, and after a wait when
// whoever opened the descriptor made it non-blocking. 0 once all are written, else the system's
// error; a device that takes no more bytes without saying why is ENOSPC.
int writeAll(int descriptor, std::string_view bytes);

// The process's standard input and output, named "standard input" and "standard output" in
// messages.
DescriptorSource standardInput();
DescriptorSink standardOutput();
bool standardOutputIsTerminal();

// The file at `path`, opened for reading; InputFailure when it cannot be. `name` is how messages
// name it.
std::unique_ptr<ByteSource> openInputFile(const std::string& path, const std::string& name);

// A batch held in memory, for tests and for callers that have their lines already.
class StringSource : public ByteSource {
public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(std::span<char> room) override;

private:
    std::string bytes_;
    std::size_t next_ = 0;
};

class StringSink : public ByteSink {
public:
    void write(std::string_view bytes) override { text += bytes; }
    std::string text;
};

} // namespace amort
