/*
 * Checks the bytes a PrinterChannel sends, the column it keeps and the faults it raises, against a
 * port in memory. The channel turns text, tabs and line ends into bytes and may gather them into
 * blocks, which go to the port when full, on deliver(), at the end of a job or when the channel is
 * destroyed. Because of that gathering, a fault can surface after the step that caused it, and the
 * block tests check that it is still charged to that step.
 */
#include "console/printer/MemoryPrinterPort.h"
#include "console/printer/PrinterChannel.h"
#include "numeric/Fault.h"
#include "numeric/Step.h"
#include "support/case_names.h"
#include "support/loan_samples.h"
#include "support/printer_test_support.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace amort {
namespace {

const std::string lineEnd = "\r\n";

// The count must not be negative: the cast would turn it into a huge length.
std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

struct ChannelCase {
    const char* name;
    std::function<void(PrinterChannel&)> print;
    std::string expectedBytes;
    // Counts from 0, while tabTo takes columns from 1: tabTo(50) sends 49 blanks and leaves this
    // at 49.
    int expectedColumn;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChannelCase.
void PrintTo(const ChannelCase& c, std::ostream* out) {
    *out << c.name;
}

// A line holds 80 characters, and the 80th sends the line end by itself. Form feed and a lone line
// feed leave the column as it was. A tab target beyond the width wraps, so 83 becomes column 3 and
// two blanks are sent.
const ChannelCase channelCases[] = {
    {"endLineSendsCarriageReturnAndLineFeed", [](PrinterChannel& p) { p.endLine(); }, lineEnd, 0},
    {"setUpSequence",
     [](PrinterChannel& p) {
         p.writeText(Text("\x1bO"));
         p.endLine();
         p.endLine();
     },
     std::string{27, 79, 13, 10, 13, 10}, 0},
    {"formFeedLeavesTheColumn",
     [](PrinterChannel& p) {
         p.writeText("AB");
         p.writeText("\f");
     },
     "AB\f", 2},
    {"endLineAfterFormFeed",
     [](PrinterChannel& p) {
         p.writeText("\f");
         p.endLine();
     },
     "\f" + lineEnd, 0},
    {"eightiethCharacterEndsTheLine", [](PrinterChannel& p) { p.writeText(repeatChar(80, 'x')); },
     std::string(80, 'x') + lineEnd, 0},
    {"endLineAfterFullLineLeavesAnEmptyLine",
     [](PrinterChannel& p) {
         p.writeText(repeatChar(80, 'x'));
         // The 80th character has already ended the line, so this line end makes an empty one.
         p.endLine();
     },
     std::string(80, 'x') + lineEnd + lineEnd, 0},
    {"tabFromColumnZero", [](PrinterChannel& p) { p.tabTo(50); }, blanks(49), 49},
    {"tabBehindTheColumnStartsANewLine",
     [](PrinterChannel& p) {
         p.writeText(repeatChar(10, 'y'));
         // Column 8 lies behind the ten characters written, so the line is ended first and seven
         // blanks follow on the new one.
         p.tabTo(8);
     },
     std::string(10, 'y') + lineEnd + blanks(7), 7},
    {"tabToTheColumnItStandsOnSendsNothing",
     [](PrinterChannel& p) {
         p.writeText("abc");
         p.tabTo(4);
     },
     "abc", 3},
    {"tabBeyondTheWidthWrapsTheTarget", [](PrinterChannel& p) { p.tabTo(83); }, blanks(2), 2},
    {"tabBelowOneIsColumnOne",
     [](PrinterChannel& p) {
         p.writeText("a");
         // The target counts as column 1, which is behind the "a", so only a line end is sent.
         p.tabTo(-5);
     },
     "a" + lineEnd, 0},
    {"textThatDoesNotFitStartsANewLine",
     [](PrinterChannel& p) {
         p.tabTo(71);
         // 70 + 19 is more than 80, so the line is ended before the text, and the text stays in
         // one piece.
         p.writeText(repeatChar(19, 'z'));
     },
     blanks(70) + lineEnd + std::string(19, 'z'), 19},
    {"textThatFitsExactlyStaysOnTheLine",
     [](PrinterChannel& p) {
         p.tabTo(71);
         // 70 + 10 is exactly 80: the text stays on the line, and its last character ends it.
         p.writeText(repeatChar(10, 'z'));
     },
     blanks(70) + std::string(10, 'z') + lineEnd, 0},
    {"figureWithoutFitRuleStaysOnTheLine",
     [](PrinterChannel& p) {
         p.tabTo(75);
         // Without the fit rule the text is split: 74 blanks and six digits fill the line, and the
         // other three go on the next.
         p.writeText("123456789", Fit::none);
     },
     blanks(74) + "123456" + lineEnd + "789", 3},
    {"longTextAtColumnZeroIsNotPrecededByALineEnd",
     [](PrinterChannel& p) { p.writeText(repeatChar(81, 'w')); },
     std::string(80, 'w') + lineEnd + "w", 1},
    {"escapeAndHighCodesAsTheyAre", [](PrinterChannel& p) { p.writeText(Text("\x1b\xb3\x7f")); },
     "\x1b\xb3\x7f", 2},
    {"lineFeedAloneLeavesTheColumn",
     [](PrinterChannel& p) {
         p.writeText("ab");
         p.sendByte(10);
     },
     "ab\n", 2},
};

class PrinterChannelCases : public testing::TestWithParam<ChannelCase> {};

TEST_P(PrinterChannelCases, SendsTheseBytes) {
    // The port is declared before the channel so that it is destroyed after it; the channel may
    // still hand over bytes when it goes. The same order is kept in the tests below.
    MemoryPrinterPort port;
    PrinterChannel printer(&port);
    GetParam().print(printer);
    EXPECT_EQ(port.bytes(), GetParam().expectedBytes);
    EXPECT_EQ(printer.column(), GetParam().expectedColumn);
}

INSTANTIATE_TEST_SUITE_P(Printer, PrinterChannelCases, testing::ValuesIn(channelCases),
                         test::NamedBy<&ChannelCase::name>{});

TEST(PrinterChannelFaults, NoPortIsUnavailableAtTheFirstByte) {
    // A channel without a port can be built; the fault comes when a byte has to be sent, and it
    // comes again at each later attempt.
    PrinterChannel printer(nullptr);
    EXPECT_EQ(test::faultOf([&] { printer.endLine(); }), FaultKind::deviceUnavailable);
    EXPECT_EQ(test::faultOf([&] { printer.writeText("A"); }), FaultKind::deviceUnavailable);
    EXPECT_EQ(test::faultOf([&] { printer.tabTo(5); }), FaultKind::deviceUnavailable);
}

TEST(PrinterChannelFaults, WritingNothingToNoPortIsNoFault) {
    PrinterChannel printer(nullptr);
    // No byte is due, neither for an empty text nor for a job in which nothing was printed, so the
    // missing port goes unnoticed.
    EXPECT_NO_THROW(printer.writeText(""));
    EXPECT_NO_THROW(printer.finishJob());
}

struct PortFaultCase {
    const char* name;
    PortStatus status;
    FaultKind fault;
};

void PrintTo(const PortFaultCase& c, std::ostream* out) {
    *out << c.name << " is " << faultMessage(c.fault);
}

class PrinterChannelPortFaults : public testing::TestWithParam<PortFaultCase> {};

TEST_P(PrinterChannelPortFaults, AtTheByteThatFailedWithTheBytesBeforeKept) {
    MemoryPrinterPort port;
    // The port takes three bytes and refuses the fourth, so "D" raises the fault and "ABC" is
    // kept.
    port.failAfter(3, GetParam().status);
    PrinterChannel printer(&port);
    EXPECT_EQ(test::faultOf([&] { printer.writeText("ABCDEF"); }), GetParam().fault);
    EXPECT_EQ(port.bytes(), "ABC");
}

INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterChannelPortFaults,
    testing::Values(PortFaultCase{"timedOut", PortStatus::timedOut, FaultKind::deviceTimeout},
                    PortFaultCase{"failed", PortStatus::failed, FaultKind::deviceFault},
                    PortFaultCase{"outOfPaper", PortStatus::outOfPaper, FaultKind::outOfPaper},
                    PortFaultCase{"unavailable", PortStatus::unavailable,
                                  FaultKind::deviceUnavailable}),
    test::NamedBy<&PortFaultCase::name>{});

TEST(PrinterChannelFaults, LineFeedOfALineEndCanFailToo) {
    MemoryPrinterPort port;
    // The carriage return is taken and the line feed refused, which leaves half a line end at the
    // port.
    port.failAfter(1, PortStatus::outOfPaper);
    PrinterChannel printer(&port);
    EXPECT_EQ(test::faultOf([&] { printer.endLine(); }), FaultKind::outOfPaper);
    EXPECT_EQ(port.bytes(), "\r");
}

TEST(MemoryPrinterPort, KeepsJobsAndCallsTheListenerAtEveryByte) {
    MemoryPrinterPort port;
    std::string heard;
    port.onByte([&](std::size_t position, std::uint8_t byte) {
        heard += std::to_string(position) + static_cast<char>(byte);
    });
    PrinterChannel printer(&port);
    printer.writeText("ab");
    printer.finishJob();
    // A second finish with nothing printed in between adds no empty job to the list.
    printer.finishJob();
    printer.writeText("c");
    printer.finishJob();
    // Positions run on across jobs: "c" opens the second job but is byte 2.
    EXPECT_EQ(heard, "0a1b2c");
    EXPECT_EQ(port.jobs(), (std::vector<std::string>{"ab", "c"}));
}

TEST(PrinterChannelBlocks, GathersUntilTheBlockIsFullOrTheJobEnds) {
    MemoryPrinterPort port;
    port.takeInBlocksOf(4);
    PrinterChannel printer(&port);
    printer.writeText("abcdef");
    // "f" is still held by the channel at this point, and finishJob() hands it over in a block
    // that is not full.
    EXPECT_EQ(port.bytes(), "abcde") << "the first byte alone, then a block of four";
    printer.finishJob();
    EXPECT_EQ(port.jobs(), (std::vector<std::string>{"abcdef"}));
    printer.writeText("gh");
    printer.deliver();
    EXPECT_EQ(port.bytes(), "abcdefgh");
    EXPECT_EQ(port.blocksTaken(), 3U);
}

TEST(PrinterChannelBlocks, WhatIsGatheredGoesWhenTheChannelGoes) {
    MemoryPrinterPort port;
    port.takeInBlocksOf(100);
    // The temporary channel is destroyed at the end of this statement. Three bytes cannot fill a
    // block of 100, so the rest can only have arrived through the destructor.
    PrinterChannel(&port).writeText("abc");
    EXPECT_EQ(port.bytes(), "abc");
}

// A byte that fails inside a block is reported by the step that sent it, however many steps
// later the block is handed over; outside every step it is a bare Fault.
TEST(PrinterChannelBlocks, AByteThatFailsInABlockIsTheFaultOfItsStep) {
    MemoryPrinterPort port;
    port.takeInBlocksOf(100);
    // The port takes "_abc" and refuses "d", which step 20 wrote. Nothing is noticed until
    // finishJob() hands the block over in step 40, yet the error must name step 20.
    port.failAfter(4, PortStatus::outOfPaper);
    PrinterChannel printer(&port);
    atStep(5, [&] { printer.writeText("_"); }); // the first byte of a job goes alone
    atStep(10, [&] { printer.writeText("ab"); });
    atStep(20, [&] { printer.writeText("cd"); });
    atStep(30, [&] { printer.writeText("ef"); });
    test::expectFatalError([&] { atStep(40, [&] { printer.finishJob(); }); }, FaultKind::outOfPaper,
                           20);
    EXPECT_EQ(port.bytes(), "_abc");

    MemoryPrinterPort unstepped;
    unstepped.takeInBlocksOf(100);
    unstepped.failAfter(1, PortStatus::failed);
    PrinterChannel plain(&unstepped);
    // "x" goes alone and is taken, so the failure at "y" waits in the block until deliver().
    plain.writeText("xyz");
    EXPECT_EQ(test::faultOf([&] { plain.deliver(); }), FaultKind::deviceFault);
}

// Something arrived while a printer keeps up: the line in progress and everything before it go
// to the port, then the request is acted on, at that line end. Nothing arrived: no line end asks
// further than the flags.
TEST(PrinterChannelInterruptions, ALineEndActsOnWhatArrivedWithTheLinesSoFarHandedOver) {
    for (const auto kind : {CuedInterruptions::Kind::end, CuedInterruptions::Kind::breakKey}) {
        MemoryPrinterPort port;
        // The 100 lines make 800 bytes, too few to fill a block, so the port can only get them all
        // below because the interruption forces it.
        port.takeInBlocksOf(4096);
        CuedInterruptions interruptions;
        PrinterChannel printer(&port, &interruptions);
        for (int line = 0; line < 100; ++line) {
            printer.writeText("a line");
            printer.endLine();
        }
        EXPECT_EQ(interruptions.checks(), 0);
        interruptions.arriveAfter(std::chrono::milliseconds(0), kind);
        // The request arrives in its own time, so the test waits until it is flagged; otherwise
        // the next line end could come too early to act on it.
        while (!interruptions.somethingArrived()) {
            std::this_thread::yield();
        }
        printer.writeText("the last");
        if (kind == CuedInterruptions::Kind::end) {
            EXPECT_THROW(printer.endLine(), EndRequested);
        } else {
            EXPECT_THROW(printer.endLine(), BreakRequested);
        }
        // "the last" is two characters longer than "a line", so 101 lines of 8 bytes and 2 more
        // make 810.
        EXPECT_EQ(port.bytes().size(), 101 * std::string("a line\r\n").size() + 2);
        EXPECT_TRUE(port.bytes().ends_with("the last\r\n"));
    }
}

} // namespace
} // namespace amort
