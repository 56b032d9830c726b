/*
 * Keeps 48 cells, each with its program text and a display string, plus the row heights and column
 * widths, and places every cell in widget coordinates shifted by the two scroll bars' values.
 * updateScrolling rebuilds the scroll layout in scrolling_ from the sizes and the frame's contents
 * area, and every geometry helper reads that layout, so it must run after any size change. A left
 * press either starts a grid-line drag found by boundaryAt or makes a body cell current; mouse
 * moves then resize, and keys move the current cell or open the in-place editor. One QLineEdit,
 * made on the first edit, is laid over the visible part of the edited cell by placeEditor.
 * finishEditing writes the editor's text back through setCellText only when it differs from what
 * the cell showed.
 */
#include "shell/schedule_grid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <numeric>

#include "shell/shell.h"

namespace tavolin {
namespace {

// Fill of every header cell (row 0 or column 0); other cells sit on the white that paintEvent lays
// under the whole view.
const QColor headerBackground(96, 96, 96);
// Padding between a cell's left edge and its text.
constexpr int cellTextMargin = 3;
// How near a grid line the mouse must be to drag it.
constexpr int boundaryGrip = 2;
// Lower bound for a dragged width or height: mouseMoveEvent clamps the new size up to this.
constexpr int smallestSize = 4;
// Pixels one click on a scroll bar's arrow moves.
constexpr int scrollStep = 20;

// The corner cell (0, 0) counts as a header too.
bool isHeader(int row, int column) {
    return row == 0 || column == 0;
}

// Bounds test for the public accessors; the private cell() indexes cells_ without any check, so
// callers test with this first.
bool insideGrid(int row, int column) {
    return row >= 0 && row < ScheduleGrid::gridRows && column >= 0 &&
           column < ScheduleGrid::gridColumns;
}

}  // namespace

ScheduleGrid::ScheduleGrid(QWidget* parent) : QFrame(parent) {
    rowHeights_.fill(standardRowHeight);
    columnWidths_.fill(standardColumnWidth);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills the view area itself, so Qt need not clear the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {horizontalBar_, verticalBar_}) {
        // The keyboard stays with the cells.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(scrollStep);
        // Hidden until updateScrolling finds, from the layout, that the axis needs a bar.
        bar->hide();
        // Scrolling moves the body cells, so the editor is moved with its cell (or closed if the
        // cell left the view) and everything is repainted.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            placeEditor();
            update();
        });
    }
    // Gives scrolling_ values before the first paint; resizeEvent repeats it once the widget has
    // its real size.
    updateScrolling();
}

// Stores both the program text and its converted form, so painting never converts; only this
// cell's rectangle is repainted.
void ScheduleGrid::setCellText(int row, int column, const Text& text) {
    if (!insideGrid(row, column)) {
        return;
    }
    Cell& target = cell(row, column);
    target.text = text;
    target.shown = textToQString(text);
    update(cellRect(row, column));
}

Text ScheduleGrid::cellText(int row, int column) const {
    return insideGrid(row, column) ? cell(row, column).text : Text();
}

QString ScheduleGrid::cellDisplayText(int row, int column) const {
    return insideGrid(row, column) ? cell(row, column).shown : QString();
}

int ScheduleGrid::rowHeight(int row) const {
    return row >= 0 && row < gridRows ? rowHeights_[row] : 0;
}

int ScheduleGrid::columnWidth(int column) const {
    return column >= 0 && column < gridColumns ? columnWidths_[column] : 0;
}

// Sum of the widths before the column, from the contents area's left edge, minus the scroll
// offset. Column 0 stays put unless headers scroll. With all widths 60 and the bar at 30,
// columnLeft(2) is left + 120 - 30; columnLeft(gridColumns) is the grid's right edge.
int ScheduleGrid::columnLeft(int column) const {
    int left = contentsRect().left();
    for (int c = 0; c < column; ++c) {
        left += columnWidths_[c];
    }
    if (column > 0 || scrolling_.across.headerScrolls) {
        left -= horizontalBar_->value();
    }
    return left;
}

