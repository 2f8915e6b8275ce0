#include "console/printer/PrinterChannel.h"
#include "console/printers/ChildProcess.h"
#include "console/printers/PdfPrinterPort.h"
#include "console/printers/PrinterChoice.h"
#include "console/screen/Cp437.h"
#include "paper/PdfDocument.h"
#include "support/printer_test_support.h"
#include "support/tmux_session.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;

struct PaperCase {
    const char* setting;    // AMORT_PAPER, or null
    const char* systemFile; // the contents of /etc/papersize, or null for no file
    Paper paper;
};

TEST(PdfPaper, FromTheSettingElseTheSystemElseA4) {
    const std::vector<PaperCase> cases = {
        {"letter", "a4\n", letterPaper},
        {"A4", "letter\n", a4Paper},
        {"Letter", nullptr, letterPaper},
        {"legal", "letter\n", letterPaper}, // a paper we do not have: the system's
        {"", "letter\n", letterPaper},
        {nullptr, "# the system's paper\n\n  letter  \n", letterPaper},
        {nullptr, "a5\n", a4Paper},
        {nullptr, "", a4Paper},
        {nullptr, nullptr, a4Paper},
    };
    ScratchFolder folder;
    for (const PaperCase& sample : cases) {
        const fs::path file = folder / "papersize";
        fs::remove(file);
        if (sample.systemFile != nullptr) {
            std::ofstream(file) << sample.systemFile;
        }
        EXPECT_EQ(choosePaper(sample.setting, file), sample.paper)
            << (sample.setting ? sample.setting : "(unset)") << " / "
            << (sample.systemFile ? sample.systemFile : "(no file)");
    }
}

TEST(PdfFont, HasAGlyphForEveryCodePage437Code) {
    for (int code = 0; code <= 255; ++code) {
        EXPECT_TRUE(pdfFontHasGlyph(cp437Glyph(static_cast<std::uint8_t>(code)))) << code;
    }
}

class PdfPrinterPortTest : public testing::Test {
protected:
    void SetUp() override {
        if (runCommand({"pdfinfo", "-v"}).status != 0) {
            GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        }
    }

    // Prints one job of `lines` through the channel; the fault it ended with, if any.
    static std::optional<FaultKind> printJob(PrinterPort& port, const std::vector<Text>& lines) {
        PrinterChannel printer(&port);
        try {
            for (const Text& line : lines) {
                printer.writeText(line);
                printer.endLine();
            }
            printer.finishJob();
        } catch (const Fault& fault) {
            return fault.kind;
        }
        return std::nullopt;
    }

    static int pagesOf(const fs::path& pdf) {
        const CommandResult info = runCommand({"pdfinfo", pdf});
        const std::size_t at = info.output.find("Pages:");
        return info.status != 0 || at == std::string::npos
                   ? -1
                   : std::atoi(info.output.c_str() + at + std::string("Pages:").size());
    }

    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder folder_;
};

TEST_F(PdfPrinterPortTest, OneDocumentPerRunWrittenWholeWhenTheRunEnds) {
    const fs::path pdf = folder_ / "loans.pdf";
    const auto port = openPrinterPort(printingTo("pdf:" + pdf.string()));
    EXPECT_EQ(printJob(*port, {"FIRST LOAN", "\f", "ITS SECOND PAGE"}), std::nullopt);
    EXPECT_EQ(printJob(*port, {"SECOND LOAN"}), std::nullopt);
    EXPECT_FALSE(fs::exists(pdf)) << "no document in part under its name";
    port->endRun();
    EXPECT_EQ(pagesOf(pdf), 3) << "the second job starts a sheet of its own";
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"loans.pdf"}) << "no temporary file left";
    const std::string text = runCommand({"pdftotext", "-layout", pdf, "-"}).output;
    EXPECT_NE(text.find("FIRST LOAN"), std::string::npos) << text;
    EXPECT_NE(text.find("SECOND LOAN"), std::string::npos) << text;
}

TEST_F(PdfPrinterPortTest, AnExistingFileIsNeverOverwritten) {
    std::ofstream(folder_ / "report.pdf") << "mine";
    std::ofstream(folder_ / "report-2.pdf") << "mine too";
    // A path ending in .pdf chooses the PDF printer without the "pdf:" prefix.
    const auto port = openPrinterPort(printingTo((folder_ / "report.pdf").string()));
    EXPECT_EQ(printJob(*port, {"A LOAN"}), std::nullopt);
    EXPECT_EQ(printJob(*port, {"ANOTHER LOAN"}), std::nullopt);
    port->endRun();
    EXPECT_EQ(fileContents(folder_ / "report.pdf"), "mine");
    EXPECT_EQ(fileContents(folder_ / "report-2.pdf"), "mine too");
    EXPECT_EQ(pagesOf(folder_ / "report-3.pdf"), 2) << "both loans in the run's own file";
    EXPECT_EQ(port->printoutFile(), (folder_ / "report-3.pdf").string()) << "told to the user";
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{"report-2.pdf", "report-3.pdf", "report.pdf"}));
}

