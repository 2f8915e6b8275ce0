#pragma once

#include "console/RunEnd.h"
#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"
#include "console/printers/PrinterChoice.h"
#include "numeric/Fault.h"
#include "support/faults.h"
#include "system/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace amort {

// The printer settings of a run whose one setting is AMORT_PRINTER=`printer`.
inline PrinterSettings printingTo(const std::string& printer) {
    Settings settings;
    settings.printer = printer;
    return printerSettingsFrom(settings);
}

// The printer settings of a run with none of the settings.
inline PrinterSettings printingUnset() {
    return printerSettingsFrom(Settings{});
}

// A folder of its own for one test, removed afterwards. Named after the test, whose name has a
// "/" before a parameterised case's name: that becomes "-", or only the case's folder would go.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("amort-printer-" + std::to_string(::getpid()) + "-" + testFolderName())) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    static std::string testFolderName() {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }

    std::filesystem::path path_;
};

inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file size limit for the test's own process, put back when it goes. The file port holds the
// signal back, so the write fails with EFBIG instead of ending the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// Waits for a file another process writes; false when it is not there within `limit`.
inline bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What a port took of a run of letters sent until it refused a byte (or `limit` went through),
// and the status that ended it. `afterEach` runs after every byte taken, with what was taken.
struct SentUntilRefused {
    std::string taken;
    PortStatus status = PortStatus::taken;
};

inline SentUntilRefused
sendUntilRefused(PrinterPort& port, std::size_t limit,
                 const std::function<void(const std::string&)>& afterEach = nullptr) {
    SentUntilRefused sent;
    while (sent.taken.size() < limit) {
        const char byte = static_cast<char>('a' + sent.taken.size() % 26);
        sent.status = port.send(static_cast<std::uint8_t>(byte));
        if (sent.status != PortStatus::taken) {
            break;
        }
        sent.taken.push_back(byte);
        if (afterEach) {
            afterEach(sent.taken);
        }
    }
    return sent;
}

// The run's end requests on cue, for the printer's waits: `arriveAfter` makes the descriptor
// readable after a while (from a thread of its own); endRunIfAsked then ends the run as the real
// terminal does, by throwing EndRequested, or BreakRequested for the break key.
class CuedInterruptions : public WaitInterruptions {
public:
    enum class Kind { end, breakKey };

    CuedInterruptions() {
        std::array<int, 2> ends = {-1, -1};
        if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
            read_.reset(ends[0]);
            write_.reset(ends[1]);
        }
    }
    ~CuedInterruptions() override {
        if (cue_.joinable()) {
            cue_.join();
        }
    }
    CuedInterruptions(const CuedInterruptions&) = delete;
    CuedInterruptions& operator=(const CuedInterruptions&) = delete;

    void arriveAfter(std::chrono::milliseconds delay, Kind kind) {
        cue_ = std::thread([this, delay, kind] {
            std::this_thread::sleep_for(delay);
            kind_ = kind;
            arrived_ = true;
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(write_.get(), &byte, 1);
        });
    }

    int wakeDescriptor() const override { return read_.get(); }
    void endRunIfAsked() override {
        char byte = 0;
        while (::read(read_.get(), &byte, 1) > 0) {
        }
        ++checks_;
        if (arrived_) {
            if (kind_ == Kind::end) {
                throw EndRequested{};
            }
            throw BreakRequested{};
        }
    }
    bool somethingArrived() const override { return arrived_; }
    // How often the waits looked: a wait that only woke for the cue looks a few times.
    int checks() const { return checks_; }

private:
    FileDescriptor read_;
    FileDescriptor write_;
    std::thread cue_;
    std::atomic<bool> arrived_ = false;
    std::atomic<Kind> kind_ = Kind::end;
    int checks_ = 0;
};

} // namespace amort