int ScheduleGrid::rowTop(int row) const {
    int top = contentsRect().top();
    for (int r = 0; r < row; ++r) {
        top += rowHeights_[r];
    }
    if (row > 0 || scrolling_.down.headerScrolls) {
        top -= verticalBar_->value();
    }
    return top;
}

// The view ends at across.view and down.view, before the scroll bars. A body cell's area starts
// after the fixed header, clamped so its width never goes negative. With a view width of 300 and
// header width 60, body columns show from left + 60 to left + 300.
QRect ScheduleGrid::cellArea(int row, int column) const {
    const QRect area = contentsRect();
    int left = area.left();
    int top = area.top();
    const int right = area.left() + scrolling_.across.view;
    const int bottom = area.top() + scrolling_.down.view;
    // Body cells scroll under the headers, which stay in place.
    if (column > 0 && !scrolling_.across.headerScrolls) {
        left = std::min(right, left + columnWidths_[0]);
    }
    if (row > 0 && !scrolling_.down.headerScrolls) {
        top = std::min(bottom, top + rowHeights_[0]);
    }
    return {left, top, right - left, bottom - top};
}

QRect ScheduleGrid::visibleCellRect(int row, int column) const {
    return cellRect(row, column).intersected(cellArea(row, column));
}

void ScheduleGrid::updateScrolling() {
    const QRect area = contentsRect();
    // Header and body extents are kept apart (column 0 versus the sum of columns 1..5) so the
    // layout can treat the fixed header separately.
    const GridExtent extent{
        columnWidths_[0], std::accumulate(columnWidths_.begin() + 1, columnWidths_.end(), 0),
        rowHeights_[0], std::accumulate(rowHeights_.begin() + 1, rowHeights_.end(), 0)};
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    scrolling_ = layOutGridScrolling(area.width(), area.height(), extent, barExtent);

    const auto configure = [](QScrollBar* bar, const GridScrollAxis& axis, QRect geometry) {
        bar->setRange(0, axis.maximum);
        // A page of 0 is raised to 1 before it reaches the bar.
        bar->setPageStep(std::max(1, axis.page));
        bar->setGeometry(geometry);
        bar->setVisible(axis.barShown);
    };
    // The horizontal bar sits just below the view and is as wide as it; the vertical bar sits just
    // right of it. The corner square left over is painted by paintEvent.
    configure(horizontalBar_, scrolling_.across,
              {area.left(), area.top() + scrolling_.down.view, scrolling_.across.view, barExtent});
    configure(verticalBar_, scrolling_.down,
              {area.left() + scrolling_.across.view, area.top(), barExtent, scrolling_.down.view});
    // A new layout may move the edited cell or take it out of view.
    placeEditor();
    update();
}

void ScheduleGrid::scrollToCell(int row, int column) {
    const auto show = [](QScrollBar* bar, const GridScrollAxis& axis, const auto& sizes,
                         int index) {
        // Nothing to move on an axis without a bar, nor for a fixed header cell.
        if (!axis.barShown || (index == 0 && !axis.headerScrolls)) {
            return;
        }
        // Offset of the cell in the part that scrolls.
        const int first = axis.headerScrolls ? 0 : 1;
        // Offset within the scrolling part: with a fixed header the sum starts at index 1. With
        // all rows 50 high, row 3 starts at 100.
        const int start = std::accumulate(sizes.begin() + first, sizes.begin() + index, 0);
        bar->setValue(scrollPositionToShow(bar->value(), start, sizes[index], axis));
    };
    show(horizontalBar_, scrolling_.across, columnWidths_, column);
    show(verticalBar_, scrolling_.down, rowHeights_, row);
}

void ScheduleGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    updateScrolling();
}

