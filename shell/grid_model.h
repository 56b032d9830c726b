#pragma once
// The schedule grid as every front-end's grid control shows it: 8 rows x 6 columns of text cells
// (row 0 and column 0 the fixed headers, the 35 body cells edited in place), each cell's stored
// text beside what it shows, the row heights and column widths, the current cell, where a point
// falls, the dragging of grid lines, the keys, the in-place editing rule and the scrolling (see
// shell/grid_scroll.h). Everything is in pixels, in the control's client coordinates; the
// front-end paints what the model says, keeps the scroll bars and the editor it shows in step
// with it, and forwards the user's input to it.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/grid_scroll.h"
#include "shell/stored_text.h"
#include "web/week.h"

namespace tavolin {

struct GridPoint {
    int x = 0;
    int y = 0;
};

// A rectangle as the toolkits count it: right() and bottom() are the last pixels inside it.
struct GridRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(GridPoint point) const;
    GridRect intersected(const GridRect& other) const;
    bool operator==(const GridRect&) const = default;
};

struct GridCell {
    int row = 0;
    int column = 0;
    bool operator==(const GridCell&) const = default;
};

// A grid line the user can drag: the right edge of a column or the bottom edge of a row.
struct GridLine {
    enum class Kind { None, ColumnEdge, RowEdge };
    Kind kind = Kind::None;
    int index = -1;
    bool operator==(const GridLine&) const = default;
};

// The pointer's shape over the grid.
enum class GridCursor { Normal, ResizeColumn, ResizeRow };

// The keys the grid and its editor answer; everything else is the front-end's (a printable
// character starts editing with it, see startEditing).
enum class GridKey { Up, Down, Left, Right, F2, Return, Escape };
enum class GridKeyAction { None, Moved, StartEditing };
enum class EditorKeyAction { None, Commit, Cancel };

// Where the wheel scrolls.
enum class GridWheel { None, Rows, Columns };

// How a cell is painted: a header on the headers' background, the current cell in the
// selection's colours while the grid has the focus and no editor covers it, a body cell plain.
enum class GridCellLook { Body, Header, Current };

// A cell's new text worked out from the text it holds (a name appended to it).
using CellTextChange = std::function<Text(const Text& text)>;

class GridModel {
public:
    static constexpr int rowCount = tableRowCount;
    static constexpr int columnCount = tableColumnCount;
    static constexpr int standardRowHeight = 50;
    static constexpr int standardColumnWidth = 60;
    // How near a grid line the pointer must be to drag it, and the smallest size a drag leaves.
    static constexpr int lineGrip = 2;
    static constexpr int smallestSize = 4;

    GridModel();

    // Runs after every change the control must show: a cell, a size, the scrolling, the current
    // cell, the start or end of editing.
    void setChangeListener(std::function<void()> listener);

    // Empty cells at the given sizes (a front-end that scales its layout passes scaled ones), the
    // first body cell current, nothing scrolled, dragged or edited. The viewport stays.
    void reset(int rowHeight = standardRowHeight, int columnWidth = standardColumnWidth);

    // Cells. Outside 0..7 x 0..5 setting does nothing and reading gives an empty text.
    void setCellText(int row, int column, const Text& text);
    Text cellText(int row, int column) const;
    // Applies the change to the cell's text now. A change to the cell being edited is applied
    // once more when the edit ends, onto the text the edit leaves, as if it had come just after
    // the edit: neither what the user typed nor what the change wrote is lost.
    void changeCellText(int row, int column, CellTextChange change);
    // What the cell shows: its text converted for display, on one line.
    std::u16string shownText(int row, int column) const;
    static bool isHeader(int row, int column) { return row == 0 || column == 0; }
    GridCellLook cellLook(int row, int column, bool gridHasFocus) const;
    static bool insideGrid(int row, int column);

    int rowHeight(int row) const;
    int columnWidth(int column) const;

    // The room inside the control's border and the thickness of a scroll bar; the scroll bars are
    // laid out again.
    void setViewport(GridRect area, int barExtent);
    GridRect viewport() const { return area_; }
    const GridScrollLayout& scrolling() const { return scrolling_; }
    // The part of the viewport the cells may use (the viewport without the scroll bars shown).
    GridRect cellsView() const;
    GridRect horizontalBarRect() const;
    GridRect verticalBarRect() const;
    // Scroll positions, kept inside 0..maximum of their axis.
    int horizontalScroll() const { return scrollX_; }
    int verticalScroll() const { return scrollY_; }
    void setHorizontalScroll(int position);
    void setVerticalScroll(int position);

