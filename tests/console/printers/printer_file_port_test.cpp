#include "console/PrinterChannel.h"
#include "console/printers/PrinterChoice.h"
#include "numeric/Fault.h"
#include "support/printer_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace amort {
namespace {

namespace fs = std::filesystem;

class FilePrinterPortTest : public testing::Test {
protected:
    // Prints `text` through the port the setting chooses; the fault it ended with, if any.
    static std::optional<FaultKind> printThrough(const std::string& setting, const Text& text) {
        const auto port = openPrinterPort(setting.c_str(), nullptr);
        PrinterChannel printer(port.get());
        return test::faultOf([&] {
            printer.writeText(text);
            printer.finishJob();
        });
    }

    ScratchFolder folder_;
};

TEST_F(FilePrinterPortTest, AppendsEveryByteAsSent) {
    const fs::path file = folder_ / "out.txt";
    std::ofstream(file) << "before\n";
    EXPECT_EQ(printThrough(file.string(), Text("\x1bO\r\f\xb3")), std::nullopt);
    EXPECT_EQ(printThrough(file.string(), "more"), std::nullopt);
    EXPECT_EQ(fileContents(file), "before\n\x1bO\r\n\f\xb3more");
}

TEST_F(FilePrinterPortTest, NothingPrintedLeavesNoFile) {
    const fs::path file = folder_ / "never.txt";
    const auto port = openPrinterPort(file.c_str(), nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FilePrinterPortTest, FullDiskIsOutOfPaperAtTheFirstByte) {
    const auto port = openPrinterPort("/dev/full", nullptr);
    EXPECT_EQ(port->send('A'), PortStatus::outOfPaper);
    EXPECT_EQ(printThrough("/dev/full", "A"), FaultKind::outOfPaper);
}

TEST_F(FilePrinterPortTest, PathThatCannotBeOpenedIsDeviceFault) {
    for (const fs::path& unwritable : {folder_.path(), folder_ / "missing" / "out.txt"}) {
        EXPECT_EQ(printThrough(unwritable.string(), "A"), FaultKind::deviceFault) << unwritable;
    }
}

TEST_F(FilePrinterPortTest, NoneIsNoPortAndUnavailableAtTheFirstByte) {
    EXPECT_EQ(openPrinterPort("none", nullptr), nullptr);
    EXPECT_EQ(printThrough("none", "A"), FaultKind::deviceUnavailable);
}

} // namespace
} // namespace amort
