// The region an update writes to the Windows console.
#include "console/windows/ConsoleRedraw.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace amort {

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// which does not look into an unnamed namespace nested in the type's own.
void PrintTo(const ConsoleRegion& region, std::ostream* out) {
    *out << "rows " << region.top << "-" << region.bottom << ", columns " << region.left << "-"
         << region.right;
}

namespace {

constexpr int rows = 4;
constexpr int columns = 6;
// A default cell stands for the window before the update; every expected region is measured
// against it.
const ConsoleCell blank{};
const ConsoleCell letter{u'A', 0x1e};

std::vector<ConsoleCell> blankWindow() {
    return std::vector<ConsoleCell>(static_cast<std::size_t>(rows) * columns, blank);
}

struct RedrawCase {
    const char* name;
    std::vector<std::pair<int, int>> changedCells; // row, column (0-based)
    // Bounds are top, left, bottom, right, counted from 0 and inclusive; no value means that
    // nothing is to be written.
    std::optional<ConsoleRegion> region;
};

std::ostream& operator<<(std::ostream& out, const RedrawCase& c) {
    return out << c.name;
}

class ChangedRegion : public testing::TestWithParam<RedrawCase> {};

// The cells run row by row, so {2, 3} is cell 2 x 6 + 3 = 15. Comparing the whole optional checks
// both that there is a region and that it is the smallest one.
TEST_P(ChangedRegion, HoldsEveryChangedCellAndNoMore) {
    std::vector<ConsoleCell> now = blankWindow();
    for (const auto& [row, column] : GetParam().changedCells) {
        now[static_cast<std::size_t>(row) * columns + column] = letter;
    }
    EXPECT_EQ(changedRegion(blankWindow(), now, columns), GetParam().region);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ChangedRegion,
    testing::Values(RedrawCase{"nothing", {}, std::nullopt},
                    RedrawCase{"oneCell", {{2, 3}}, ConsoleRegion{2, 3, 2, 3}},
                    RedrawCase{"runInARow", {{1, 1}, {1, 4}}, ConsoleRegion{1, 1, 1, 4}},
                    // The right-hand cell of the upper row and the left-hand one of the lower.
                    RedrawCase{"twoCorners", {{0, 5}, {3, 0}}, ConsoleRegion{0, 0, 3, 5}},
                    RedrawCase{"lastCell", {{3, 5}}, ConsoleRegion{3, 5, 3, 5}}),
    [](const testing::TestParamInfo<RedrawCase>& redraw) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so the case
        // names hold no blanks.
        return std::string(redraw.param.name);
    });

TEST(ChangedRegion, AttributeAloneIsAChange) {
    std::vector<ConsoleCell> now = blankWindow();
    // Cell 7 is row 1, column 1 in a window 6 wide. Only the attribute differs, so comparing
    // characters alone would miss it.
    now[7].attributes = 0x70;
    EXPECT_EQ(changedRegion(blankWindow(), now, columns), (ConsoleRegion{1, 1, 1, 1}));
}

// With 0 or 28 cells before and 24 now, the cells cannot be paired by position, so everything is
// written even though the wider window is just as blank.
TEST(ChangedRegion, NothingWrittenOrAnotherSizeIsTheWholeWindow) {
    const ConsoleRegion whole{0, 0, rows - 1, columns - 1};
    EXPECT_EQ(changedRegion({}, blankWindow(), columns), whole);
    const std::vector<ConsoleCell> wider(static_cast<std::size_t>(rows) * (columns + 1), blank);
    EXPECT_EQ(changedRegion(wider, blankWindow(), columns), whole);
}

// An empty window before usually means the whole window, but here there is no cell now either, and
// the width of 0 gives no last column to name.
TEST(ChangedRegion, AnEmptyWindowHasNothingToWrite) {
    EXPECT_EQ(changedRegion({}, {}, 0), std::nullopt);
}

} // namespace
} // namespace amort
