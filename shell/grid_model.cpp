/*
 * Keeps the state a front-end's grid control shows: cell texts, row heights and column widths,
 * scroll positions, the current body cell, a drag of a line and an edit under way. The front-end
 * gives it the viewport, forwards mouse and key input, and reads back rectangles, looks and
 * cursors to draw with. Each change ends in changed(), which calls the one listener a control
 * sets. layOut recomputes the scrolling from the viewport and the summed sizes and clamps both
 * scroll positions, so it runs after every size or viewport change. Text changes to a cell being
 * edited are queued and replayed onto the typed text when the edit is kept.
 */
#include "shell/grid_model.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tavolin {

// Both edges count as inside (<= right(), <= bottom()); an empty rect contains nothing.
bool GridRect::contains(GridPoint point) const {
    return !isEmpty() && point.x >= left && point.x <= right() && point.y >= top &&
           point.y <= bottom();
}

// Overlap on inclusive edges: lefts 0 and 5 with right() 9 and 14 give l = 5, r = 9 and width r -
// l + 1 = 5; no overlap, or either rect empty, gives the empty rect.
GridRect GridRect::intersected(const GridRect& other) const {
    if (isEmpty() || other.isEmpty()) return {};
    const int l = std::max(left, other.left);
    const int t = std::max(top, other.top);
    const int r = std::min(right(), other.right());
    const int b = std::min(bottom(), other.bottom());
    if (r < l || b < t) return {};
    return {l, t, r - l + 1, b - t + 1};
}

GridModel::GridModel() {
    reset();
}

void GridModel::setChangeListener(std::function<void()> listener) {
    listener_ = std::move(listener);
}

void GridModel::changed() {
    if (listener_) listener_();
}

void GridModel::reset(int rowHeight, int columnWidth) {
    cells_.fill(StoredText::of(Text()));
    rowHeights_.fill(rowHeight);
    columnWidths_.fill(columnWidth);
    scrollX_ = 0;
    scrollY_ = 0;
    // Row 0 and column 0 are headers, so the first body cell starts current.
    current_ = {1, 1};
    dragging_ = {};
    editing_.reset();
    editingStartText_.clear();
    editedCellChanges_.clear();
    layOut();
}

bool GridModel::insideGrid(int row, int column) {
    return row >= 0 && row < rowCount && column >= 0 && column < columnCount;
}

void GridModel::setCellText(int row, int column, const Text& text) {
    if (!insideGrid(row, column)) return;
    cells_[row * columnCount + column] = StoredText::of(text);
    changed();
}

void GridModel::changeCellText(int row, int column, CellTextChange change) {
    if (!insideGrid(row, column)) return;
    // The change applies to the stored text now; when the cell is being edited it is also queued,
    // for finishEditing to apply once more onto what the user typed.
    const Text text = change(cellText(row, column));
    if (editing_ == GridCell{row, column}) editedCellChanges_.push_back(std::move(change));
    setCellText(row, column, text);
}

Text GridModel::cellText(int row, int column) const {
    return insideGrid(row, column) ? cells_[row * columnCount + column].stored : Text();
}

std::u16string GridModel::shownText(int row, int column) const {
    return insideGrid(row, column) ? cells_[row * columnCount + column].shown : std::u16string();
}

int GridModel::rowHeight(int row) const {
    return row >= 0 && row < rowCount ? rowHeights_[row] : 0;
}

int GridModel::columnWidth(int column) const {
    return column >= 0 && column < columnCount ? columnWidths_[column] : 0;
}

void GridModel::setViewport(GridRect area, int barExtent) {
    area_ = area;
    barExtent_ = barExtent;
    layOut();
}

void GridModel::layOut() {
    // Per axis, the header size (index 0) and the body's summed size are given apart; both scroll
    // positions are then clamped, since sizes or the viewport may have changed.
    const GridExtent extent{
        columnWidths_[0], std::accumulate(columnWidths_.begin() + 1, columnWidths_.end(), 0),
        rowHeights_[0], std::accumulate(rowHeights_.begin() + 1, rowHeights_.end(), 0)};
    scrolling_ = layOutGridScrolling(area_.width, area_.height, extent, barExtent_);
    scrollX_ = clampScrollPosition(scrollX_, scrolling_.across);
    scrollY_ = clampScrollPosition(scrollY_, scrolling_.down);
    changed();
}

