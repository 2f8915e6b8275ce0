#include "console/printers/PdfPrinterPort.h"

#include "console/printers/WriteFailure.h"
#include "system/ByteStreams.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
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

// The run that made a temporary file of ours, from its name (.NAME.PID.N.tmp), when that run is
// over: 0 while it may still run, or when the name is not one of ours.
pid_t endedRunOf(std::string_view name, std::string_view prefix) {
    constexpr std::string_view temporaryEnding = ".tmp";
    if (!name.starts_with(prefix) || !name.ends_with(temporaryEnding)) {
        return 0;
    }
    const std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - temporaryEnding.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
    const bool ours =
        error == std::errc() && pid > 0 && end != middle.data() + middle.size() && *end == '.';
    if (!ours || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) {
        return 0;
    }
    return pid;
}

// The temporary files that killed runs left beside `path`: a run that ends in order removes its
// own, so one whose run is gone was left by a run that could not.
void removeTemporariesOfEndedRuns(const std::string& path) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (endedRunOf(entry.path().filename().string(), prefix) != 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

bool hasPrint(const PrintedPage& sheet) {
    return std::any_of(sheet.lines.begin(), sheet.lines.end(), [](const std::string& line) {
        return line.find_first_not_of(' ') != std::string::npos;
    });
}

} // namespace

std::string alternativePdfName(const std::string& path, int number) {
    const std::string suffix = "-" + std::to_string(number);
    if (hasPdfEnding(path)) {
        const std::size_t stem = path.size() - pdfEnding.size();
        return path.substr(0, stem) + suffix + path.substr(stem);
    }
    return path + suffix;
}

PdfPrinterPort::PdfPrinterPort(std::string path, Paper paper)
    : path_(std::move(path)), paper_(paper) {}

PdfPrinterPort::~PdfPrinterPort() {
    endRun();
}

PortStatus PdfPrinterPort::fault(PortStatus status, const std::string& reason) {
    if (faultReason_.empty()) {
        faultReason_ = path_ + ": " + reason;
    }
    return status;
}

PortStatus PdfPrinterPort::failure(int error) {
    return fault(statusOfWriteError(error), std::strerror(error));
}

// At the first byte: the document is begun in its temporary file.
PortStatus PdfPrinterPort::open() {
    struct stat status {};
    if (::stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return fault(PortStatus::failed,
                     S_ISDIR(status.st_mode) ? "is a folder" : "is not a regular file");
    }
    removeTemporariesOfEndedRuns(path_);
    const int descriptor = createTemporaryBeside(path_, temporaryName_);
    if (descriptor < 0) {
        return failure(errno);
    }
    temporary_.reset(descriptor);
    document_ =
        std::make_unique<PdfDocument>(paper_, [this](const unsigned char* data, std::size_t size) {
            if (writeError_ == 0) {
                writeError_ = writeAll(temporary_.get(),
                                       std::string_view(reinterpret_cast<const char*>(data), size));
            }
            return writeError_ == 0;
        });
    if (!document_->ok()) {
        const std::string why = document_->unavailable();
        document_.reset();
        temporary_.reset();
        ::unlink(temporaryName_.c_str());
        if (!why.empty()) { // no drawing module: the printer is not there, as for a lone port
            faultReason_ = why;
            return PortStatus::unavailable;
        }
        return fault(PortStatus::failed, std::strerror(EIO)); // no font to draw with
    }
    return PortStatus::taken;
}

// The sheets reach the file as they are drawn, so that a full disk is "Out of Paper" at the block
// that finished the sheet, as a printer's is at the sheet it could not print.
PortStatus PdfPrinterPort::draw(const std::vector<PrintedPage>& sheets) {
    for (const PrintedPage& sheet : sheets) {
        document_->addPage(sheet);
        ++sheetsDrawn_;
        if (job_ && job_->sheet == 0) {
            job_->sheet = static_cast<int>(sheetsDrawn_);
        }
    }
    if (!sheets.empty()) {
        document_->flush();
    }
    return writeError_ == 0 ? PortStatus::taken : failure(writeError_);
}

PortStatus PdfPrinterPort::send(std::uint8_t byte) {
    return sendBlock(std::span(&byte, 1)).status;
}

BlockSent PdfPrinterPort::sendBlock(std::span<const std::uint8_t> bytes) {
    if (!document_) {
        if (!faultReason_.empty()) {
            return {0, PortStatus::failed};
        }
        if (const PortStatus opened = open(); opened != PortStatus::taken) {
            return {0, opened};
        }
    }
    if (jobBytes_ == 0 && !bytes.empty()) {
        job_ = PdfBookmark{"loan " + std::to_string(++jobsStarted_), {}, 0};
    }
    for (const std::uint8_t byte : bytes) {
        pages_.take(byte);
    }
    jobBytes_ += bytes.size();
    const PortStatus drawn = draw(pages_.takeFinishedPages());
    // The sheets are drawn as a block fills them: a write that failed is the block's last byte.
    return drawn == PortStatus::taken || bytes.empty() ? BlockSent{bytes.size(), drawn}
                                                       : BlockSent{bytes.size() - 1, drawn};
}

PortStatus PdfPrinterPort::finishJob() {
    jobBytes_ = 0;
    if (!document_) {
        return PortStatus::taken;
    }
    pages_.endJob();
    const PortStatus drawn = draw(pages_.takeFinishedPages());
    endJobBookmark();
    return drawn;
}

// A job that drew no sheet (only the set-up before a fault) has nothing to lead to.
void PdfPrinterPort::endJobBookmark() {
    if (job_ && job_->sheet != 0) {
        document_->addBookmark(*job_);
    }
    job_.reset();
}

void PdfPrinterPort::abandonJob() {
    if (!document_) {
        return;
    }
    std::vector<PrintedPage> sheets = pages_.pages();
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(),
                                [](const PrintedPage& sheet) { return !hasPrint(sheet); }),
                 sheets.end());
    draw(sheets);
    endJobBookmark();
    pages_ = PrintedPages{};
    jobCut_ = true;
    cutJobBytes_ = std::exchange(jobBytes_, 0);
}

std::optional<CutPrintout> PdfPrinterPort::cutPrintout() const {
    if (!jobCut_ || written_.empty()) {
        return std::nullopt;
    }
    return CutPrintout{written_, cutJobBytes_};
}

void PdfPrinterPort::endRun() {
    if (!document_) {
        return;
    }
    if (!pages_.empty()) {
        abandonJob(); // a job nobody finished or abandoned: its sheets with print on them
    }
    const bool finished = document_->finish();
    document_.reset();
    int error = writeError_ != 0 ? writeError_ : finished ? 0 : EIO;
    // On the disk before it has its name, so that the name never shows a document in part.
    if (error == 0 && ::fsync(temporary_.get()) != 0) {
        error = errno;
    }
    if (::close(temporary_.release()) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && sheetsDrawn_ > 0) {
        error = publish();
    }
    if (error != 0 || written_.empty()) {
        ::unlink(temporaryName_.c_str());
    }
    if (error != 0) {
        failure(error);
    }
}

// The finished temporary file becomes the run's PDF, under the first free name.
int PdfPrinterPort::publish() {
    for (int number = 1; number <= mostNames; ++number) {
        const std::string name = number == 1 ? path_ : alternativePdfName(path_, number);
        const int error = renameUnlessTaken(temporaryName_, name);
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
