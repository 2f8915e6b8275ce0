/*
 * Compares two row-by-row cell lists and grows one rectangle around the differences, with no state
 * kept between calls.
 */
#include "console/windows/ConsoleRedraw.h"

#include <algorithm>

namespace amort {

std::optional<ConsoleRegion> changedRegion(const std::vector<ConsoleCell>& written,
                                           const std::vector<ConsoleCell>& now, int columns) {
    if (columns <= 0 || now.empty()) {
        return std::nullopt;
    }
    const int rows = static_cast<int>(now.size()) / columns;
    // Only the cell counts are compared: a window of another shape with as many cells needs an
    // empty `written` from the caller.
    if (written.size() != now.size()) {
        return ConsoleRegion{0, 0, rows - 1, columns - 1};
    }
    std::optional<ConsoleRegion> region;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto index = static_cast<std::size_t>(row) * columns + column;
            if (written[index] == now[index]) {
                continue;
            }
            if (!region) {
                region = ConsoleRegion{row, column, row, column};
            }
            // Rows come in ascending order, so top stays and bottom follows; columns can widen
            // either way. Changes at (2,5) and (4,1) give rows 2 to 4, columns 1 to 5.
            region->left = std::min(region->left, column);
            region->right = std::max(region->right, column);
            region->bottom = row;
        }
    }
    return region;
}

} // namespace amort
