// What only the Qt front-end has, with real widgets on the offscreen platform, controls found by
// objectName: the widgets' own settings, the grid's painting, editing and scrolling as Qt's
// widgets do them, the toolkit's boxes and its event pump. What every front-end shares is in
// window_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/qt/app_windows.h"
#include "shell/qt/combo_box.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/schedule_grid.h"
#include "shell/test_hooks.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using testing::allLists;
using testing::listName;

class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override {
        createWindows();
        showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow().window));
    }

    void TearDown() override {
        setMessageHook(nullptr);
        setQuestionHook(nullptr);
        destroyWindowsForTest();
    }

    template <typename T>
    static T* inMain(const char* name) {
        return mainWindow().window->findChild<T*>(QString::fromUtf8(name));
    }
    template <typename T>
    static T* inDialog(const char* name) {
        return addMemberDialog().dialog->findChild<T*>(QString::fromUtf8(name));
    }
    static ScheduleGrid* grid() { return inMain<ScheduleGrid>("高级表格1"); }
};

// Where the controls sit and what they say: window_test.cpp. Here the widgets' own settings: the
// labels draw no background of their own and show one line, vertically centred; the lists take
// no typed text as an item.
TEST_F(ShellWindows, ControlsHaveTheirWidgetSettings) {
    for (QLabel* caption : {inMain<QLabel>("透明标签1"), inMain<QLabel>("透明标签2"),
                            inDialog<QLabel>("透明标签1"), inDialog<QLabel>("透明标签2")}) {
        ASSERT_NE(caption, nullptr);
        SCOPED_TRACE(caption->text().toStdString());
        EXPECT_FALSE(caption->autoFillBackground());
        EXPECT_EQ(caption->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        const QComboBox* box = listControl(list);
        EXPECT_TRUE(box->isEditable());
        EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    }

    // The credit line keeps its rectangle; its one line of text is centred between "成员名单"
    // and "添加数据", cut short rather than run under them.
    QLabel* credit = inMain<QLabel>("透明标签3");
    EXPECT_FALSE(credit->autoFillBackground());
    EXPECT_EQ(credit->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(credit->contentsRect(), QRect(140, 0, 160, 24));
    const QImage image = credit->grab().toImage();
    int left = image.width();
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 96) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, left) << "no text drawn";
    EXPECT_GE(left, 140);
    EXPECT_LT(right, 300);
    EXPECT_LE(std::abs((left + right) / 2 - 220), 3);
}

TEST_F(ShellWindows, GridDrawsItsTableSettings) {
    ScheduleGrid* table = grid();
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            const QRect cell = table->cellRect(row, column);
            EXPECT_EQ(cell.size(), QSize(60, 50)) << row << "," << column;
            // Every cell fits in the control: nothing to scroll to.
            EXPECT_TRUE(table->contentsRect().contains(cell)) << row << "," << column;
        }
    }
    // The evening's header as characters, its three spaces kept.
    EXPECT_EQ(table->cellDisplayText(0, 5), QStringLiteral("晚   上"));
    EXPECT_EQ(table->frameShadow(), QFrame::Sunken);
    EXPECT_GE(table->frameWidth(), 2);

    const QImage image = table->grab().toImage();
    const auto colourAt = [&](QPoint at) { return QColor(image.pixel(at)).rgb() & 0xffffff; };
    // Points of each cell away from its text: the bottom-right corner inside the grid lines.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const QRect cell = table->cellRect(row, column);
            const QPoint inside = cell.bottomRight() - QPoint(4, 4);
            const bool header = row == 0 || column == 0;
            EXPECT_EQ(colourAt(inside), header ? 0x606060u : 0xffffffu);
            EXPECT_EQ(colourAt(QPoint(cell.right(), cell.center().y())), 0x000000u);
            EXPECT_EQ(colourAt(QPoint(cell.center().x(), cell.bottom())), 0x000000u);
        }
    }
    // The control's area beyond the last row and column is white.
    const QRect last = table->cellRect(7, 5);
    EXPECT_EQ(colourAt(last.bottomRight() + QPoint(2, 2)), 0xffffffu);
    // Header text is drawn in the window-text colour on the dark cells.
    const QColor windowText = table->palette().color(QPalette::WindowText);
    bool textSeen = false;
    const QRect corner = table->cellRect(0, 0);
    for (int x = corner.left(); x < corner.right(); ++x) {
        textSeen =
            textSeen || colourAt(QPoint(x, corner.center().y())) == (windowText.rgb() & 0xffffff);
    }
    EXPECT_TRUE(textSeen);
}

