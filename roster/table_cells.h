#pragma once
// The body of the free-period table as the roster reads and writes it: rows 1-7 (Monday to
// Sunday) and columns 1-5 (the period blocks), whatever holds the cells. The front-ends back it
// by the schedule grid; tests and tools by a plain array.

#include <array>

#include "site/pages.h"
#include "web/text.h"
#include "web/week.h"

namespace tavolin {

struct SlotPosition {
    int row = 0;     // 1-7
    int column = 0;  // 1-5
    friend bool operator==(const SlotPosition&, const SlotPosition&) = default;
};

class TableCells {
public:
    virtual ~TableCells() = default;
    virtual Text cellText(int row, int column) const = 0;
    virtual void setCellText(int row, int column, const Text& text) = 0;
    // The member's name appended to the cell as the fill-in joins it (appendMemberName). The
    // schedule grid appends it also to what an edit of the cell under way leaves.
    virtual void appendName(int row, int column, const Text& name) {
        setCellText(row, column, appendMemberName(cellText(row, column), name));
    }
};

// The 35 body cells held in memory.
class CellArray final : public TableCells {
public:
    using Cells = std::array<std::array<Text, periodBlockCount>, dayCount>;

    Text cellText(int row, int column) const override { return cells[row - 1][column - 1]; }
    void setCellText(int row, int column, const Text& text) override {
        cells[row - 1][column - 1] = text;
    }

    Cells cells;
};

}  // namespace tavolin
