/*
 * Draws a GridModel's cells in a sunken frame and turns mouse, wheel, key and focus events into
 * calls on that model. The model holds the layout, the scroll positions, the current cell, any
 * drag and the editing state; the widget only reads them back. The model calls back through its
 * change listener, which runs follow() to set both scroll bars and the editor from the model and
 * then repaint, and through its edit ender. In-place editing uses one QLineEdit, made on first use
 * and reused. The constructor registers both callbacks and the destructor clears them, so the
 * model must outlive the widget.
 */
#include "shell/qt/schedule_grid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <cstdlib>

#include "shell/front_end.h"
#include "shell/qt/app_windows.h"

namespace tavolin {
namespace {

// An empty GridRect becomes a null QRect, so callers can test the result with isEmpty(), as
// follow() does for a cell scrolled out of view.
QRect toQRect(const GridRect& rect) {
    return rect.isEmpty() ? QRect() : QRect(rect.left, rect.top, rect.width, rect.height);
}

GridPoint toGridPoint(QPoint point) {
    return {point.x(), point.y()};
}

}  // namespace

ScheduleGrid::ScheduleGrid(GridModel& model, QWidget* parent) : QFrame(parent), model_(model) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills the whole cell view and the corner between the bars, so Qt need not erase
    // the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    // Both bars stay hidden until follow() shows them as the model's scroll layout says.
    for (QScrollBar* bar : {horizontalBar_, verticalBar_}) {
        // The keyboard stays with the cells.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(layout::gridScrollStep);
        bar->hide();
    }
    // A user's move of a bar reaches the model; while follow() sets the bars itself, settingBars_
    // drops these echoes so the model is not told its own value back.
    connect(horizontalBar_, &QScrollBar::valueChanged, this, [this](int position) {
        if (!settingBars_) model_.setHorizontalScroll(position);
    });
    connect(verticalBar_, &QScrollBar::valueChanged, this, [this](int position) {
        if (!settingBars_) model_.setVerticalScroll(position);
    });
    // Both callbacks capture this, which is why the destructor clears them.
    model_.setChangeListener([this] { follow(); });
    model_.setEditEnder([this] { finishEditing(true); });
    // The model gets the area inside the frame and the bar thickness, so it can leave room for
    // whichever bars it shows.
    const QRect area = contentsRect();
    model_.setViewport({area.x(), area.y(), area.width(), area.height()},
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

ScheduleGrid::~ScheduleGrid() {
    // Cleared so that the model never calls into a widget that is gone.
    model_.setChangeListener(nullptr);
    model_.setEditEnder(nullptr);
}

QString ScheduleGrid::cellDisplayText(int row, int column) const {
    return QString::fromStdU16String(model_.shownText(row, column));
}

QRect ScheduleGrid::cellRect(int row, int column) const {
    return toQRect(model_.cellRect(row, column));
}

QRect ScheduleGrid::visibleCellRect(int row, int column) const {
    return toQRect(model_.visibleCellRect(row, column));
}

void ScheduleGrid::follow() {
    {
        // The guard covers only the bar updates; the scope ends before the editor is handled.
        const QScopedValueRollback setting(settingBars_, true);
        const auto configure = [](QScrollBar* bar, const GridScrollAxis& axis, GridRect place,
                                  int position) {
            // The range is set before the value, so a new position is not clamped to the old
            // maximum; a page of 0 reaches the bar as 1.
            bar->setRange(0, axis.maximum);
            bar->setPageStep(std::max(1, axis.page));
            bar->setGeometry(toQRect(place));
            bar->setValue(position);
            bar->setVisible(axis.barShown);
        };
        configure(horizontalBar_, model_.scrolling().across, model_.horizontalBarRect(),
                  model_.horizontalScroll());
        configure(verticalBar_, model_.scrolling().down, model_.verticalBarRect(),
                  model_.verticalScroll());
    }
    // An open editor is moved along with its cell when the grid scrolls or resizes.
    if (editor_ != nullptr && model_.editing()) {
        const GridRect place = model_.editorRect();
        // A cell scrolled out of view takes what was typed into it, rather than an unseen editor.
        if (place.isEmpty()) {
            finishEditing(true);
            return;
        }
        editor_->setGeometry(toQRect(place));
    }
    update();
}

void ScheduleGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QRect area = contentsRect();
    model_.setViewport({area.x(), area.y(), area.width(), area.height()},
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

void ScheduleGrid::showCellTip(GridCell cell, QPoint globalPosition) {
    const QString tip = QString::fromStdU16String(cellToolTip(cell.row, cell.column));
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Names are plain text, whatever markup they look like.
    const QString shown = Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip;
    QToolTip::showText(globalPosition, shown, this, visibleCellRect(cell.row, cell.column));
}

bool ScheduleGrid::event(QEvent* event) {
    // Only tooltip events are handled here; every other event goes to QFrame.
    if (event->type() != QEvent::ToolTip) return QFrame::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<GridCell> cell = model_.bodyCellAt(toGridPoint(help->pos()));
    // Outside a body cell, or while a cell is edited, no tip shows; the event is ignored but still
    // reported as handled.
    if (cell && !model_.editing()) {
        showCellTip(*cell, help->globalPos());
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void ScheduleGrid::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    // Reached by the keyboard, the current cell says who is free there, as a hovered one does.
    const Qt::FocusReason reason = event->reason();
    // Focus gained by the mouse gets no tip here, since hovering already gives one.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
    // Once the focus change is over: a tooltip hides at every focus event while it goes on.
    QTimer::singleShot(0, this, [this] {
        // Checked again when the timer fires, because focus, editing or the cell's visibility may
        // have changed meanwhile.
        const QRect cell = visibleCellRect(currentRow(), currentColumn());
        if (hasFocus() && !model_.editing() && !cell.isEmpty())
            showCellTip(model_.current(), mapToGlobal(cell.bottomLeft()));
    });
}

void ScheduleGrid::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    QScrollBar* bar = nullptr;
    // The model decides from whether the sideways turn is larger: a delta of (0, 120) asks about
    // vertical wheeling. The event is then sent to the chosen bar, whose own scrolling reaches the
    // model through valueChanged.
    switch (model_.wheel(std::abs(delta.x()) > std::abs(delta.y()))) {
        case GridWheel::Rows:
            bar = verticalBar_;
            break;
        case GridWheel::Columns:
            bar = horizontalBar_;
            break;
        case GridWheel::None:
            event->ignore();
            return;
    }
    QCoreApplication::sendEvent(bar, event);
}

void ScheduleGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QRect view = toQRect(model_.cellsView());
    const GridScrollLayout& scrolling = model_.scrolling();
    // The control's area outside the cells is white, as the body is.
    painter.fillRect(view, toQColor(layout::gridBackground));
    // With both bars shown, the square between them, from one pixel past the cell view's
    // bottom-right corner to the area's corner, gets the window colour.
    if (scrolling.across.barShown && scrolling.down.barShown) {
        painter.fillRect(QRect(view.bottomRight() + QPoint(1, 1), area.bottomRight()),
                         palette().color(QPalette::Window));
    }
    painter.setFont(font());
    // Every cell is tested on each paint; those whose visible part misses the area to repaint are
    // skipped.
    for (int row = 0; row < GridModel::rowCount; ++row) {
        for (int column = 0; column < GridModel::columnCount; ++column) {
            const QRect rect = cellRect(row, column);
            const QRect visible = visibleCellRect(row, column);
            if (!visible.intersects(event->rect())) {
                continue;
            }
            // Fills are clipped to the cell's visible part, so a partly scrolled cell does not
            // paint over its neighbours.
            painter.setClipRect(visible);
            // The cell's own area; its right and bottom pixel are the grid lines.
            const QRect inside = rect.adjusted(0, 0, -1, -1);
            QColor textColour = toQColor(layout::gridText);
            // hasFocus() is passed so that the model can choose a cell's look depending on whether
            // the grid has the focus.
            switch (model_.cellLook(row, column, hasFocus())) {
                case GridCellLook::Header:
                    painter.fillRect(inside, toQColor(layout::gridHeaderBackground));
                    textColour = palette().color(QPalette::WindowText);
                    break;
                case GridCellLook::Current:
                    painter.fillRect(inside, palette().color(QPalette::Highlight));
                    textColour = palette().color(QPalette::HighlightedText);
                    break;
                case GridCellLook::Body:
                    break;
            }
            painter.save();
            // Text is clipped one pixel inside the cell so that it never covers the grid lines;
            // restore() puts back the clip to the visible part for the lines.
            painter.setClipRect(inside.intersected(visible));
            painter.setPen(textColour);
            // One line, left-aligned and vertically centred, cut off at the cell's edge.
            painter.drawText(inside.adjusted(layout::gridCellTextMargin, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             cellDisplayText(row, column));
            painter.restore();
            painter.setPen(toQColor(layout::gridLines));
            // Each cell draws only its right and bottom line; its left and top lines come from its
            // neighbours.
            painter.drawLine(rect.topRight(), rect.bottomRight());
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }
}

void ScheduleGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // A press first ends any edit, keeping what was typed, before the model acts on the press.
    finishEditing(true);
    model_.mousePressed(toGridPoint(event->position().toPoint()));
    // The grid takes the focus only when the press did not start a drag.
    if (!model_.dragging()) {
        setFocus(Qt::MouseFocusReason);
    }
}

void ScheduleGrid::mouseMoveEvent(QMouseEvent* event) {
    // Read before mouseMoved, since the move itself can change the model's drag state.
    const bool dragging = model_.dragging();
    const GridCursor cursor = model_.mouseMoved(toGridPoint(event->position().toPoint()));
    // While a line is dragged, the pointer keeps the shape it had when the drag began.
    if (dragging) {
        return;
    }
    switch (cursor) {
        case GridCursor::Normal:
            unsetCursor();
            break;
        case GridCursor::ResizeColumn:
            setCursor(Qt::SplitHCursor);
            break;
        case GridCursor::ResizeRow:
            setCursor(Qt::SplitVCursor);
            break;
    }
}

void ScheduleGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        model_.mouseReleased();
    }
    QFrame::mouseReleaseEvent(event);
}

void ScheduleGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        model_.mouseDoubleClicked(toGridPoint(event->position().toPoint()))) {
        startEditing(std::nullopt);
    }
}

