#pragma once

#include <utility>

namespace amort {

// close(2), or _close on Windows (system/posix/, system/windows/).
void closeDescriptor(int descriptor);

// An open file descriptor with one owner: closed when the owner goes, handed on by moving. The
// printer ports, the terminal's wake-up pipe and amort-schedule's input and output hold theirs
// this way, so that no path out of a function (an error, an exception) leaves one open.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    [[nodiscard]] int get() const { return descriptor_; }
    [[nodiscard]] bool isOpen() const { return descriptor_ >= 0; }
    explicit operator bool() const { return isOpen(); }

    // Gives the descriptor up without closing it.
    int release() { return std::exchange(descriptor_, -1); }
    // Closes the descriptor held, if any, and holds `descriptor` instead. The result of close is
    // not looked at: by then every byte has been handed over by write, whose errors count.
    void reset(int descriptor = -1) {
        if (descriptor_ >= 0) {
            closeDescriptor(descriptor_);
        }
        descriptor_ = descriptor;
    }

private:
    int descriptor_ = -1;
};

} // namespace amort