TEST_F(ShellWindows, LongTextIsCutOffAtTheCellEdgeAndStoredWhole) {
    const Text longText = utf8ToText("计算机科学与技术2017级1班-张三-李四-王五-赵六");
    setCellText(2, 2, longText);
    EXPECT_EQ(getCellText(2, 2), longText);
    ScheduleGrid* table = grid();
    QApplication::processEvents();
    const QImage image = table->grab().toImage();
    const QRect cell = table->cellRect(2, 2);
    const QRect next = table->cellRect(2, 3);
    int inkInCell = 0;
    int inkNearTheEdge = 0;
    for (int y = cell.top(); y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            const bool ink = QColor(image.pixel(x, y)).lightness() < 160;
            inkInCell += ink ? 1 : 0;
            inkNearTheEdge += ink && x >= cell.right() - 4 ? 1 : 0;
        }
        for (int x = next.left(); x < next.right(); ++x) {
            ASSERT_EQ(QColor(image.pixel(x, y)).rgb() & 0xffffff, 0xffffffu)
                << "the text runs into the next cell at " << x << "," << y;
        }
    }
    EXPECT_GT(inkInCell, 0);
    // Cut off, not shortened: glyphs run right up to the grid line.
    EXPECT_GT(inkNearTheEdge, 0);
}