GridRect GridModel::cellsView() const {
    return {area_.left, area_.top, scrolling_.across.view, scrolling_.down.view};
}

GridRect GridModel::horizontalBarRect() const {
    return {area_.left, area_.top + scrolling_.down.view, scrolling_.across.view, barExtent_};
}

GridRect GridModel::verticalBarRect() const {
    return {area_.left + scrolling_.across.view, area_.top, barExtent_, scrolling_.down.view};
}

void GridModel::setHorizontalScroll(int position) {
    const int clamped = clampScrollPosition(position, scrolling_.across);
    if (clamped == scrollX_) return;
    scrollX_ = clamped;
    changed();
}

void GridModel::setVerticalScroll(int position) {
    const int clamped = clampScrollPosition(position, scrolling_.down);
    if (clamped == scrollY_) return;
    scrollY_ = clamped;
    changed();
}

// The sum of the widths before the column, from the area's left, less scrollX_ except for a fixed
// header column: widths 80, 100, 100 and scrollX_ 30 put column 2 at left + 150.
// columnLeft(columnCount) is the grid's right end.
int GridModel::columnLeft(int column) const {
    int left = area_.left;
    for (int c = 0; c < column; ++c) left += columnWidths_[c];
    if (column > 0 || scrolling_.across.headerScrolls) left -= scrollX_;
    return left;
}

int GridModel::rowTop(int row) const {
    int top = area_.top;
    for (int r = 0; r < row; ++r) top += rowHeights_[r];
    if (row > 0 || scrolling_.down.headerScrolls) top -= scrollY_;
    return top;
}

GridRect GridModel::cellRect(int row, int column) const {
    if (!insideGrid(row, column)) return {};
    return {columnLeft(column), rowTop(row), columnWidths_[column], rowHeights_[row]};
}

// The part of the view a cell may show in: when the header stays put, body cells start after it,
// so one scrolled under the header is cut off; min keeps that start inside the view when the
// header is wider than the view.
GridRect GridModel::cellArea(int row, int column) const {
    int left = area_.left;
    int top = area_.top;
    const int right = area_.left + scrolling_.across.view;
    const int bottom = area_.top + scrolling_.down.view;
    if (column > 0 && !scrolling_.across.headerScrolls) {
        left = std::min(right, left + columnWidths_[0]);
    }
    if (row > 0 && !scrolling_.down.headerScrolls) {
        top = std::min(bottom, top + rowHeights_[0]);
    }
    return {left, top, right - left, bottom - top};
}

GridRect GridModel::visibleCellRect(int row, int column) const {
    return cellRect(row, column).intersected(cellArea(row, column));
}

GridLine GridModel::lineAt(GridPoint point) const {
    // A point outside the grid's drawn extent or outside the whole view grips no line.
    if (point.y < rowTop(0) || point.y >= rowTop(rowCount) || point.x < columnLeft(0) ||
        point.x >= columnLeft(columnCount) || !cellArea(0, 0).contains(point)) {
        return {};
    }
    // Only a line on screen can be dragged, not one scrolled under a header.
    for (int column = 0; column < columnCount; ++column) {
        // A column's edge is its last coordinate, one before the next column starts, gripped
        // within lineGrip either side; columns are tried first, so where a column edge and a row
        // edge are both in reach, the column wins.
        const int line = columnLeft(column + 1) - 1;
        const GridRect shown = cellArea(0, column);
        if (std::abs(point.x - line) <= lineGrip && line >= shown.left && line <= shown.right()) {
            return {GridLine::Kind::ColumnEdge, column};
        }
    }
    for (int row = 0; row < rowCount; ++row) {
        const int line = rowTop(row + 1) - 1;
        const GridRect shown = cellArea(row, 0);
        if (std::abs(point.y - line) <= lineGrip && line >= shown.top && line <= shown.bottom()) {
            return {GridLine::Kind::RowEdge, row};
        }
    }
    return {};
}