TEST_F(PdfPrinterPortTest, ThePaperSettingIsReadAtStartLikeThePrinterSetting) {
    const fs::path pdf = folder_ / "letter.pdf";
    ASSERT_EQ(setenv("AMORT_PAPER", "letter", 1), 0);
    ASSERT_EQ(setenv("AMORT_PRINTER", ("pdf:" + pdf.string()).c_str(), 1), 0);
    const auto port = openPrinterPortOnFirstUse(printerSettingsFrom(settingsFromEnvironment()));
    ASSERT_EQ(setenv("AMORT_PAPER", "a4", 1), 0);
    ASSERT_EQ(setenv("AMORT_PRINTER", "none", 1), 0);
    EXPECT_EQ(printJob(*port, {"A LOAN"}), std::nullopt);
    port->endRun();
    unsetenv("AMORT_PAPER");
    unsetenv("AMORT_PRINTER");
    const std::string info = runCommand({"pdfinfo", pdf}).output;
    EXPECT_NE(info.find(" 612 x 792 pts (letter)"), std::string::npos) << info;
}

TEST_F(PdfPrinterPortTest, AlternativeNamesKeepTheEnding) {
    EXPECT_EQ(alternativePdfName("dir/loan.pdf", 2), "dir/loan-2.pdf");
    EXPECT_EQ(alternativePdfName("loan", 3), "loan-3");
    EXPECT_EQ(alternativePdfName(".pdf", 2), ".pdf-2");
    EXPECT_EQ(alternativePdfName("LOAN.PDF", 2), "LOAN-2.PDF");
}

TEST(PdfSetting, TheEndingIsMatchedInAnyCase) {
    for (const char* setting : {"x.pdf", "x.PDF", "x.Pdf"}) {
        EXPECT_TRUE(hasPdfEnding(setting)) << setting;
    }
    for (const char* setting : {".pdf", "x.pdfx", "xpdf", "x.txt"}) {
        EXPECT_FALSE(hasPdfEnding(setting)) << setting;
    }
    const auto port = openPrinterPort(printingTo("dir/x.PDF"));
    EXPECT_NE(dynamic_cast<PdfPrinterPort*>(port.get()), nullptr);
}

// What is not a regular file is no PDF: the first byte is refused with the reason, and nothing
// is made beside it.
TEST_F(PdfPrinterPortTest, ADeviceAFolderOrAFifoIsDeviceFault) {
    const fs::path fifo = folder_ / "fifo.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder_ / "folder.pdf");
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/full", "/dev/full: is not a regular file"},
        {(folder_ / "folder.pdf").string(), (folder_ / "folder.pdf").string() + ": is a folder"},
        {fifo.string(), fifo.string() + ": is not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        const auto port = openPrinterPort(printingTo("pdf:" + path));
        EXPECT_EQ(printJob(*port, {"A LOAN"}), FaultKind::deviceFault);
        port->endRun();
        EXPECT_EQ(port->faultReason(), reason);
        EXPECT_EQ(port->printoutFile(), "");
    }
    EXPECT_FALSE(fs::exists("/dev/full-2"));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"fifo.pdf", "folder.pdf"}));
}

// A loan that fails after its set-up (two empty lines) leaves no empty page: here, no PDF.
TEST_F(PdfPrinterPortTest, AJobWithNothingPrintedOnItsSheetDrawsNoPage) {
    const fs::path pdf = folder_ / "failed.pdf";
    PdfPrinterPort port(pdf, a4Paper);
    {
        PrinterChannel printer(&port);
        printer.writeText(Text("\x1bO"));
        printer.endLine();
        printer.endLine();
        printer.abandonJob();
    }
    port.endRun();
    EXPECT_TRUE(filesInFolder().empty());
    EXPECT_EQ(port.printoutFile(), "");
}