void ScheduleGrid::keyPressEvent(QKeyEvent* event) {
    std::optional<GridKey> key;
    switch (event->key()) {
        case Qt::Key_Up:
            key = GridKey::Up;
            break;
        case Qt::Key_Down:
            key = GridKey::Down;
            break;
        case Qt::Key_Left:
            key = GridKey::Left;
            break;
        case Qt::Key_Right:
            key = GridKey::Right;
            break;
        case Qt::Key_F2:
            key = GridKey::F2;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = GridKey::Return;
            break;
        default:
            break;
    }
    // Only the six mapped keys go to the model, and they stop here whatever the model answers.
    if (key) {
        switch (model_.keyPressed(*key)) {
            case GridKeyAction::Moved: {
                const QRect cell = visibleCellRect(currentRow(), currentColumn());
                // After a move the new current cell's tip shows at its bottom-left corner, as
                // focusInEvent does.
                showCellTip(model_.current(), mapToGlobal(cell.bottomLeft()));
                break;
            }
            case GridKeyAction::StartEditing:
                startEditing(std::nullopt);
                break;
            case GridKeyAction::None:
                break;
        }
        return;
    }
    // Typing over a cell starts editing it with what was typed, as in a spreadsheet.
    const QString typed = event->text();
    // Keys held with Control, Alt or Meta are left as shortcuts; typing "a" alone opens the editor
    // holding "a".
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !typed.isEmpty() && typed.at(0).isPrint()) {
        startEditing(typed.toStdU16String());
        return;
    }
    // Any other key, including a modified or unprintable one, goes to QFrame.
    QFrame::keyPressEvent(event);
}