std::optional<GridCell> GridModel::bodyCellAt(GridPoint point) const {
    // Headers are skipped and only the visible part of a cell counts, so a cell under a fixed
    // header takes no click.
    for (int row = 1; row < rowCount; ++row) {
        for (int column = 1; column < columnCount; ++column) {
            if (visibleCellRect(row, column).contains(point)) return GridCell{row, column};
        }
    }
    return std::nullopt;
}

void GridModel::setCurrent(GridCell cell) {
    // Only body cells can become current; choosing the current cell again sends no notification.
    if (cell == current_ || cell.row < 1 || cell.row >= rowCount || cell.column < 1 ||
        cell.column >= columnCount) {
        return;
    }
    current_ = cell;
    changed();
}

void GridModel::mousePressed(GridPoint point) {
    const GridLine line = lineAt(point);
    // A grip on a line starts a drag, remembering the press position and the line's size then;
    // otherwise a body cell under the point is chosen.
    if (line.kind != GridLine::Kind::None) {
        dragging_ = line;
        const bool column = line.kind == GridLine::Kind::ColumnEdge;
        dragOrigin_ = column ? point.x : point.y;
        dragStartSize_ = column ? columnWidths_[line.index] : rowHeights_[line.index];
        return;
    }
    if (const std::optional<GridCell> cell = bodyCellAt(point)) setCurrent(*cell);
}

GridCursor GridModel::mouseMoved(GridPoint point) {
    // During a drag the dragged line is used, not the one under the pointer, so the resize cursor
    // stays while the pointer leaves the line.
    const GridLine line = dragging() ? dragging_ : lineAt(point);
    if (dragging()) {
        const bool column = line.kind == GridLine::Kind::ColumnEdge;
        // The size follows the pointer's travel from the press, never under smallestSize: a width
        // of 100 pressed at x = 200 and moved to 150 becomes 50, if smallestSize allows it.
        const int size =
            std::max(smallestSize, dragStartSize_ + (column ? point.x : point.y) - dragOrigin_);
        (column ? columnWidths_[line.index] : rowHeights_[line.index]) = size;
        layOut();
    }
    switch (line.kind) {
        case GridLine::Kind::ColumnEdge:
            return GridCursor::ResizeColumn;
        case GridLine::Kind::RowEdge:
            return GridCursor::ResizeRow;
        case GridLine::Kind::None:
            break;
    }
    return GridCursor::Normal;
}

void GridModel::mouseReleased() {
    dragging_ = {};
}

bool GridModel::mouseDoubleClicked(GridPoint point) {
    // True only when a body cell lies under the point, which is now current; on a line or
    // elsewhere nothing changes.
    if (lineAt(point).kind != GridLine::Kind::None) return false;
    const std::optional<GridCell> cell = bodyCellAt(point);
    if (!cell) return false;
    setCurrent(*cell);
    return true;
}

GridWheel GridModel::wheel(bool sideways) const {
    // An upright wheel scrolls rows when the vertical bar shows; a sideways wheel, or an upright
    // one without that bar, scrolls columns if the horizontal bar shows.
    if (scrolling_.down.barShown && !sideways) return GridWheel::Rows;
    if (scrolling_.across.barShown) return GridWheel::Columns;
    return GridWheel::None;
}

GridCellLook GridModel::cellLook(int row, int column, bool gridHasFocus) const {
    if (isHeader(row, column)) return GridCellLook::Header;
    const bool current = row == current_.row && column == current_.column;
    return current && gridHasFocus && !editing() ? GridCellLook::Current : GridCellLook::Body;
}

GridKeyAction GridModel::keyPressed(GridKey key) {
    GridCell cell = current_;
    switch (key) {
        case GridKey::Up:
            // Arrows stay inside the body, 1 to count - 1; at an edge the cell stays as it is, yet
            // it is still scrolled into view, notified and reported as Moved.
            cell.row = std::max(1, cell.row - 1);
            break;
        case GridKey::Down:
            cell.row = std::min(rowCount - 1, cell.row + 1);
            break;
        case GridKey::Left:
            cell.column = std::max(1, cell.column - 1);
            break;
        case GridKey::Right:
            cell.column = std::min(columnCount - 1, cell.column + 1);
            break;
        case GridKey::F2:
        case GridKey::Return:
            return GridKeyAction::StartEditing;
        case GridKey::Escape:
            return GridKeyAction::None;
    }
    current_ = cell;
    scrollToCell(cell);
    changed();
    return GridKeyAction::Moved;
}