TEST_F(ShellWindows, UserEditIsReadBackAndUntouchedTextKeepsItsBytes) {
    ScheduleGrid* table = grid();
    // A lead byte with no second byte does not decode; the cell shows U+FFFD but keeps the byte.
    const Text undecodable = "A\x81";
    setCellText(1, 1, undecodable);
    setCellText(1, 2, utf8ToText("张三"));

    const auto editCell = [&](int row, int column, const std::function<void(QLineEdit*)>& typing) {
        const QPoint centre = table->cellRect(row, column).center();
        QTest::mouseClick(table, Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table, Qt::LeftButton, {}, centre);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(table->isEditing());
        typing(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_FALSE(table->isEditing());
    };

    // Opening the editor and leaving it as it was changes no byte.
    editCell(1, 1, [](QLineEdit*) {});
    EXPECT_EQ(getCellText(1, 1), undecodable);

    // A character outside GBK typed (here pasted) after the existing text survives.
    editCell(1, 2, [](QLineEdit* editor) {
        editor->end(false);
        QTest::keyClicks(editor, "-Li");
        editor->insert(QStringLiteral("-李四😀"));
    });
    EXPECT_EQ(getCellText(1, 2), utf8ToText("张三-Li-李四😀"));
    EXPECT_EQ(table->cellDisplayText(1, 2), QStringLiteral("张三-Li-李四😀"));

    // Escape leaves the cell as it was.
    editCell(1, 2, [](QLineEdit* editor) {
        QTest::keyClicks(editor, "gone");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    EXPECT_EQ(getCellText(1, 2), utf8ToText("张三-Li-李四😀"));

    // Typing over the current cell replaces its text, as in a spreadsheet; the arrow keys move.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(table->currentColumn(), 2);
    QTest::keyClicks(table, "W");
    ASSERT_TRUE(table->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), "u");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(getCellText(2, 2), "Wu");

    // Header cells are not edited by the user.
    QTest::mouseDClick(table, Qt::LeftButton, {}, table->cellRect(0, 1).center());
    EXPECT_FALSE(table->isEditing());
    QTest::mouseDClick(table, Qt::LeftButton, {}, table->cellRect(3, 0).center());
    EXPECT_FALSE(table->isEditing());
}

TEST_F(ShellWindows, RowsAndColumnsResizeByDraggingTheirGridLines) {
    ScheduleGrid* table = grid();
    setCellText(2, 2, "kept");
    struct Drag {
        const char* name;
        QPoint from;
        QPoint by;
        int row;
        int column;
        int expectedHeight;
        int expectedWidth;
    };
    const QRect body = table->cellRect(2, 2);
    const QRect header = table->cellRect(0, 0);
    const Drag drags[] = {
        {"body column wider", QPoint(body.right(), body.center().y()), QPoint(20, 0), 2, 2, 50, 80},
        {"body row lower", QPoint(body.center().x(), body.bottom()), QPoint(0, -30), 2, 2, 20, 80},
        {"header column narrower", QPoint(header.right(), header.center().y()), QPoint(-25, 0), 0,
         0, 50, 35},
        {"never below a few pixels", QPoint(header.center().x(), header.bottom()), QPoint(0, -200),
         0, 0, 4, 35},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.name);
        QTest::mousePress(table, Qt::LeftButton, {}, drag.from);
        QTest::mouseMove(table, drag.from + drag.by / 2);
        QTest::mouseMove(table, drag.from + drag.by);
        QTest::mouseRelease(table, Qt::LeftButton, {}, drag.from + drag.by);
        EXPECT_EQ(table->rowHeight(drag.row), drag.expectedHeight);
        EXPECT_EQ(table->columnWidth(drag.column), drag.expectedWidth);
    }
    EXPECT_EQ(table->columnWidth(1), 60);
    EXPECT_EQ(table->rowHeight(1), 50);
    EXPECT_EQ(getCellText(2, 2), "kept");
    EXPECT_FALSE(table->isEditing());
}

// A line dragged far enough that cells leave the control brings scroll bars, and only then; the
// body scrolls under the headers, every cell can be brought into view, and dragging back leaves
// the grid exactly as it was.
TEST_F(ShellWindows, ScrollBarsAppearOnlyWhenTheCellsNoLongerFit) {
    ScheduleGrid* table = grid();
    QScrollBar* across = table->horizontalScrollBar();
    QScrollBar* down = table->verticalScrollBar();
    setCellText(1, 5, "last column");
    setCellText(7, 1, "last row");
    QApplication::processEvents();
    const QImage standard = table->grab().toImage();
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());

    const auto drag = [&](QPoint from, QPoint by) {
        QTest::mousePress(table, Qt::LeftButton, {}, from);
        QTest::mouseMove(table, from + by);
        QTest::mouseRelease(table, Qt::LeftButton, {}, from + by);
    };
    const auto columnLine = [&](int column) {
        const QRect cell = table->cellRect(1, column);
        return QPoint(cell.right(), cell.center().y());
    };
    const auto rowLine = [&](int row) {
        const QRect cell = table->cellRect(row, 1);
        return QPoint(cell.center().x(), cell.bottom());
    };

    // 4 pixels of room are left at the standard sizes: 4 more fit, 5 do not.
    drag(columnLine(2), QPoint(4, 0));
    EXPECT_EQ(table->columnWidth(2), 64);
    EXPECT_FALSE(across->isVisible());
    drag(columnLine(2), QPoint(1, 0));
    EXPECT_EQ(table->columnWidth(2), 65);
    EXPECT_TRUE(across->isVisible());
    // The bar along the bottom takes the last row's room, so the rows need one too.
    EXPECT_TRUE(down->isVisible());

    // Scrolled to the end, the last column is whole on screen and the headers stay in place.
    const QRect headerColumn = table->cellRect(3, 0);
    const QRect headerRow = table->cellRect(0, 3);
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    EXPECT_GT(across->maximum(), 0);
    EXPECT_EQ(table->visibleCellRect(1, 5).height(), 50 - down->value())
        << "row 1 has scrolled partly under the header row";
    EXPECT_EQ(table->visibleCellRect(7, 5), table->cellRect(7, 5));
    EXPECT_EQ(table->cellRect(3, 0), headerColumn.translated(0, -down->value()));
    EXPECT_EQ(table->cellRect(0, 3), headerRow.translated(-across->value(), 0));
    EXPECT_EQ(table->visibleCellRect(0, 0), table->cellRect(0, 0));
    EXPECT_LT(table->cellRect(7, 1).left(), table->cellRect(7, 0).right())
        << "column 1 has scrolled under the header column";
    EXPECT_EQ(table->visibleCellRect(7, 1).left(), table->cellRect(7, 0).right() + 1);

    // The arrow keys bring the current cell into view.
    table->setFocus();
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(table, Qt::Key_Up);
        QTest::keyClick(table, Qt::Key_Left);
    }
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(table->currentColumn(), 1);
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(table->visibleCellRect(1, 1), table->cellRect(1, 1));

    // The wheel scrolls the rows.
    QWheelEvent wheel(QPointF(100, 100), table->mapToGlobal(QPointF(100, 100)), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table, &wheel);
    EXPECT_GT(down->value(), 0);

    // Back to the standard width: no bar, nothing scrolled, every pixel as before.
    drag(columnLine(2), QPoint(-5, 0));
    EXPECT_EQ(table->columnWidth(2), 60);
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
    table->clearFocus();
    QApplication::processEvents();
    EXPECT_TRUE(table->grab().toImage() == standard);

    // A taller row alone brings only the bar for the rows when the columns keep their room.
    drag(columnLine(2), QPoint(-30, 0));
    drag(rowLine(3), QPoint(0, 60));
    EXPECT_TRUE(down->isVisible());
    EXPECT_FALSE(across->isVisible());
    EXPECT_EQ(down->maximum(), 50 + 7 * 50 + 60 - table->contentsRect().height());

    // A cell being edited that scrolls out of view takes what was typed.
    const QPoint cell = table->cellRect(1, 1).center();
    QTest::mouseClick(table, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table, Qt::LeftButton, {}, cell);
    ASSERT_TRUE(table->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    down->setValue(down->maximum());
    EXPECT_TRUE(table->visibleCellRect(1, 1).isEmpty());
    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(getCellText(1, 1), "typed");
}