// A run that was killed leaves its temporary file; the next run into the folder removes it, and
// only it: another name's, or a live run's, stays.
TEST_F(PdfPrinterPortTest, TheTemporaryFileOfAKilledRunGoesWithTheNextRun) {
    // A run that has ended: a child of ours, reaped.
    ChildProcess ended = ChildProcess::start({.arguments = {"true"}});
    const std::string endedRun = std::to_string(ended.pid());
    ASSERT_TRUE(ended.waitForExit(std::chrono::seconds(10)).has_value());
    const std::vector<std::string> stale = {".loans.pdf." + endedRun + ".0.tmp",
                                            ".loans.pdf." + endedRun + ".3.tmp"};
    const std::vector<std::string> kept = {".other.pdf." + endedRun + ".0.tmp",
                                           ".loans.pdf." + std::to_string(::getppid()) + ".0.tmp",
                                           ".loans.pdf.x.0.tmp"};
    for (const std::string& name : stale) {
        std::ofstream(folder_ / name) << "%PDF-1.5 cut";
    }
    for (const std::string& name : kept) {
        std::ofstream(folder_ / name) << "not ours to remove";
    }
    const auto port = openPrinterPort(printingTo("pdf:" + (folder_ / "loans.pdf").string()));
    EXPECT_EQ(printJob(*port, {"A LOAN"}), std::nullopt);
    port->endRun();
    std::vector<std::string> expected = kept;
    expected.emplace_back("loans.pdf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesInFolder(), expected);
}

TEST_F(PdfPrinterPortTest, NothingPrintedLeavesNoFile) {
    const std::string setting = "pdf:" + (folder_ / "never.pdf").string();
    { const auto port = openPrinterPort(printingTo(setting)); }
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(PdfPrinterPortTest, AJobCutShortIsWrittenWhenThePortGoes) {
    const fs::path pdf = folder_ / "cut.pdf";
    {
        PdfPrinterPort port(pdf, a4Paper);
        for (char byte : std::string("PRINTED BEFORE THE BREAK\r\n")) {
            port.send(static_cast<std::uint8_t>(byte));
        }
    }
    EXPECT_EQ(pagesOf(pdf), 1);
}

// Each sheet is drawn once, as it is finished: a long loan first makes the later ones no
// dearer, and no sheet is kept once drawn (the sheets of a 2,000-year loan pass through).
TEST_F(PdfPrinterPortTest, SheetsAreDrawnAsTheyAreFinishedAndNotKept) {
    const fs::path pdf = folder_ / "long.pdf";
    PdfPrinterPort port(pdf, a4Paper);
    std::vector<Text> longLoan;
    for (int sheet = 0; sheet < 400; ++sheet) {
        if (sheet > 0) {
            longLoan.emplace_back("\f");
        }
        longLoan.emplace_back("SHEET " + std::to_string(sheet + 1));
    }
    EXPECT_EQ(printJob(port, longLoan), std::nullopt);
    EXPECT_EQ(printJob(port, {"A SHORT LOAN"}), std::nullopt);
    port.endRun();
    EXPECT_EQ(pagesOf(pdf), 401);
}

// A disk that fills while a loan prints is "Out of Paper" at the sheet that did not fit, during
// the job, as a printer runs out of paper: the drawn sheets reach the file at once, not only when
// the run ends (the job below is far smaller than the drawing's 64 kB writes). The run then leaves
// no file and says why.
TEST_F(PdfPrinterPortTest, AFileSizeLimitIsOutOfPaperAtASheetOfTheJob) {
    constexpr int sheets = 20;
    const fs::path pdf = folder_ / "limited.pdf";
    PdfPrinterPort port(pdf, a4Paper);
    std::optional<FaultKind> fault;
    int sheetsSent = 0;
    {
        // The program's terminal ignores the signal, so that the write fails with EFBIG.
        const auto sizeSignal = std::signal(SIGXFSZ, SIG_IGN);
        const FileSizeLimit limit(4096);
        PrinterChannel printer(&port);
        try {
            for (; sheetsSent < sheets; ++sheetsSent) {
                for (int line = 0; line < 50; ++line) {
                    printer.writeText(Text(std::to_string(sheetsSent * 1000003 + line * 7919) +
                                           std::string(60, 'X')));
                    printer.endLine();
                }
                printer.writeText(Text("\f"));
            }
            printer.finishJob();
        } catch (const Fault& refused) {
            fault = refused.kind;
        }
        std::signal(SIGXFSZ, sizeSignal);
    }
    EXPECT_EQ(fault, FaultKind::outOfPaper);
    EXPECT_LT(sheetsSent, sheets) << "the fault waited for the end of the job";
    port.endRun();
    EXPECT_EQ(port.faultReason(), pdf.string() + ": File too large");
    EXPECT_EQ(port.printoutFile(), "");
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(PdfPrinterPortTest, AFileThatCannotBeWrittenIsDeviceFault) {
    const auto port =
        openPrinterPort(printingTo("pdf:" + (folder_ / "missing" / "x.pdf").string()));
    EXPECT_EQ(printJob(*port, {"A LOAN"}), FaultKind::deviceFault);
    EXPECT_TRUE(filesInFolder().empty());
    EXPECT_EQ(port->faultReason(),
              (folder_ / "missing" / "x.pdf").string() + ": No such file or directory");
    EXPECT_EQ(port->printoutFile(), "");
}

} // namespace
} // namespace amort
