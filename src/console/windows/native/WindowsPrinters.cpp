/*
 * Turns the printer setting into a port: a file port that appends bytes to a path, or an absent
 * one that carries a reason. The file port opens its path at the first send and keeps the handle
 * until it is destroyed, so a bad path shows up when printing starts, not when the port is made.
 * Both ways of sending share one write loop, which reports how many bytes went out before a
 * failure.
 */
#include "console/windows/native/WindowsPrinters.h"

#include "console/printer/AbsentPrinterPort.h"
#include "system/windows/WideText.h"

#include <string_view>
#include <system_error>
#include <utility>
#include <windows.h>

namespace amort {

namespace {

constexpr std::string_view noPrinter = "none";
constexpr const char* defaultPrintoutFile = "amort-printout.txt";
constexpr std::size_t bytesAtOnce = 4096;

// A file or a device, opened at the first byte and appended to. A byte that cannot be written is
// "Device Fault", with the system's reason for the user.
class FilePrinterPort : public PrinterPort {
public:
    explicit FilePrinterPort(std::string path) : path_(std::move(path)) {}
    ~FilePrinterPort() override {
        if (file_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file_);
        }
    }
    FilePrinterPort(const FilePrinterPort&) = delete;
    FilePrinterPort& operator=(const FilePrinterPort&) = delete;

    PortStatus send(std::uint8_t byte) override { return sendBlock({&byte, 1}).status; }
    BlockSent sendBlock(std::span<const std::uint8_t> bytes) override;
    std::size_t blockSize() const override { return bytesAtOnce; }
    std::string faultReason() const override { return faultReason_; }
    // The path is named only once a write has succeeded; a file merely opened does not count.
    std::string printoutFile() const override { return wrote_ ? path_ : std::string(); }

private:
    std::string path_;
    // Also what a failed open returns, so after one the port still counts as closed and the next
    // send tries again.
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool wrote_ = false;
    std::string faultReason_;

    // Call it right after the failing system call, before another one replaces the last error.
    BlockSent fault(std::size_t taken) {
        faultReason_ =
            path_ + ": " + std::system_category().message(static_cast<int>(::GetLastError()));
        return {taken, PortStatus::failed};
    }
};

BlockSent FilePrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    if (file_ == INVALID_HANDLE_VALUE) {
        // Append access alone puts each write at the file's end, so earlier printouts stay; a
        // missing file is created, and others may read it meanwhile.
        file_ =
            ::CreateFileW(wideFromUtf8(path_).value_or(std::wstring()).c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) {
            return fault(0);
        }
    }
    std::size_t taken = 0;
    // A write may take only part of the block: if 1000 of 4096 bytes go out, the next starts at
    // byte 1000 with 3096 left, and a failure there returns 1000.
    while (taken < bytes.size()) {
        DWORD put = 0;
        const auto size = static_cast<DWORD>(bytes.size() - taken);
        if (::WriteFile(file_, bytes.data() + taken, size, &put, nullptr) == 0 || put == 0) {
            return fault(taken);
        }
        taken += put;
        wrote_ = true;
    }
    return {taken, PortStatus::taken};
}

bool isSpoolerSetting(std::string_view setting) {
    return setting.starts_with("lp:") || setting.starts_with("lp-raw:");
}

bool isPdfSetting(std::string_view setting) {
    return setting.starts_with("pdf:") || setting.ends_with(".pdf");
}

} // namespace

std::unique_ptr<PrinterPort> openWindowsPrinterPort(const std::optional<std::string>& setting) {
    const std::string chosen = setting.value_or(defaultPrintoutFile);
    if (chosen == noPrinter) {
        return std::make_unique<AbsentPrinterPort>(std::string());
    }
    // Tested before the PDF forms, so "lp:a.pdf" gets the spooler's reason.
    if (isSpoolerSetting(chosen)) {
        return std::make_unique<AbsentPrinterPort>(
            chosen + ": the print spooler is not reached from Windows yet; give a file or LPT1");
    }
    if (isPdfSetting(chosen)) {
        return std::make_unique<AbsentPrinterPort>(
            chosen + ": the Windows programs draw no PDF (there is no cairo for them)");
    }
    return std::make_unique<FilePrinterPort>(chosen);
}

} // namespace amort