    // The cell's rectangle, its right and bottom grid line included; with the body scrolled it
    // may lie partly or wholly outside the control. Empty outside the grid.
    GridRect cellRect(int row, int column) const;
    // The rectangle in which the cells of this row and column may show: body cells scroll under
    // the headers, which stay in place.
    GridRect cellArea(int row, int column) const;
    // The part of the cell on screen; empty when it is scrolled out of view.
    GridRect visibleCellRect(int row, int column) const;
    // The grid line on screen within the grip of the point, if any.
    GridLine lineAt(GridPoint point) const;
    // The body cell on screen at the point, if any.
    std::optional<GridCell> bodyCellAt(GridPoint point) const;

    // The body cell that has the keyboard focus (1..7, 1..5).
    GridCell current() const { return current_; }
    void setCurrent(GridCell cell);

    // The mouse, in client coordinates. A press on a grid line starts dragging it; a press on a
    // body cell makes it current. The front-end finishes any editing before it forwards a press.
    void mousePressed(GridPoint point);
    // While dragging, the line follows the pointer (no size below smallestSize). Answers the
    // pointer's shape.
    GridCursor mouseMoved(GridPoint point);
    void mouseReleased();
    bool dragging() const { return dragging_.kind != GridLine::Kind::None; }
    // True when the double click asks to edit a body cell, which is then current.
    bool mouseDoubleClicked(GridPoint point);
    GridWheel wheel(bool sideways) const;

    // Keys on the grid: the arrows move the current cell within the body and scroll it into view;
    // F2 and Return ask to edit the current cell.
    GridKeyAction keyPressed(GridKey key);
    // Keys in the editor: Return keeps the edit, Escape drops it.
    static EditorKeyAction editorKeyPressed(GridKey key);

    // Editing the current cell, scrolled into view first. The editor opens with `typed` when the
    // user started it by typing a character, else with the cell's text, all of it selected.
    // Nothing when already editing.
    struct EditStart {
        std::u16string text;
        bool selectAll = false;
    };
    std::optional<EditStart> startEditing(std::optional<std::u16string> typed = std::nullopt);
    bool editing() const { return editing_.has_value(); }
    std::optional<GridCell> editingCell() const { return editing_; }
    // Ends editing with what the editor holds. Kept and changed, the text goes into the cell,
    // followed by the changes the cell took meanwhile (changeCellText); an edit the user did not
    // change or dropped leaves the cell as it is, its stored bytes kept, also bytes that do not
    // decode. False when nothing was being edited.
    bool finishEditing(bool keep, std::u16string_view edited);
    // How the front-end ends the edit under way keeping what its editor holds, as a click
    // elsewhere does (it calls finishEditing with the editor's text).
    void setEditEnder(std::function<void()> ender);
    // Ends the edit under way keeping what was typed, through the front-end; for a writer about
    // to read and replace cells wholesale, which must find the typed text in the cell. Without a
    // front-end to ask, the cell keeps its text.
    void finishEditingAsTyped();
    // Where the editor goes: the edited cell inside its grid lines, as far as it is on screen.
    // Empty when the cell has scrolled out of view; the front-end then finishes the edit, keeping
    // what was typed, rather than leave an editor nobody sees.
    GridRect editorRect() const;

private:
    int columnLeft(int column) const;
    int rowTop(int row) const;
    void layOut();
    void scrollToCell(GridCell cell);
    void changed();

    std::array<StoredText, rowCount * columnCount> cells_;
    std::array<int, rowCount> rowHeights_{};
    std::array<int, columnCount> columnWidths_{};
    GridRect area_;
    int barExtent_ = 0;
    GridScrollLayout scrolling_;
    int scrollX_ = 0;
    int scrollY_ = 0;
    GridCell current_{1, 1};
    GridLine dragging_;
    int dragOrigin_ = 0;
    int dragStartSize_ = 0;
    std::optional<GridCell> editing_;
    std::u16string editingStartText_;
    // The changes the edited cell took since editing began, in order.
    std::vector<CellTextChange> editedCellChanges_;
    std::function<void()> listener_;
    std::function<void()> editEnder_;
};

}  // namespace tavolin
