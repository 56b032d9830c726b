#pragma once
// The Qt front-end's schedule grid: one hand-drawn control that shows the GridModel (rather than an
// item view, which would load far more than the 48 cells need). It paints the cells, keeps its
// scroll bars and its in-place editor in step with the model and forwards the mouse, the wheel
// and the keys to it.

#include <QFrame>
#include <optional>
#include <string>

#include "shell/grid_model.h"

class QLineEdit;
class QScrollBar;

namespace tavolin {

class ScheduleGrid : public QFrame {
    Q_OBJECT

public:
    explicit ScheduleGrid(GridModel& model, QWidget* parent = nullptr);
    ~ScheduleGrid() override;

    GridModel& model() const { return model_; }
    // What the cell shows.
    QString cellDisplayText(int row, int column) const;
    // The model's rectangles in this widget's coordinates (see GridModel).
    QRect cellRect(int row, int column) const;
    QRect visibleCellRect(int row, int column) const;
    QScrollBar* horizontalScrollBar() const { return horizontalBar_; }
    QScrollBar* verticalScrollBar() const { return verticalBar_; }
    int rowHeight(int row) const { return model_.rowHeight(row); }
    int columnWidth(int column) const { return model_.columnWidth(column); }
    int currentRow() const { return model_.current().row; }
    int currentColumn() const { return model_.current().column; }
    bool isEditing() const { return model_.editing(); }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    // The slot inspector's tooltip of a body cell, or none.
    void showCellTip(GridCell cell, QPoint globalPosition);
    void startEditing(std::optional<std::u16string> typed);
    void finishEditing(bool keep);

    GridModel& model_;
    QLineEdit* editor_ = nullptr;
    QScrollBar* horizontalBar_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;
    // Set while the scroll bars are set from the model, whose positions they then only repeat.
    bool settingBars_ = false;
};

}  // namespace tavolin