void ScheduleGrid::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // A mostly vertical wheel goes to the vertical bar. A sideways wheel, or any wheel when only
    // the horizontal bar is shown, goes to the horizontal bar.
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    QScrollBar* bar = nullptr;
    if (scrolling_.down.barShown && !sideways) {
        bar = verticalBar_;
    } else if (scrolling_.across.barShown) {
        bar = horizontalBar_;
    }
    if (bar == nullptr) {
        // With no bar to take it, the event is ignored so a parent widget may handle it.
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(bar, event);
}

QRect ScheduleGrid::cellRect(int row, int column) const {
    if (!insideGrid(row, column)) {
        return {};
    }
    return {columnLeft(column), rowTop(row), columnWidths_[column], rowHeights_[row]};
}

bool ScheduleGrid::isEditing() const {
    // editingRow_ is -1 before the first edit and again after finishEditing, which clears it first
    // thing.
    return editor_ != nullptr && editingRow_ >= 0;
}

void ScheduleGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QRect view(area.topLeft(), QSize(scrolling_.across.view, scrolling_.down.view));
    // The control's area outside the cells is white, as the body is.
    painter.fillRect(view, Qt::white);
    // With both bars shown, the square between them is filled in the window colour; with one bar,
    // that bar covers the strip.
    if (scrolling_.across.barShown && scrolling_.down.barShown) {
        painter.fillRect(QRect(view.bottomRight() + QPoint(1, 1), area.bottomRight()),
                         palette().color(QPalette::Window));
    }
    painter.setFont(font());
    // The current cell is not highlighted while editing, so the editor lies over a plain cell, nor
    // without focus.
    const bool showCurrent = hasFocus() && !isEditing();
    for (int row = 0; row < gridRows; ++row) {
        for (int column = 0; column < gridColumns; ++column) {
            const QRect rect = cellRect(row, column);
            const QRect visible = rect.intersected(cellArea(row, column));
            // Every cell is visited; cells whose visible part misses the repainted region are
            // skipped.
            if (!visible.intersects(event->rect())) {
                continue;
            }
            // Clipping to the visible part keeps scrolled body cells from painting over the
            // headers.
            painter.setClipRect(visible);
            // The cell's own area; its right and bottom pixel are the grid lines.
            const QRect inside = rect.adjusted(0, 0, -1, -1);
            QColor textColour = Qt::black;
            if (isHeader(row, column)) {
                painter.fillRect(inside, headerBackground);
                textColour = palette().color(QPalette::WindowText);
            } else if (showCurrent && row == currentRow_ && column == currentColumn_) {
                painter.fillRect(inside, palette().color(QPalette::Highlight));
                textColour = palette().color(QPalette::HighlightedText);
            }
            // Text is clipped inside the grid lines; restore brings back the wider clip for
            // drawing the lines.
            painter.save();
            painter.setClipRect(inside.intersected(visible));
            painter.setPen(textColour);
            // One line, left-aligned and vertically centred, cut off at the cell's edge.
            painter.drawText(inside.adjusted(cellTextMargin, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             cell(row, column).shown);
            painter.restore();
            painter.setPen(Qt::black);
            // Each cell draws only its right and bottom line, so neighbours never draw the same
            // pixel twice.
            painter.drawLine(rect.topRight(), rect.bottomRight());
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }
}

// The point must be inside the grid's drawn extent and inside the view (cellArea(0, 0) has no
// header offset). Columns are tested first, so at a crossing the column line wins. Column c's line
// is the last pixel of column c: if column 0 starts at 2 and is 60 wide, its line is 61 and the
// grip covers 59..63.
ScheduleGrid::Boundary ScheduleGrid::boundaryAt(QPoint at) const {
    const int right = columnLeft(gridColumns);
    const int bottom = rowTop(gridRows);
    if (at.y() < rowTop(0) || at.y() >= bottom || at.x() < columnLeft(0) || at.x() >= right ||
        !cellArea(0, 0).contains(at)) {
        return {};
    }
    // Only a line on screen can be dragged, not one scrolled under a header.
    for (int column = 0; column < gridColumns; ++column) {
        const int line = columnLeft(column + 1) - 1;
        const QRect shown = cellArea(0, column);
        if (std::abs(at.x() - line) <= boundaryGrip && line >= shown.left() &&
            line <= shown.right()) {
            return {Qt::Horizontal, column};
        }
    }
    for (int row = 0; row < gridRows; ++row) {
        const int line = rowTop(row + 1) - 1;
        const QRect shown = cellArea(row, 0);
        if (std::abs(at.y() - line) <= boundaryGrip && line >= shown.top() &&
            line <= shown.bottom()) {
            return {Qt::Vertical, row};
        }
    }
    return {};
}

bool ScheduleGrid::bodyCellAt(QPoint at, int& row, int& column) const {
    // Only body cells are searched, and only their visible part, so a click on a header or on a
    // body cell scrolled under one finds nothing.
    for (int r = 1; r < gridRows; ++r) {
        for (int c = 1; c < gridColumns; ++c) {
            if (visibleCellRect(r, c).contains(at)) {
                row = r;
                column = c;
                return true;
            }
        }
    }
    return false;
}

void ScheduleGrid::setCurrent(int row, int column) {
    // Repaints the old and new current cells; callers pass only body cells, since there is no
    // bounds check here.
    if (row == currentRow_ && column == currentColumn_) {
        return;
    }
    const QRect before = cellRect(currentRow_, currentColumn_);
    currentRow_ = row;
    currentColumn_ = column;
    update(before);
    update(cellRect(row, column));
}

void ScheduleGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Any left click first ends an edit under way, keeping its text.
    finishEditing(true);
    const QPoint at = event->position().toPoint();
    const Boundary boundary = boundaryAt(at);
    // A drag records the pointer coordinate and the line's starting size; the current cell is left
    // unchanged.
    if (boundary.index >= 0) {
        dragging_ = boundary;
        const bool columns = boundary.orientation == Qt::Horizontal;
        dragOrigin_ = columns ? at.x() : at.y();
        dragStartSize_ = columns ? columnWidths_[boundary.index] : rowHeights_[boundary.index];
        return;
    }
    int row = 0;
    int column = 0;
    if (bodyCellAt(at, row, column)) {
        setCurrent(row, column);
    }
    setFocus(Qt::MouseFocusReason);
}

void ScheduleGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The new size is the start size plus the pointer's travel, at least smallestSize. A 60-wide
    // column grabbed at x = 100 and dragged to 70 becomes 30; dragged to 40 it gives 0, raised to
    // 4. Every step reruns updateScrolling, since the extents changed.
    if (dragging_.index >= 0) {
        const bool columns = dragging_.orientation == Qt::Horizontal;
        const int size =
            std::max(smallestSize, dragStartSize_ + (columns ? at.x() : at.y()) - dragOrigin_);
        (columns ? columnWidths_[dragging_.index] : rowHeights_[dragging_.index]) = size;
        updateScrolling();
        return;
    }
    // Mouse tracking (set in the constructor) brings moves without a button, so the cursor shows a
    // split shape over a draggable line.
    const Boundary boundary = boundaryAt(at);
    if (boundary.index < 0) {
        unsetCursor();
    } else {
        setCursor(boundary.orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    }
}

void ScheduleGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = {};
    }
    QFrame::mouseReleaseEvent(event);
}

void ScheduleGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    int row = 0;
    int column = 0;
    // A double click on a grid line does not open the editor.
    if (event->button() == Qt::LeftButton && boundaryAt(at).index < 0 &&
        bodyCellAt(at, row, column)) {
        setCurrent(row, column);
        startEditing(nullptr);
    }
}

