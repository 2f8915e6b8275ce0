// The Windows console's updates on the program's own screens: the program run headless through a
// loan listed on the screen, every screen it shows turned into the console's cells as the Windows
// terminal does, and the region that each update writes checked against the cells that changed.
#include "console/printer/MemoryPrinterPort.h"
#include "console/windows/ConsoleRedraw.h"
#include "run/Program.h"
#include "support/keys.h"
#include "support/run_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace amort {
namespace {

constexpr int rows = TextScreen::rows;
constexpr int columns = TextScreen::columns;
constexpr int wholeWindow = rows * columns;

// Every screen the program shows, as the console's cells, and how many had been shown when each
// key was taken.
class CellsRecorder : public SnapshotTerminal {
public:
    void present(const TextScreen& screen) override {
        SnapshotTerminal::present(screen);
        shown.push_back(consoleCellsOf(screen, rows, columns));
    }
    std::optional<Key> nextKey(Micros timeout) override {
        std::optional<Key> key = SnapshotTerminal::nextKey(timeout);
        if (key) {
            shownAtKey.push_back(static_cast<int>(shown.size()));
        }
        return key;
    }

    std::vector<std::vector<ConsoleCell>> shown;
    std::vector<int> shownAtKey;
};

// What a write per changed row would cost instead: one call and the run from the row's first
// changed cell to its last.
struct Cost {
    int calls = 0;
    int cells = 0;
};

Cost rowRunsCost(const std::vector<ConsoleCell>& before, const std::vector<ConsoleCell>& now) {
    Cost cost;
    for (int row = 0; row < rows; ++row) {
        int first = -1;
        int last = -1;
        for (int column = 0; column < columns; ++column) {
            if (!(before[row * columns + column] == now[row * columns + column])) {
                first = first < 0 ? column : first;
                last = column;
            }
        }
        if (first >= 0) {
            ++cost.calls;
            cost.cells += last - first + 1;
        }
    }
    return cost;
}

int cellsOf(const ConsoleRegion& region) {
    return (region.bottom - region.top + 1) * (region.right - region.left + 1);
}

// The cells as the window holds them after `region` of `now` is written over `before`.
std::vector<ConsoleCell> written(std::vector<ConsoleCell> before,
                                 const std::vector<ConsoleCell>& now, const ConsoleRegion& region) {
    for (int row = region.top; row <= region.bottom; ++row) {
        for (int column = region.left; column <= region.right; ++column) {
            before[row * columns + column] = now[row * columns + column];
        }
    }
    return before;
}

class RedrawOnTheProgramsScreens : public testing::Test {
protected:
    CellsRecorder terminal;
    MemoryPrinterPort port;
    RunScript script{terminal};
    int firstDigitKey = 0;
    int firstPageKey = 0;

    void SetUp() override {
        script.start();
        firstDigitKey = script.answer("100000") - 6;
        script.answer(".10");
        script.answer("30");
        script.answer("1");
        script.answer("1986");
        script.answer("N");
        firstPageKey = script.press(ordinaryKey('x'));
        script.press(ordinaryKey('x'));
        script.press(keys::esc);
        script.press(keys::esc);
        runProgram(terminal, &port);
    }
    // The region of the update that showed the key's answer on the screen.
    std::optional<ConsoleRegion> regionAfterKey(int key) const {
        const int update = terminal.shownAtKey.at(key + 1) - 1;
        return changedRegion(terminal.shown.at(update - 1), terminal.shown.at(update), columns);
    }
};

TEST_F(RedrawOnTheProgramsScreens, EveryUpdateLeavesTheWindowAsTheScreen) {
    ASSERT_GT(terminal.shown.size(), 20U);
    std::vector<ConsoleCell> window;
    for (const std::vector<ConsoleCell>& now : terminal.shown) {
        if (const std::optional<ConsoleRegion> region = changedRegion(window, now, columns)) {
            window = written(window.empty() ? now : window, now, *region);
        }
        ASSERT_EQ(window, now);
    }
}

TEST_F(RedrawOnTheProgramsScreens, ATypedDigitWritesOneCell) {
    const std::optional<ConsoleRegion> region = regionAfterKey(firstDigitKey);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(cellsOf(*region), 1);
}

TEST_F(RedrawOnTheProgramsScreens, APageOfTheScheduleWritesLessThanTheWindow) {
    const std::optional<ConsoleRegion> region = regionAfterKey(firstPageKey);
    ASSERT_TRUE(region.has_value());
    EXPECT_LT(cellsOf(*region), wholeWindow * 3 / 5);
}

// The claim of changedRegion: one write per update costs at most a fifth more cells than a write
// per changed row, summed over the whole run.
TEST_F(RedrawOnTheProgramsScreens, OneRectangleCarriesAtMostAFifthMoreThanRowRuns) {
    Cost rectangles;
    Cost rowRuns;
    for (std::size_t update = 1; update < terminal.shown.size(); ++update) {
        const std::vector<ConsoleCell>& before = terminal.shown[update - 1];
        const std::vector<ConsoleCell>& now = terminal.shown[update];
        if (const std::optional<ConsoleRegion> region = changedRegion(before, now, columns)) {
            ++rectangles.calls;
            rectangles.cells += cellsOf(*region);
        }
        const Cost runs = rowRunsCost(before, now);
        rowRuns.calls += runs.calls;
        rowRuns.cells += runs.cells;
    }
    RecordProperty("rectangle_calls", rectangles.calls);
    RecordProperty("rectangle_cells", rectangles.cells);
    RecordProperty("row_run_calls", rowRuns.calls);
    RecordProperty("row_run_cells", rowRuns.cells);
    EXPECT_LE(rectangles.cells * 5, rowRuns.cells * 6);
    EXPECT_LT(rectangles.calls, rowRuns.calls);
}

} // namespace
} // namespace amort
