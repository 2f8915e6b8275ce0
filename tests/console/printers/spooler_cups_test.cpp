// Real printing through the system spooler: a small listing goes to the default queue (a PDF
// queue in CI, see scripts/setup-print-queue) and the PDF it becomes is read back.
#include "console/printer/PrinterChannel.h"
#include "console/printers/SpoolerPrinterPort.h"
#include "support/printer_test_support.h"
#include "support/tmux_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amort {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* pdfBackendSettings = "/etc/cups/cups-pdf.conf";
constexpr milliseconds printingLimit{60000};
constexpr milliseconds toolLimit{20000};
constexpr std::string_view pagesLabel = "Pages:";

bool inCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Where the PDF backend puts a job of ours: its "Out" setting, with ${HOME} and ${USER} as the
// backend reads them for the job's owner.
fs::path pdfFolder() {
    const passwd* user = ::getpwuid(::geteuid());
    const std::string home = user != nullptr ? user->pw_dir : "";
    const std::string name = user != nullptr ? user->pw_name : "";
    std::string folder = "${HOME}/PDF";
    std::ifstream settings(pdfBackendSettings);
    for (std::string line; std::getline(settings, line);) {
        if (line.starts_with("Out ")) {
            folder = line.substr(4);
        }
    }
    replaceAll(folder, "${HOME}", home);
    replaceAll(folder, "${USER}", name);
    return folder;
}

std::vector<fs::path> filesNamedAfter(const fs::path& folder, const std::string& title) {
    std::vector<fs::path> found;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        if (entry.path().filename().string().starts_with(title)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The PDF of the job, once the backend has written it completely (pdfinfo reads it).
std::optional<fs::path> waitForPdf(const fs::path& folder, const std::string& title) {
    const auto deadline = std::chrono::steady_clock::now() + printingLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const fs::path& file : filesNamedAfter(folder, title)) {
            if (readOutputOf({"pdfinfo", file.string()}, toolLimit)) {
                return file;
            }
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    return std::nullopt;
}

std::string withSingleBlanks(const std::string& text) {
    std::string single;
    for (char c : text) {
        if (c != ' ' || single.empty() || single.back() != ' ') {
            single.push_back(c);
        }
    }
    return single;
}

int pageCount(const fs::path& pdf) {
    const std::string info = readOutputOf({"pdfinfo", pdf.string()}, toolLimit).value_or("");
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(pagesLabel)) {
            return std::stoi(line.substr(pagesLabel.size()));
        }
    }
    return -1;
}

// What the printed listing sends: the set-up sequence, a summary line, a heading, a row, and a
// page break with the heading again on the new page.
void printSmallListing(PrinterChannel& printer) {
    printer.writeText(Text("\x1bO"));
    printer.endLine();
    printer.endLine();
    printer.writeText("AMOUNT OF LOAN  -> ");
    printer.writeText("10,000.00", Fit::none);
    printer.tabTo(41);
    printer.writeText("INTEREST RATE   -> 12.00000");
    printer.endLine();
    printer.endLine();
    for (const char* row : {"   1", "   2"}) {
        printer.writeText("PMT#");
        printer.tabTo(8);
        printer.writeText("DATE DUE");
        printer.endLine();
        printer.writeText(row);
        printer.tabTo(8);
        printer.writeText("JAN 2027");
        printer.tabTo(19);
        printer.writeText("   100.00", Fit::none);
        printer.endLine();
        printer.writeText("\f");
    }
    printer.endLine();
    printer.endLine();
}

TEST(SpoolerCups, ListingPrintedThroughTheDefaultQueueBecomesOneJob) {
    if (serversExcluded()) {
        GTEST_SKIP() << serversExcludedReason;
    }
    const std::optional<std::string> queue = spoolerDefaultDestination();
    if (!queue) {
        if (inCi()) {
            FAIL() << "no default print queue: scripts/setup-print-queue should have made one";
        }
        GTEST_SKIP() << "no default print queue";
    }
    const fs::path folder = pdfFolder();
    const std::string title =
        "amort-print-test-" + std::to_string(::getpid()) + "-" +
        std::to_string(std::chrono::system_clock::now().time_since_epoch().count());

    SpoolerSettings settings;
    settings.title = title;
    SpoolerPrinterPort port(settings);
    PrinterChannel printer(&port);
    printSmallListing(printer);
    ASSERT_NO_THROW(printer.finishJob());

    const std::optional<fs::path> pdf = waitForPdf(folder, title);
    ASSERT_TRUE(pdf) << "no PDF for " << title << " in " << folder;
    const std::string text = withSingleBlanks(
        readOutputOf({"pdftotext", "-layout", pdf->string(), "-"}, toolLimit).value_or(""));
    EXPECT_NE(text.find("AMOUNT OF LOAN -> 10,000.00 INTEREST RATE -> 12.00000"), std::string::npos)
        << text;
    EXPECT_NE(text.find(" 1 JAN 2027 100.00"), std::string::npos) << text;
    EXPECT_NE(text.find(" 2 JAN 2027 100.00"), std::string::npos) << text;
    // The text filter drops ESC and the code after it; each form feed starts a new page.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.rfind("AMOUNT", 0), 0U) << text;
    EXPECT_EQ(pageCount(*pdf), 3);
    EXPECT_EQ(filesNamedAfter(folder, title).size(), 1U);
    std::error_code ignored;
    fs::remove(*pdf, ignored);
}

} // namespace
} // namespace amort