// A header dragged wider than the whole control scrolls with the body, so that its own grid line,
// and every cell, can still be reached.
TEST_F(ShellWindows, AHeaderWiderThanTheGridScrollsWithTheBody) {
    ScheduleGrid* table = grid();
    const QRect corner = table->cellRect(0, 0);
    QTest::mousePress(table, Qt::LeftButton, {}, QPoint(corner.right(), corner.center().y()));
    QTest::mouseMove(table, QPoint(corner.right() + 400, corner.center().y()));
    QTest::mouseRelease(table, Qt::LeftButton, {},
                        QPoint(corner.right() + 400, corner.center().y()));
    ASSERT_EQ(table->columnWidth(0), 460);
    QScrollBar* across = table->horizontalScrollBar();
    ASSERT_TRUE(across->isVisible());
    across->setValue(across->maximum());
    EXPECT_EQ(table->visibleCellRect(4, 5), table->cellRect(4, 5));
    const QPoint line(table->cellRect(2, 0).right(), table->cellRect(2, 0).center().y());
    ASSERT_TRUE(table->visibleCellRect(2, 0).contains(line));
    QTest::mousePress(table, Qt::LeftButton, {}, line);
    QTest::mouseMove(table, line - QPoint(400, 0));
    QTest::mouseRelease(table, Qt::LeftButton, {}, line - QPoint(400, 0));
    EXPECT_EQ(table->columnWidth(0), 60);
    EXPECT_FALSE(across->isVisible());
}

// Without a hook (window_test.cpp has the hooks), a message is a box of no window's, which holds
// the whole program until it is answered.
TEST_F(ShellWindows, MessagesWithoutAHookShowAParentlessModalBox) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parent(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
        EXPECT_EQ(box->text(), QStringLiteral("出错了"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        answered = true;
        box->button(QMessageBox::Ok)->click();
    });
    showMessage("出错了", "提示", MessageIcon::Warning);
    EXPECT_TRUE(answered);
}

TEST_F(ShellWindows, QuestionsWithoutAHookShowAParentlessModalYesNoBox) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "是" : "否");
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->parent(), nullptr);
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
            EXPECT_EQ(box->text(), QStringLiteral("要替换它吗？"));
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // Return alone replaces nothing.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            answered = true;
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(askYesNo("要替换它吗？", "提示"), yes);
        EXPECT_TRUE(answered);
    }
}

TEST_F(ShellWindows, EventPumpRunsPendingWindowEvents) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    pumpEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tavolin