void ScheduleGrid::keyPressEvent(QKeyEvent* event) {
    int row = currentRow_;
    int column = currentColumn_;
    switch (event->key()) {
        case Qt::Key_Up:
            // Arrows stay within the body, rows 1..7 and columns 1..5, so a header never becomes
            // current; Up on row 1 stays on row 1.
            row = std::max(1, row - 1);
            break;
        case Qt::Key_Down:
            row = std::min(gridRows - 1, row + 1);
            break;
        case Qt::Key_Left:
            column = std::max(1, column - 1);
            break;
        case Qt::Key_Right:
            column = std::min(gridColumns - 1, column + 1);
            break;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            startEditing(nullptr);
            return;
        default: {
            // Typing over a cell starts editing it with what was typed, as in a spreadsheet.
            const QString typed = event->text();
            // Keys with Control, Alt or Meta go to QFrame instead of being typed; Shift does not
            // count here.
            const bool command =
                event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!command && !typed.isEmpty() && typed.at(0).isPrint()) {
                startEditing(&typed);
                return;
            }
            QFrame::keyPressEvent(event);
            return;
        }
    }
    setCurrent(row, column);
    // The new current cell is scrolled into view.
    scrollToCell(row, column);
}

void ScheduleGrid::startEditing(const QString* typed) {
    if (isEditing()) {
        return;
    }
    if (editor_ == nullptr) {
        // Made once and reused; the filter sends its Escape, Enter and focus loss to eventFilter.
        editor_ = new QLineEdit(this);
        editor_->setFrame(false);
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::editingFinished, this, [this] { finishEditing(true); });
    }
    // Scrolled before editingRow_ is set, so the bars' valueChanged calls placeEditor while
    // isEditing is still false and it returns.
    scrollToCell(currentRow_, currentColumn_);
    editingRow_ = currentRow_;
    editingColumn_ = currentColumn_;
    // Compared with the editor's text in finishEditing to tell whether the user changed anything.
    editingStartText_ = cell(editingRow_, editingColumn_).shown;
    // Typed text replaces the cell's text; without it the old text is shown, all selected.
    editor_->setText(typed != nullptr ? *typed : editingStartText_);
    if (typed == nullptr) {
        editor_->selectAll();
    }
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    update(cellRect(editingRow_, editingColumn_));
}

void ScheduleGrid::placeEditor() {
    if (!isEditing()) {
        return;
    }
    // The cell less its grid lines, clipped to where it may show.
    const QRect shown = cellRect(editingRow_, editingColumn_)
                            .adjusted(0, 0, -1, -1)
                            .intersected(cellArea(editingRow_, editingColumn_));
    // A cell scrolled out of view takes what was typed into it, rather than an unseen editor.
    if (shown.isEmpty()) {
        finishEditing(true);
        return;
    }
    editor_->setGeometry(shown);
}

void ScheduleGrid::finishEditing(bool keep) {
    if (!isEditing()) {
        return;
    }
    const int row = editingRow_;
    const int column = editingColumn_;
    // Cleared first: hiding the editor takes its focus away, which finishes editing again.
    editingRow_ = -1;
    editingColumn_ = -1;
    const QString edited = editor_->text();
    // A cell the user did not change keeps its text byte for byte, also bytes that do not decode.
    if (keep && edited != editingStartText_) {
        setCellText(row, column, qStringToText(edited));
    }
    // Focus comes back to the grid only if the editor held it, so an edit ended by focus moving to
    // another widget leaves it there.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus) {
        setFocus(Qt::OtherFocusReason);
    }
    update(cellRect(row, column));
}

bool ScheduleGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape drops the edit and Enter keeps it; returning true keeps the key from the line
        // edit itself.
        if (key->key() == Qt::Key_Escape) {
            finishEditing(false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            finishEditing(true);
            return true;
        }
    }
    if (watched == editor_ && event->type() == QEvent::FocusOut) {
        // finishEditing does nothing when no edit is under way, so this call, editingFinished and
        // a mouse press that together end one edit write the cell once.
        finishEditing(true);
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tavolin
