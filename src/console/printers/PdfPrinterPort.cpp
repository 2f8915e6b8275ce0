#include "console/printers/PdfPrinterPort.h"

#include "console/printers/WriteFailure.h"
#include "system/ByteStreams.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace amort {

namespace {

constexpr mode_t newFileMode = 0666; // narrowed by the user's umask
constexpr std::string_view pdfEnding = ".pdf";
constexpr int mostNames = 10000; // NAME.pdf up to NAME-10000.pdf
constexpr int mostTemporaryTries = 100;

// A temporary file of our own beside `path`, open for writing; its name is `temporary`.
int createTemporaryBeside(const std::string& path, std::string& temporary) {
    const std::filesystem::path target(path);
    static std::atomic<int> counter{0};
    for (int attempt = 0; attempt < mostTemporaryTries; ++attempt) {
        temporary = (target.parent_path() /
                     ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                      std::to_string(counter++) + ".tmp"))
                        .string();
        const int descriptor = ::open(
            temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, newFileMode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// Each step below answers 0 when it succeeded, else the errno of its failure.

// The whole document into the file, on the disk before the file is closed, so that a rename
// after it never exposes a file with parts missing. A drawing that fails without a write error
// (no font) is EIO.
int writeDocumentInto(int descriptor, const std::vector<PrintedPage>& pages, Paper paper) {
    int error = 0;
    const bool drawn = writePdf(pages, paper, [&](const unsigned char* data, std::size_t size) {
        error = writeAll(descriptor, std::string_view(reinterpret_cast<const char*>(data), size));
        return error == 0;
    });
    if (!drawn && error == 0) {
        error = EIO;
    }
    if (error == 0 && ::fsync(descriptor) != 0) {
        error = errno;
    }
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// Renames `from` to `to` unless `to` exists (EEXIST then). A file system that cannot rename
// that way gets a hard link and an unlink, which refuse an existing name just as well.
int renameUnlessTaken(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::string alternativePdfName(const std::string& path, int number) {
    const std::string suffix = "-" + std::to_string(number);
    if (path.size() > pdfEnding.size() && path.ends_with(pdfEnding)) {
        return path.substr(0, path.size() - pdfEnding.size()) + suffix + std::string(pdfEnding);
    }
    return path + suffix;
}

PdfPrinterPort::PdfPrinterPort(std::string path, Paper paper)
    : path_(std::move(path)), paper_(paper) {}

PdfPrinterPort::~PdfPrinterPort() {
    writeDocument();
}

PortStatus PdfPrinterPort::send(std::uint8_t byte) {
    pages_.take(byte);
    unwritten_ = true;
    return PortStatus::taken;
}

PortStatus PdfPrinterPort::finishJob() {
    const PortStatus status = writeDocument();
    pages_.endJob();
    return status;
}

PortStatus PdfPrinterPort::writeDocument() {
    if (!unwritten_) {
        return PortStatus::taken;
    }
    unwritten_ = false;
    std::string temporary;
    const int descriptor = createTemporaryBeside(path_, temporary);
    int error = descriptor < 0 ? errno : writeDocumentInto(descriptor, pages_.pages(), paper_);
    if (error == 0) {
        error = publish(temporary);
    }
    if (error == 0) {
        return PortStatus::taken;
    }
    if (descriptor >= 0) {
        ::unlink(temporary.c_str());
    }
    if (faultReason_.empty()) {
        faultReason_ = path_ + ": " + std::strerror(error);
    }
    return statusOfWriteError(error);
}

// The finished temporary file becomes the run's PDF: over the one this run wrote before, or
// under the first free name.
int PdfPrinterPort::publish(const std::string& temporary) {
    if (!written_.empty()) {
        return ::rename(temporary.c_str(), written_.c_str()) == 0 ? 0 : errno;
    }
    for (int number = 1; number <= mostNames; ++number) {
        const std::string name = number == 1 ? path_ : alternativePdfName(path_, number);
        const int error = renameUnlessTaken(temporary, name);
        if (error != EEXIST) {
            if (error == 0) {
                written_ = name;
            }
            return error;
        }
    }
    return EEXIST;
}

} // namespace amort
