/*
 * Checks the arithmetic that turns PC attributes into terminal colours, with no terminal open. The
 * number of colours and pairs offered gives a depth, and this depth then selects how colours are
 * numbered, which pair a cell style uses and what the pair contains. The tests go round that path,
 * from attribute to style to pair and back to colours, so the numbering of the pairs may change as
 * long as both directions agree.
 */
#include "console/terminal/TerminalColours.h"

#include <gtest/gtest.h>
#include <set>

namespace amort {
namespace {

TEST(TerminalColours, DepthFollowsWhatTheTerminalOffers) {
    struct Case {
        bool hasColours;
        int colours;
        int pairs;
        ColourDepth depth;
    };
    // Pairs matter as much as colours: eight colours with 32 pairs count as none, and sixteen
    // colours with 256 pairs drop to eight. One pair more, 257, is enough for sixteen.
    const Case cases[] = {
        {false, 0, 0, ColourDepth::none},         {true, 8, 64, ColourDepth::eight},
        {true, 8, 32, ColourDepth::none},         {true, 16, 256, ColourDepth::eight},
        {true, 256, 65536, ColourDepth::sixteen}, {true, 16, 257, ColourDepth::sixteen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colourDepthFor(c.hasColours, c.colours, c.pairs), c.depth)
            << c.colours << " colours, " << c.pairs << " pairs";
    }
}

TEST(TerminalColours, PcColoursMapToTheTerminalsNumbering) {
    // PC: 1 blue, 4 red, 6 brown, 14 yellow; the terminal: 4 blue, 1 red, 3 yellow.
    struct Case {
        int pc;
        short eight;
        short sixteen;
    };
    // Red and blue change places, that is bits 0 and 2 are swapped: 1 becomes 4 and 3 becomes 6.
    // Depth sixteen keeps the bright bit, so 12 becomes 9, while depth eight drops it and gives 1.
    const Case cases[] = {{0, 0, 0}, {1, 4, 4}, {2, 2, 2},  {3, 6, 6},  {4, 1, 1},   {6, 3, 3},
                          {7, 7, 7}, {8, 0, 8}, {9, 4, 12}, {12, 1, 9}, {14, 3, 11}, {15, 7, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(terminalColour(c.pc, ColourDepth::eight), c.eight) << c.pc;
        EXPECT_EQ(terminalColour(c.pc, ColourDepth::sixteen), c.sixteen) << c.pc;
    }
}

// Every attribute must land on a pair that holds exactly its colours.
TEST(TerminalColours, EveryAttributeGetsAPairWithItsColours) {
    for (ColourDepth depth : {ColourDepth::eight, ColourDepth::sixteen}) {
        for (int attribute = 0; attribute < 256; ++attribute) {
            const CellStyle style = styleOf(static_cast<std::uint8_t>(attribute), depth);
            // Bits 0 to 3 are the foreground, bits 4 to 6 the background, and bit 7 is blink,
            // which must not leak into the background.
            const int foreground = attribute & 0x0f;
            const int background = (attribute >> 4) & 0x07;
            ASSERT_GE(style.pair, 0);
            ASSERT_LE(style.pair, pairCount(depth));
            // Pair 0 is not put to pairColours; its colours are checked by hand below.
            if (style.pair != 0) {
                const PairColours colours = pairColours(style.pair, depth);
                EXPECT_EQ(colours.foreground, terminalColour(foreground, depth)) << attribute;
                EXPECT_EQ(colours.background, terminalColour(background, depth)) << attribute;
            } else {
                // Pair 0 is the terminal's white on black: PC light grey on black.
                EXPECT_EQ(depth, ColourDepth::eight);
                // Both 7 and 15 qualify, since at this depth 15 is 7 with bold.
                EXPECT_EQ(foreground % 8, 7) << attribute;
                EXPECT_EQ(background, 0) << attribute;
            }
            EXPECT_EQ(style.blink, attribute >= 128) << attribute;
            // Eight colours have no bright ones, so bold carries the brightness; with sixteen it
            // is in the colour itself.
            EXPECT_EQ(style.bold, depth == ColourDepth::eight && foreground >= 8) << attribute;
        }
    }
}

TEST(TerminalColours, PairsAreDistinctCombinations) {
    for (ColourDepth depth : {ColourDepth::eight, ColourDepth::sixteen}) {
        std::set<std::pair<short, short>> seen;
        for (int pair = 1; pair <= pairCount(depth); ++pair) {
            const PairColours colours = pairColours(pair, depth);
            // The insert reports false if an earlier pair already had the same two colours.
            // Counting starts at 1 because pair 0 is fixed.
            EXPECT_TRUE(seen.insert({colours.foreground, colours.background}).second) << pair;
        }
    }
}

TEST(TerminalColours, MonochromeShowsBrightAsBoldAndBackgroundsReversed) {
    EXPECT_EQ(styleOf(0x07, ColourDepth::none), (CellStyle{0, false, false, false}));
    // Yellow on blue has a foreground of 8 or more, hence bold, and a background other than black,
    // hence reversed. In 0x8f the background is black, so blink and bold are set without
    // reversing.
    EXPECT_EQ(styleOf(0x1e, ColourDepth::none), (CellStyle{0, true, false, true}));
    EXPECT_EQ(styleOf(0x8f, ColourDepth::none), (CellStyle{0, true, true, false}));
}

TEST(TerminalColours, BorderPaintsItsColourAsBackground) {
    for (ColourDepth depth : {ColourDepth::eight, ColourDepth::sixteen}) {
        for (int border : {1, 4, 12, 20}) {
            const PairColours colours = pairColours(borderStyle(border, depth).pair, depth);
            // Border 20 shows as 4 at both depths, while 12 stays 12 with sixteen colours and
            // falls to 4 with eight.
            const int shown = depth == ColourDepth::sixteen ? border % 16 : border % 8;
            EXPECT_EQ(colours.background, terminalColour(shown, depth)) << border;
        }
    }
}

} // namespace
} // namespace amort