EditorKeyAction GridModel::editorKeyPressed(GridKey key) {
    switch (key) {
        case GridKey::Return:
            return EditorKeyAction::Commit;
        case GridKey::Escape:
            return EditorKeyAction::Cancel;
        default:
            return EditorKeyAction::None;
    }
}

void GridModel::scrollToCell(GridCell cell) {
    // An axis without its bar, or a fixed header cell, is left alone; otherwise the offset counts
    // from the first scrolling line, so with a fixed header column 3 starts at widths[1] +
    // widths[2]. Callers send the notification.
    const auto show = [](int position, const GridScrollAxis& axis, const auto& sizes, int index) {
        if (!axis.barShown || (index == 0 && !axis.headerScrolls)) return position;
        // Offset of the cell in the part that scrolls.
        const int first = axis.headerScrolls ? 0 : 1;
        const int start = std::accumulate(sizes.begin() + first, sizes.begin() + index, 0);
        return scrollPositionToShow(position, start, sizes[index], axis);
    };
    scrollX_ = show(scrollX_, scrolling_.across, columnWidths_, cell.column);
    scrollY_ = show(scrollY_, scrolling_.down, rowHeights_, cell.row);
}

std::optional<GridModel::EditStart> GridModel::startEditing(std::optional<std::u16string> typed) {
    // One edit at a time. It starts from the cell's shown text with no queued changes; text typed
    // to start it replaces that text, otherwise the whole text starts selected.
    if (editing()) return std::nullopt;
    scrollToCell(current_);
    editing_ = current_;
    editingStartText_ = shownText(current_.row, current_.column);
    editedCellChanges_.clear();
    EditStart start;
    start.selectAll = !typed.has_value();
    start.text = typed ? std::move(*typed) : editingStartText_;
    changed();
    return start;
}

bool GridModel::finishEditing(bool keep, std::u16string_view edited) {
    if (!editing()) return false;
    const GridCell cell = *editing_;
    // Cleared first: whatever the front-end does on the change may finish editing again.
    editing_.reset();
    const std::vector<CellTextChange> changes = std::move(editedCellChanges_);
    // A moved-from vector has unspecified contents, so it is cleared to leave the queue known
    // empty.
    editedCellChanges_.clear();
    // Dropped or unchanged, the edit leaves the cell as the changes made it.
    if (keep && edited != editingStartText_) {
        // The queued changes go onto the typed text in order: a cell "A" that gets "B" appended
        // mid-edit stores "AB" at once, and keeping a typed "X" then stores "XB".
        Text text = utf16ToText(edited);
        for (const CellTextChange& change : changes) text = change(text);
        setCellText(cell.row, cell.column, text);
    }
    changed();
    return true;
}

void GridModel::setEditEnder(std::function<void()> ender) {
    editEnder_ = std::move(ender);
}

// The front-end's ender ends its editor as a click elsewhere does; if none is set, or the edit is
// still open after it, the edit is dropped and the cell keeps what the changes made it.
void GridModel::finishEditingAsTyped() {
    if (!editing()) return;
    if (editEnder_) {
        // Copied: the front-end may set another one while it ends the edit.
        const std::function<void()> ender = editEnder_;
        ender();
    }
    if (editing()) finishEditing(false, {});
}

GridRect GridModel::editorRect() const {
    if (!editing()) return {};
    // The editor takes the cell less one unit at its right and bottom, cut to where the cell can
    // show.
    GridRect inside = cellRect(editing_->row, editing_->column);
    inside.width -= 1;
    inside.height -= 1;
    return inside.intersected(cellArea(editing_->row, editing_->column));
}

}  // namespace tavolin