void ScheduleGrid::startEditing(std::optional<std::u16string> typed) {
    // A cell already being edited keeps its editor; nothing restarts it.
    if (model_.editing()) {
        return;
    }
    // The editor is made once and reused; the event filter sees its Escape, Return and focus loss,
    // and editingFinished also ends the edit.
    if (editor_ == nullptr) {
        editor_ = new QLineEdit(this);
        editor_->setFrame(false);
        editor_->hide();
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::editingFinished, this, [this] { finishEditing(true); });
    }
    // The model may refuse to start; when it starts, it supplies the starting text and whether to
    // select all of it.
    const std::optional<GridModel::EditStart> start = model_.startEditing(std::move(typed));
    if (!start) {
        return;
    }
    editor_->setText(QString::fromStdU16String(start->text));
    if (start->selectAll) {
        editor_->selectAll();
    }
    editor_->setGeometry(toQRect(model_.editorRect()));
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void ScheduleGrid::finishEditing(bool keep) {
    // The editing() check makes repeated calls harmless: after the first one, editingFinished or a
    // later focus loss returns here without effect.
    if (editor_ == nullptr || !model_.editing()) {
        return;
    }
    // Read before hide(), which takes the focus away from the editor.
    const bool hadFocus = editor_->hasFocus();
    // The model lets go first: hiding the editor takes its focus away, which finishes editing
    // again.
    model_.finishEditing(keep, editor_->text().toStdU16String());
    editor_->hide();
    if (hadFocus) {
        setFocus(Qt::OtherFocusReason);
    }
}

bool ScheduleGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            const GridKey gridKey = key == Qt::Key_Escape ? GridKey::Escape : GridKey::Return;
            // The edit is kept only when the model answers Commit; returning true stops the line
            // edit from seeing the key.
            finishEditing(GridModel::editorKeyPressed(gridKey) == EditorKeyAction::Commit);
            return true;
        }
    }
    if (watched == editor_ && event->type() == QEvent::FocusOut) {
        // Losing the focus keeps what was typed; the event still goes on to QFrame's filter.
        finishEditing(true);
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tavolin
