/*
 * Appends print data to a file or device, running the blocking system calls through calls_ so that
 * a wait can end at the time-out. sendBlock opens the target when no handle is held yet, then
 * writes the block and adds what went to jobBytes_, which finishJob and abandonJob set back to 0.
 * Each call shares ownership of what it works on, so one that was given up on still has valid
 * memory. After such a call stuck_ stays set and later blocks are answered with timedOut at once.
 */
#include "console/windows/printers/FilePrinterPort.h"

#include "console/printing/PrinterTimeout.h"
#include "console/windows/printers/SystemMessage.h"
#include "system/windows/WideText.h"

#include <utility>
#include <vector>
#include <windows.h>

namespace amort {

// Shared by the port and the calls that use it; a copy would close the same handle twice.
struct WindowsFilePrinterPort::OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD openError = 0;

    OpenFile() = default;
    ~OpenFile() {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

namespace {

// One write of a block: the bytes and the system's error, 0 when all went.
struct FileWrite {
    explicit FileWrite(std::span<const std::uint8_t> bytes) : block(bytes) {}
    HandedBlock block;
    DWORD error = 0;
};

PortStatus statusOfWriteError(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? PortStatus::outOfPaper
                                                                       : PortStatus::failed;
}

// WriteFile may take less than it is offered, so the loop goes on from there: with 60 of 100 bytes
// put, the next call offers 40 from offset 60. Progress is stored after each call, so sendBlock
// can report a part.
void writeAll(WindowsFilePrinterPort::OpenFile& file, FileWrite& write) {
    HandedBlock& block = write.block;
    while (block.taken < block.bytes.size()) {
        DWORD put = 0;
        const std::size_t done = block.taken;
        const auto size = static_cast<DWORD>(block.bytes.size() - done);
        if (::WriteFile(file.handle, block.bytes.data() + done, size, &put, nullptr) == 0) {
            write.error = ::GetLastError();
            return;
        }
        if (put == 0) {
            write.error = ERROR_WRITE_FAULT; // a device that says it took nothing
            return;
        }
        block.taken += put;
    }
}

} // namespace

WindowsFilePrinterPort::WindowsFilePrinterPort(std::string path, std::chrono::milliseconds timeout,
                                               WaitInterruptions* interruptions)
    : path_(std::move(path)), timeout_(timeout), interruptions_(interruptions) {}

// Keeps the first reason only, though a later fault still returns its own status.
PortStatus WindowsFilePrinterPort::fault(PortStatus status, const std::string& reason) {
    if (faultReason_.empty()) {
        faultReason_ = path_ + ": " + reason;
    }
    return status;
}

PortStatus WindowsFilePrinterPort::open() {
    auto file = std::make_shared<OpenFile>();
    const auto opening = [file, path = path_] {
        file->handle =
            ::CreateFileW(wideFromUtf8(path).value_or(std::wstring()).c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Read inside the call, because Windows keeps the last error per thread.
        file->openError = file->handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    };
    if (calls_.run(opening, timeout_, interruptions_) == BoundedCalls::Outcome::givenUp) {
        stuck_ = true;
        return fault(PortStatus::timedOut, "did not open within " + describeSeconds(timeout_));
    }
    if (file->handle == INVALID_HANDLE_VALUE) {
        return fault(PortStatus::failed, systemMessage(file->openError));
    }
    // Set only on success, so after a plain failure the next block tries to open again.
    file_ = std::move(file);
    opened_ = true;
    return PortStatus::taken;
}

BlockSent WindowsFilePrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    if (stuck_) {
        return {0, PortStatus::timedOut};
    }
    if (file_ == nullptr) {
        if (const PortStatus opened = open(); opened != PortStatus::taken) {
            return {0, opened};
        }
    }
    auto write = std::make_shared<FileWrite>(bytes);
    BoundedCalls::Outcome outcome{};
    // If the wait throws, the bytes already gone are counted before the exception goes on, so
    // abandonJob can still report them.
    try {
        outcome = calls_.run([file = file_, write] { writeAll(*file, *write); }, timeout_,
                             interruptions_);
    } catch (...) {
        jobBytes_ += write->block.taken;
        throw;
    }
    const std::size_t taken = write->block.taken;
    jobBytes_ += taken;
    if (outcome == BoundedCalls::Outcome::givenUp) {
        stuck_ = true;
        return {taken,
                fault(PortStatus::timedOut, "took no data for " + describeSeconds(timeout_))};
    }
    if (write->error != 0) {
        return {taken, fault(statusOfWriteError(write->error), systemMessage(write->error))};
    }
    return {taken, PortStatus::taken};
}

PortStatus WindowsFilePrinterPort::finishJob() {
    // Only the count starts again: the handle stays open and the next job is appended behind this
    // one.
    jobBytes_ = 0;
    return PortStatus::taken;
}

void WindowsFilePrinterPort::abandonJob() {
    if (opened_) {
        cut_ = CutPrintout{path_, jobBytes_};
    }
    jobBytes_ = 0;
}

} // namespace amort
