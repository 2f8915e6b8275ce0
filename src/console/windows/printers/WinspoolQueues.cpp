/*
 * Prints through the Windows spooler. startJob opens the printer, picks a datatype, and starts a
 * document and its one page; the handle then passes to a WinspoolJob, which writes, finishes or
 * cancels. A job that is destroyed before finish has succeeded is aborted, and its handle is
 * closed in either case. Failures come back as a QueueAnswer with the system's words, not as
 * exceptions.
 */
#include "console/windows/printers/WinspoolQueues.h"

#include "console/windows/printers/SystemMessage.h"
#include "system/windows/WideText.h"

#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>
#include <winspool.h>

namespace amort {

namespace {

// Call it straight after the failed call, before any clean-up, since another system call may
// replace the last error.
QueueAnswer failure(QueueAnswer::Result result = QueueAnswer::Result::failed) {
    return {result, systemMessage(::GetLastError())};
}

// A printer's name as winspool takes it: a writable, terminated UTF-16 string.
std::wstring wideName(const std::string& name) {
    return wideFromUtf8(name).value_or(std::wstring());
}

// Fills `buffer` by a winspool call that is asked twice: first for the size it needs.
template <typename Call> std::vector<BYTE> askTwice(Call call) {
    DWORD needed = 0;
    call(nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || call(buffer.data(), needed, &needed) == 0) {
        buffer.clear();
    }
    return buffer;
}

// The datatypes the print processor of an open printer takes.
std::vector<std::string> datatypesOf(HANDLE printer) {
    const std::vector<BYTE> info = askTwice([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetPrinterW(printer, 2, data, size, needed);
    });
    if (info.empty()) {
        return {};
    }
    // Points into `info`, which therefore has to outlive the second query.
    LPWSTR processor = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrintProcessor;
    DWORD count = 0;
    const std::vector<BYTE> types = askTwice([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::EnumPrintProcessorDatatypesW(nullptr, processor, 1, data, size, needed, &count);
    });
    std::vector<std::string> names;
    const auto* entries = reinterpret_cast<const DATATYPES_INFO_1W*>(types.data());
    // The entries and their names lie in `types`, so each name is copied out before that buffer
    // goes; an empty buffer is never read.
    for (DWORD index = 0; !types.empty() && index < count; ++index) {
        names.push_back(utf8FromWide(entries[index].pName));
    }
    return names;
}

// Owns the printer handle from the moment startJob hands it over.
class WinspoolJob : public QueueJob {
public:
    WinspoolJob(HANDLE printer, DWORD id, std::wstring printerName, std::string shownName)
        : printer_(printer), id_(id), printerName_(std::move(printerName)),
          shownName_(std::move(shownName)) {}
    ~WinspoolJob() override {
        if (!finished_) {
            ::AbortPrinter(printer_);
        }
        ::ClosePrinter(printer_);
    }
    WinspoolJob(const WinspoolJob&) = delete;
    WinspoolJob& operator=(const WinspoolJob&) = delete;

    // `written` is this call's own offset, while `taken` is atomic, so another thread can follow
    // the progress during a blocking write. A partial write is continued: after 300 of 1000 bytes,
    // the next call offers the other 700.
    QueueAnswer write(std::span<const std::uint8_t> bytes,
                      std::atomic<std::size_t>& taken) override {
        std::size_t written = 0;
        while (written < bytes.size()) {
            DWORD put = 0;
            const auto size = static_cast<DWORD>(bytes.size() - written);
            if (::WritePrinter(printer_, const_cast<std::uint8_t*>(bytes.data() + written), size,
                               &put) == 0) {
                return failure();
            }
            // Without this stop, a call that succeeds but takes nothing would repeat the loop for
            // ever.
            if (put == 0) {
                return {QueueAnswer::Result::failed, "the spooler took none of the job"};
            }
            written += put;
            taken += put;
        }
        return {};
    }

    // The page has to end before the document. If either call fails, finished_ stays false and the
    // destructor aborts the job.
    QueueAnswer finish() override {
        if (::EndPagePrinter(printer_) == 0 || ::EndDocPrinter(printer_) == 0) {
            return failure();
        }
        finished_ = true;
        return {};
    }

    // Through a handle of its own: the job's handle may be in a call that blocks.
    void cancel() override {
        HANDLE other = nullptr;
        if (::OpenPrinterW(printerName_.data(), &other, nullptr) != 0) {
            ::SetJobW(other, id_, 0, nullptr, JOB_CONTROL_DELETE);
            ::ClosePrinter(other);
        }
    }

    std::string receipt() const override {
        return "job " + std::to_string(id_) + " on " + shownName_;
    }

private:
    HANDLE printer_;
    DWORD id_;
    std::wstring printerName_;
    std::string shownName_;
    bool finished_ = false;
};

} // namespace

// The first call only asks for the size, and 0 means there is no default printer. The size
// includes the terminator: a name of 5 characters gives 6, and is cut back to 5 below.
std::optional<std::string> WinspoolQueues::defaultPrinter() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    std::wstring name(size, L'\0');
    if (size == 0 || ::GetDefaultPrinterW(name.data(), &size) == 0) {
        return std::nullopt;
    }
    name.resize(size > 0 ? size - 1 : 0); // the size counts the terminating zero
    return utf8FromWide(name);
}

// Opening the printer is the test. A name that converts to nothing counts as absent without asking
// the spooler.
bool WinspoolQueues::printerExists(const std::string& printer) {
    std::wstring name = wideName(printer);
    HANDLE handle = nullptr;
    if (name.empty() || ::OpenPrinterW(name.data(), &handle, nullptr) == 0) {
        return false;
    }
    ::ClosePrinter(handle);
    return true;
}

StartedJob WinspoolQueues::startJob(const std::string& printer, const std::string& title,
                                    bool raw) {
    std::wstring name = wideName(printer);
    HANDLE handle = nullptr;
    if (::OpenPrinterW(name.data(), &handle, nullptr) == 0) {
        // A wrong name is told apart from other failures, so the caller gets noSuchPrinter instead
        // of failed.
        const bool missing = ::GetLastError() == ERROR_INVALID_PRINTER_NAME;
        QueueAnswer answer =
            failure(missing ? QueueAnswer::Result::noSuchPrinter : QueueAnswer::Result::failed);
        answer.reason = printer + ": " + answer.reason;
        return {nullptr, answer};
    }
    // Both strings are kept in locals because DOC_INFO_1W holds bare pointers to them during the
    // call.
    std::wstring documentName = wideName(title);
    std::wstring datatype = wideName(std::string(jobDatatype(raw, datatypesOf(handle))));
    DOC_INFO_1W document{documentName.data(), nullptr, datatype.data()};
    const DWORD id = ::StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&document));
    // An id of 0 means no document was started, so only a failed page start has one to abort. The
    // error is read first, before the clean-up calls can change it.
    if (id == 0 || ::StartPagePrinter(handle) == 0) {
        const QueueAnswer answer = failure();
        if (id != 0) {
            ::AbortPrinter(handle);
        }
        ::ClosePrinter(handle);
        return {nullptr, answer};
    }
    // The wide name goes along because cancel opens the printer again by it; the name as given is
    // kept for the receipt.
    return {std::make_shared<WinspoolJob>(handle, id, std::move(name), printer), {}};
}

} // namespace amort
