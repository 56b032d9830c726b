// The Qt front-end's two windows with real widgets on the offscreen platform, controls found by
// objectName: their layout, painting and the widgets' own behaviour.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/qt/combo_box.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/schedule_grid.h"
#include "shell/qt/windows.h"
#include "shell/test_hooks.h"

namespace tavolin {
namespace {

// The three list roles, in the order the per-list tests walk them; each role names one combo box
// that these tests check the same way.
constexpr ListRole allLists[] = {ListRole::TermList, ListRole::ClassList,
                                 ListRole::DialogClassList};

// Builds the label used in SCOPED_TRACE. DialogClassList breaks out of the switch and reaches the
// final return, so that role, and any value outside the three cases, reads "dialog class list".
const char* listName(ListRole list) {
    switch (list) {
        case ListRole::TermList:
            return "term list";
        case ListRole::ClassList:
            return "class list";
        case ListRole::DialogClassList:
            break;
    }
    return "dialog class list";
}

// Counts a list's chosen-item events, with the choice each one found.
class ChosenSpy {
public:
    // Records the list's chosen-item events, each with the choice found. The handler reads
    // chosenIndex(list) at the moment the event fires, so each entry is the index the program's
    // own handlers would read then, not the index at the end of the test.
    explicit ChosenSpy(ListRole list) : event_(eventOf(list)) {
        bindHandler(event_, [this, list] { choices_.push_back(chosenIndex(list)); });
    }
    // Binds nullptr to the same event, so no handler holding this spy's `this` stays bound after
    // the spy goes out of scope. The per-list loops create one spy per pass, so this matters
    // between passes.
    ~ChosenSpy() { bindHandler(event_, nullptr); }
    // Copying is deleted because a copy's destructor would clear the binding while the lambda
    // still points at the original's vector.
    ChosenSpy(const ChosenSpy&) = delete;
    ChosenSpy& operator=(const ChosenSpy&) = delete;

    // Events seen since construction or the last clear(); a test asserts this before calling
    // choiceAt so the index is in range.
    int count() const { return static_cast<int>(choices_.size()); }
    // Uses vector::at, so asking for an event that never came throws std::out_of_range and the
    // test fails, instead of reading past the end.
    int choiceAt(int event) const { return choices_.at(event); }
    // Drops the recorded choices but leaves the handler bound; the typing test calls it after each
    // case so every case starts its count from zero.
    void clear() { choices_.clear(); }

private:
    // Same switch shape as listName: DialogClassList, and any value outside the cases, falls
    // through to DialogClassChosen.
    static ControlEvent eventOf(ListRole list) {
        switch (list) {
            case ListRole::TermList:
                return ControlEvent::TermChosen;
            case ListRole::ClassList:
                return ControlEvent::ClassChosen;
            case ListRole::DialogClassList:
                break;
        }
        return ControlEvent::DialogClassChosen;
    }

    // Kept so the destructor unbinds exactly the event the constructor bound.
    ControlEvent event_;
    std::vector<int> choices_;
};

// ASCII through the keyboard, everything else as an input method commits it.
void typeInto(QWidget* field, const char* utf8) {
    // Walks the string as UTF-16 units. Units below 0x80 go through keyClick as real key presses;
    // the rest cannot be typed as keys here, so each is delivered as a QInputMethodEvent commit,
    // the way an input method hands over a finished character. The typing test relies on both
    // paths reaching the same line edit.
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

// SetUp builds both windows, shows only the main one and waits until it is exposed, so geometry,
// grabs, clicks and focus act on real widgets. TearDown clears both hooks and destroys the
// windows, so every test starts from a fresh pair with no hook left behind.
class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override {
        createWindows();
        showMainWindow();
        // ASSERT inside SetUp ends the test at once if the offscreen platform never exposes the
        // window; every later grab and click needs an exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow().window));
    }

    void TearDown() override {
        // Hooks are cleared before the windows are destroyed, so a hook one test installed, and
        // the locals it captured, never reach the next test.
        setMessageHook(nullptr);
        setQuestionHook(nullptr);
        destroyWindowsForTest();
    }

    // findChild searches all descendants of the window by objectName and type; a name that is
    // missing, or a control of another type, gives nullptr, which the layout test asserts against.
    template <typename T>
    static T* inMain(const char* name) {
        return mainWindow().window->findChild<T*>(QString::fromUtf8(name));
    }
    template <typename T>
    static T* inDialog(const char* name) {
        return addMemberDialog().dialog->findChild<T*>(QString::fromUtf8(name));
    }
    // The schedule grid, found by its objectName in the main window.
    static ScheduleGrid* grid() { return inMain<ScheduleGrid>("高级表格1"); }

    // Snapshot of all 48 cells, 8 rows by 6 columns in row-major order, read through getCellText;
    // comparing two snapshots whole catches a change to any cell, header cells included.
    static std::vector<Text> allCells() {
        std::vector<Text> cells;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 6; ++column) {
                cells.push_back(getCellText(row, column));
            }
        }
        return cells;
    }

    // Opens the add-member dialog the way a user does, through the main window's button, then
    // waits for it to be exposed. An ASSERT here only returns from this helper, so the calling
    // test carries on after a failure.
    static void showDialogByClick() {
        QTest::mouseClick(inMain<QPushButton>("按钮2"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(addMemberDialog().dialog));
    }
};

// The headers as the system writes them, checked against their GBK bytes.
TEST_F(ShellWindows, StartsWithTheHeadersAndEverythingElseEmpty) {
    // The six header texts of row 0 as bytes, compared with what getCellText returns for columns 0
    // to 5.
    const std::vector<Text> header = {
        "\xcf\xee\xc4\xbf",  // 项目
        "\xb5\xda"
        "1\xa1\xa2"
        "2\xbd\xda",  // 第1、2节
        "\xb5\xda"
        "3\xa1\xa2"
        "4\xbd\xda",  // 第3、4节
        "\xb5\xda"
        "5\xa1\xa2"
        "6\xbd\xda",  // 第5、6节
        "\xb5\xda"
        "7\xa1\xa2"
        "8\xbd\xda",            // 第7、8节
        "\xcd\xed   \xc9\xcf",  // 晚   上
    };
    // Texts for column 0 of rows 1 to 7; weekdays[row - 1] lines row 1 up with the first entry.
    const std::vector<Text> weekdays = {
        "\xd2\xbb", "\xb6\xfe", "\xc8\xfd", "\xcb\xc4",  // 一 二 三 四
        "\xce\xe5", "\xc1\xf9", "\xc8\xd5",              // 五 六 日
    };
    for (int column = 0; column < 6; ++column) {
        // Row 0 holds the headers across all six columns, the corner cell included.
        EXPECT_EQ(getCellText(0, column), header[column]) << "column " << column;
    }
    // Rows 1 to 7 carry their label in column 0 and nothing in body columns 1 to 5.
    for (int row = 1; row < 8; ++row) {
        EXPECT_EQ(getCellText(row, 0), weekdays[row - 1]) << "row " << row;
        for (int column = 1; column < 6; ++column) {
            EXPECT_EQ(getCellText(row, column), "") << row << "," << column;
        }
    }
    // cellDisplayText is the decoded string the grid draws; the three spaces inside the last
    // header survive decoding.
    EXPECT_EQ(grid()->cellDisplayText(0, 5), QStringLiteral("晚   上"));

    // Every list starts empty, with chosenIndex at -1 and nothing shown in its editable field.
    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        const QComboBox* box = listControl(list);
        EXPECT_EQ(box->count(), 0);
        EXPECT_EQ(itemCount(list), 0);
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_TRUE(box->currentText().isEmpty());
    }
    EXPECT_EQ(memberNameText(), "");
    EXPECT_FALSE(addMemberDialog().dialog->isVisible());
    // The dialog has no parent, so it is a top-level window of its own and not a child of the main
    // window.
    EXPECT_EQ(addMemberDialog().dialog->parent(), nullptr);
    EXPECT_EQ(mainWindow().window->windowTitle(), QStringLiteral("Tavolin"));
    EXPECT_TRUE(addMemberDialog().dialog->windowTitle().isEmpty());
}

TEST_F(ShellWindows, ControlsSitWhereTheLayoutPutsThem) {
    // inDialog picks which window is searched; kind goes to inherits(), which needs the namespaced
    // class name for the grid; geometry is in the parent's coordinates.
    struct Row {
        bool inDialog;
        const char* name;
        const char* kind;
        QRect geometry;
        QString text;
    };
    const Row rows[] = {
        {false, "透明标签1", "QLabel", {16, 8, 56, 24}, QStringLiteral("学期列表")},
        {false, "组合框1", "QComboBox", {72, 8, 168, 20}, {}},
        {false, "按钮4", "QPushButton", {256, 16, 97, 40}, QStringLiteral("加载学期")},
        {false, "透明标签2", "QLabel", {16, 37, 56, 24}, QStringLiteral("班级列表")},
        {false, "组合框2", "QComboBox", {72, 41, 168, 20}, {}},
        {false, "高级表格1", "tavolin::ScheduleGrid", {8, 72, 368, 408}, {}},
        {false, "按钮3", "QPushButton", {11, 482, 60, 30}, QStringLiteral("保存")},
        {false, "按钮2", "QPushButton", {300, 482, 60, 30}, QStringLiteral("添加数据")},
        {false, "按钮5", "QPushButton", {80, 482, 60, 30}, QStringLiteral("成员名单")},
        {false, "透明标签3", "QLabel", {0, 485, 380, 24}, {}},
        {true, "透明标签1", "QLabel", {8, 8, 56, 24}, QStringLiteral("姓名")},
        {true, "编辑框1", "QLineEdit", {64, 8, 160, 24}, {}},
        {true, "透明标签2", "QLabel", {8, 37, 56, 24}, QStringLiteral("班级列表")},
        {true, "组合框1", "QComboBox", {64, 40, 168, 20}, {}},
        {true, "按钮1", "QPushButton", {72, 72, 104, 24}, QStringLiteral("填入")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.inDialog ? "dialog " : "main ") + row.name);
        QWidget* control = row.inDialog ? inDialog<QWidget>(row.name) : inMain<QWidget>(row.name);
        // ASSERT_NE ends the whole test at the first missing control, since the checks below would
        // dereference nullptr.
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->inherits(row.kind));
        EXPECT_EQ(control->geometry(), row.geometry);
        // Labels never fill their background. Alignment is only checked for labels with text in
        // the table, because the credit label has its own centred alignment, checked below.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_FALSE(label->autoFillBackground());
            if (!row.text.isEmpty()) {
                EXPECT_EQ(label->text(), row.text);
                EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), row.text);
        }
        // Every combo box is editable but uses NoInsert, so text typed into it never becomes a new
        // item.
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            EXPECT_TRUE(box->isEditable());
            EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
        }
    }

    // The credit line keeps its rectangle; its one line of text is centred between "成员名单"
    // and "添加数据", cut short rather than run under them.
    QLabel* credit = inMain<QLabel>("透明标签3");
    // The contents rectangle starts at x 140, where the button at 80 and 60 wide ends, and is 160
    // wide, so it ends at 299, just before the button at 300. The pixel scan below then checks
    // that the drawn text stays within those bounds.
    EXPECT_EQ(credit->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_FALSE(credit->text().isEmpty());
    EXPECT_FALSE(credit->text().contains(u'\n'));
    EXPECT_EQ(credit->contentsRect(), QRect(140, 0, 160, 24));
    const QImage image = credit->grab().toImage();
    // left starts at the image width and right at -1, so if no pixel counts as text, right stays
    // below left and the ASSERT reports it.
    int left = image.width();
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // A pixel with grey value below 96 counts as text ink; lighter pixels from
            // antialiasing or the background are ignored.
            if (qGray(image.pixel(x, y)) < 96) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, left) << "no text drawn";
    EXPECT_GE(left, 140);
    EXPECT_LT(right, 300);
    // The middle of the inked span must lie within 3 pixels of 220, the centre of 140 to 300,
    // which allows for uneven glyph edges.
    EXPECT_LE(std::abs((left + right) / 2 - 220), 3);
}

TEST_F(ShellWindows, WindowsHaveTheirFixedOuterSizeAndAreCentred) {
    // The dialog is opened first, so its frame geometry is the one the system gives a shown
    // window.
    showDialogByClick();
    struct Row {
        const char* name;
        QWidget* window;
        QSize outer;
    };
    // Outer sizes include the window frame, which is why frameGeometry and not geometry is
    // compared.
    const Row rows[] = {{"main window", mainWindow().window, {380, 548}},
                        {"add-member dialog", addMemberDialog().dialog, {245, 134}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.window->frameGeometry().size(), row.outer);
        // Equal minimum and maximum sizes are what make a window fixed-size; the missing maximize
        // hint matches that.
        EXPECT_EQ(row.window->minimumSize(), row.window->maximumSize());
        const Qt::WindowFlags flags = row.window->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        const QRect screen = row.window->screen()->availableGeometry();
        // A tolerance of 1 pixel allows for the rounding when the space left around the window is
        // an odd number of pixels.
        EXPECT_LE(std::abs(row.window->frameGeometry().center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(row.window->frameGeometry().center().y() - screen.center().y()), 1);
    }
}

// "成员名单" opens the roster window: parentless, fixed, centred, its controls where the layout
// puts them on the two panes and the progress strip; a close hides it.
TEST_F(ShellWindows, TheRosterWindowOpensWithItsLayoutAndHidesOnClose) {
    // The roster window is created on first use, so before the button is clicked there is nothing
    // to find.
    EXPECT_EQ(rosterWindow().window, nullptr);
    QTest::mouseClick(inMain<QPushButton>("按钮5"), Qt::LeftButton);
    QWidget* window = rosterWindow().window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("成员名单"));
    // 600 by 460 is the outer size, frame included, like the two windows above.
    EXPECT_EQ(window->frameGeometry().size(), QSize(600, 460));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 1);

    // onBatchPane says which of the two panes a control belongs to; controls on the other pane
    // must be hidden but keep their geometry.
    struct Row {
        bool onBatchPane;
        const char* name;
        const char* kind;
        QRect geometry;
        QString text;
    };
    const Row rows[] = {
        {false, "成员表", "QTableView", {8, 8, 568, 300}, {}},
        {false, "删除", "QPushButton", {8, 316, 64, 28}, QStringLiteral("删除")},
        {false, "重试", "QPushButton", {80, 316, 64, 28}, QStringLiteral("重试")},
        {false, "全部重新填入", "QPushButton", {152, 316, 100, 28}, QStringLiteral("全部重新填入")},
        {false, "重建表格", "QPushButton", {260, 316, 80, 28}, QStringLiteral("重建表格")},
        {false, "批量添加", "QPushButton", {496, 316, 80, 28}, QStringLiteral("批量添加…")},
        {false, "名单状态", "QLabel", {8, 350, 568, 22}, {}},
        {true, "名单文本", "QPlainTextEdit", {8, 30, 200, 244}, {}},
        {true, "粘贴", "QPushButton", {8, 280, 56, 28}, QStringLiteral("粘贴")},
        {true, "打开文件", "QPushButton", {68, 280, 72, 28}, QStringLiteral("打开文件…")},
        {true, "读取名单", "QPushButton", {144, 280, 64, 28}, QStringLiteral("读取名单")},
        {true, "预览表", "QTableView", {216, 30, 360, 188}, {}},
        {true, "改姓名", "QLineEdit", {244, 224, 72, 24}, {}},
        {true, "改班级", "QComboBox", {348, 224, 160, 24}, {}},
        {true, "修改", "QPushButton", {512, 224, 64, 24}, QStringLiteral("修改")},
        {true, "移除此行", "QPushButton", {216, 252, 72, 28}, QStringLiteral("移除此行")},
        {true, "保留重复", "QPushButton", {292, 252, 80, 28}, QStringLiteral("保留重复")},
        {true,
         "移除有问题的行",
         "QPushButton",
         {376, 252, 104, 28},
         QStringLiteral("移除有问题的行")},
        {true, "名单检查", "QLabel", {8, 314, 568, 22}, {}},
        {true, "开始", "QPushButton", {416, 342, 72, 28}, QStringLiteral("开始")},
        {true, "返回名单", "QPushButton", {496, 342, 80, 28}, QStringLiteral("返回名单")},
    };
    for (const bool batchPane : {false, true}) {
        // The pane is switched through the model and not by a click, and the same table is checked
        // for both panes. So every control must keep its rectangle while it is hidden, and show
        // only on its own pane.
        rosterWindowModel().setPane(batchPane ? RosterPane::Batch : RosterPane::Members);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            auto* control = window->findChild<QWidget*>(QString::fromUtf8(row.name));
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->inherits(row.kind));
            EXPECT_EQ(control->geometry(), row.geometry);
            // Visible exactly when the pane shown matches the control's pane.
            EXPECT_EQ(control->isVisible(), row.onBatchPane == batchPane);
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                EXPECT_EQ(button->text(), row.text);
            }
        }
        // The progress strip under both panes; its bar shows from the first batch on.
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("取消"));
        // The cancel button sits in the strip under both panes: it is visible on either pane, and
        // disabled here because no batch has been started.
        EXPECT_EQ(cancel->geometry(), QRect(496, 382, 80, 28));
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_FALSE(cancel->isEnabled());
        EXPECT_EQ(window->findChild<QProgressBar*>(QStringLiteral("进度条"))->geometry(),
                  QRect(8, 386, 380, 20));
        // The progress bar keeps its place in the strip but is hidden, since no batch has run.
        EXPECT_FALSE(window->findChild<QProgressBar*>(QStringLiteral("进度条"))->isVisible());
    }
    // The member table's five column headings, read from its model in order.
    const QStringList memberHeadings = {u"姓名"_qs, u"班级"_qs, u"学期"_qs, u"状态"_qs,
                                        u"空闲时段"_qs};
    const QAbstractItemModel* members = rosterWindow().memberTable->model();
    for (int column = 0; column < memberHeadings.size(); ++column)
        EXPECT_EQ(members->headerData(column, Qt::Horizontal).toString(), memberHeadings[column]);

    // Its close box and Escape hide it; it is never destroyed.
    QPointer<QWidget> kept(window);
    // Closing through the window handle acts like the close box. The QPointer kept above would
    // turn null if the widget were deleted, so the final check shows that closing only hid it.
    window->windowHandle()->close();
    EXPECT_FALSE(window->isVisible());
    // Clicking the same button again shows the same widget; the window pointer taken before is
    // still the one waited on.
    QTest::mouseClick(inMain<QPushButton>("按钮5"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(kept.isNull());
}

TEST_F(ShellWindows, GridDrawsItsTableSettings) {
    ScheduleGrid* table = grid();
    // Every cell is 60 by 50, so the cells total 360 by 400 inside a 368 by 408 control. With a
    // 2-pixel frame on each side, that leaves 4 spare pixels each way, the room the scroll-bar
    // test uses up.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            const QRect cell = table->cellRect(row, column);
            EXPECT_EQ(cell.size(), QSize(60, 50)) << row << "," << column;
            // Every cell fits in the control: nothing to scroll to.
            EXPECT_TRUE(table->contentsRect().contains(cell)) << row << "," << column;
        }
    }
    // A sunken frame of at least 2 pixels is part of what the control draws around its cells.
    EXPECT_EQ(table->frameShadow(), QFrame::Sunken);
    EXPECT_GE(table->frameWidth(), 2);

    const QImage image = table->grab().toImage();
    // Masks off the alpha byte so colours compare as plain 0xRRGGBB values.
    const auto colourAt = [&](QPoint at) { return QColor(image.pixel(at)).rgb() & 0xffffff; };
    // Points of each cell away from its text: the bottom-right corner inside the grid lines.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const QRect cell = table->cellRect(row, column);
            // Each cell's bottom-right corner stepped 4 pixels in lies inside the cell, clear of
            // its text and of the grid lines, so it shows only the fill colour.
            const QPoint inside = cell.bottomRight() - QPoint(4, 4);
            const bool header = row == 0 || column == 0;
            // The header row and header column are filled dark grey, and every body cell is white.
            EXPECT_EQ(colourAt(inside), header ? 0x606060u : 0xffffffu);
            // A cell's rectangle includes its right and bottom edges, and those pixels are the
            // black grid lines; the two probes hit them at the middle of each edge.
            EXPECT_EQ(colourAt(QPoint(cell.right(), cell.center().y())), 0x000000u);
            EXPECT_EQ(colourAt(QPoint(cell.center().x(), cell.bottom())), 0x000000u);
        }
    }
    // The control's area beyond the last row and column is white.
    const QRect last = table->cellRect(7, 5);
    // Two pixels past the last cell's corner lands in the spare 4 pixels inside the frame, which
    // are white.
    EXPECT_EQ(colourAt(last.bottomRight() + QPoint(2, 2)), 0xffffffu);
    // Header text is drawn in the window-text colour on the dark cells.
    const QColor windowText = table->palette().color(QPalette::WindowText);
    bool textSeen = false;
    const QRect corner = table->cellRect(0, 0);
    // Scans the middle pixel row of the corner cell for an exact match with the palette's
    // window-text colour, so the header text must cover at least one pixel fully in that colour on
    // the dark fill.
    for (int x = corner.left(); x < corner.right(); ++x) {
        textSeen =
            textSeen || colourAt(QPoint(x, corner.center().y())) == (windowText.rgb() & 0xffffff);
    }
    EXPECT_TRUE(textSeen);
}

TEST_F(ShellWindows, SetCellTextOutsideTheGridChangesNothing) {
    // One body cell holds text, so the snapshot includes a body cell that is not empty besides the
    // headers.
    setCellText(3, 3, "x");
    const std::vector<Text> before = allCells();
    // One past each end, -1 on each axis, both axes past at once, indexes far beyond the grid, and
    // a header column with a negative row. None may change any of the 48 cells.
    const struct {
        const char* name;
        int row;
        int column;
    } outside[] = {{"row 8", 8, 1},
                   {"column 6", 1, 6},
                   {"row -1", -1, 1},
                   {"column -1", 1, -1},
                   {"both past", 8, 6},
                   {"far away", 1 << 30, -(1 << 30)},
                   {"header row -1, col 0", -1, 0}};
    for (const auto& cell : outside) {
        SCOPED_TRACE(cell.name);
        setCellText(cell.row, cell.column, "changed");
        // The whole grid is compared after each write, so a stray write to any cell is caught, and
        // not only a write to its neighbour.
        EXPECT_EQ(allCells(), before);
    }
}

TEST_F(ShellWindows, LongTextIsCutOffAtTheCellEdgeAndStoredWhole) {
    const Text longText = utf8ToText("计算机科学与技术2017级1班-张三-李四-王五-赵六");
    // The full text is stored even though far less fits in a 60-pixel cell; getCellText returns
    // every byte.
    setCellText(2, 2, longText);
    EXPECT_EQ(getCellText(2, 2), longText);
    ScheduleGrid* table = grid();
    // Lets the pending repaint run, so the grab shows the new text.
    QApplication::processEvents();
    const QImage image = table->grab().toImage();
    const QRect cell = table->cellRect(2, 2);
    const QRect next = table->cellRect(2, 3);
    int inkInCell = 0;
    int inkNearTheEdge = 0;
    // The loops stop before the cell's right and bottom edges, which are the black grid lines, so
    // only glyph pixels count as ink.
    for (int y = cell.top(); y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            // Lightness below 160 counts as ink from the text.
            const bool ink = QColor(image.pixel(x, y)).lightness() < 160;
            inkInCell += ink ? 1 : 0;
            // Ink within the last 4 pixels before the grid line shows the text is clipped at the
            // edge rather than shortened or elided to fit.
            inkNearTheEdge += ink && x >= cell.right() - 4 ? 1 : 0;
        }
        // The next cell's interior must stay pure white on every scanned pixel row; the ASSERT
        // stops at the first pixel the text spills into.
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

    // A click makes the cell current and a double-click opens its inline QLineEdit, which takes
    // focus; Return commits and closes it. An ASSERT here returns only from the lambda, not from
    // the test.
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
    // Committing an editor whose text was left as it was keeps the original bytes, including the
    // one that cannot be decoded.
    EXPECT_EQ(getCellText(1, 1), undecodable);

    // A character outside GBK typed (here pasted) after the existing text survives.
    editCell(1, 2, [](QLineEdit* editor) {
        // end(false) moves the cursor to the end without selecting, so what follows is appended
        // rather than replacing the cell's text.
        editor->end(false);
        QTest::keyClicks(editor, "-Li");
        editor->insert(QStringLiteral("-李四😀"));
    });
    EXPECT_EQ(getCellText(1, 2), utf8ToText("张三-Li-李四😀"));
    EXPECT_EQ(table->cellDisplayText(1, 2), QStringLiteral("张三-Li-李四😀"));

    // Escape leaves the cell as it was.
    editCell(1, 2, [](QLineEdit* editor) {
        // Escape inside the editor closes it without writing "gone"; Return is still clicked
        // afterwards, with the editor already closed.
        QTest::keyClicks(editor, "gone");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    EXPECT_EQ(getCellText(1, 2), utf8ToText("张三-Li-李四😀"));

    // Typing over the current cell replaces its text, as in a spreadsheet; the arrow keys move.
    table->setFocus();
    // After the last edit, the current cell is (1, 2), so one press of Down makes it (2, 2).
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(table->currentColumn(), 2);
    // A printable key on the grid opens the editor with that key as its first character, so the
    // cell's old text is replaced; the focus widget is then that editor.
    QTest::keyClicks(table, "W");
    ASSERT_TRUE(table->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), "u");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // "W" from the key that opened the editor, then "u" typed into it.
    EXPECT_EQ(getCellText(2, 2), "Wu");

    // Header cells are not edited by the user.
    QTest::mouseDClick(table, Qt::LeftButton, {}, table->cellRect(0, 1).center());
    // A double-click on the header row, and then on the header column, leaves the grid out of
    // editing mode.
    EXPECT_FALSE(table->isEditing());
    QTest::mouseDClick(table, Qt::LeftButton, {}, table->cellRect(3, 0).center());
    EXPECT_FALSE(table->isEditing());
}

TEST_F(ShellWindows, RowsAndColumnsResizeByDraggingTheirGridLines) {
    ScheduleGrid* table = grid();
    setCellText(2, 2, "kept");
    // A drag starts on a grid line and moves it by `by`; row and column say which sizes to read
    // afterwards.
    struct Drag {
        const char* name;
        QPoint from;
        QPoint by;
        int row;
        int column;
        int expectedHeight;
        int expectedWidth;
    };
    // Both rectangles are taken before any drag. Each drag moves a different line, so the old
    // points stay on the intended line, though the body column has widened from 60 to 80 and the
    // header column has narrowed to 35.
    const QRect body = table->cellRect(2, 2);
    const QRect header = table->cellRect(0, 0);
    // Traced: column 2 from 60 plus 20 is 80; row 2 from 50 minus 30 is 20; column 0 from 60 minus
    // 25 is 35; row 0 dragged up 200 stops at 4 rather than reaching zero or going negative.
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
        // The mouse moves in two steps, so the drag sees movement between press and release as a
        // real one would.
        QTest::mouseMove(table, drag.from + drag.by / 2);
        QTest::mouseMove(table, drag.from + drag.by);
        QTest::mouseRelease(table, Qt::LeftButton, {}, drag.from + drag.by);
        EXPECT_EQ(table->rowHeight(drag.row), drag.expectedHeight);
        EXPECT_EQ(table->columnWidth(drag.column), drag.expectedWidth);
    }
    // Column 1 and row 1, which no drag touched, keep their standard 60 and 50.
    EXPECT_EQ(table->columnWidth(1), 60);
    EXPECT_EQ(table->rowHeight(1), 50);
    EXPECT_EQ(getCellText(2, 2), "kept");
    // A press on a grid line starts a resize, not an edit.
    EXPECT_FALSE(table->isEditing());
}

// A line dragged far enough that cells leave the control brings scroll bars, and only then; the
// body scrolls under the headers, every cell can be brought into view, and dragging back leaves
// the grid exactly as it was.
TEST_F(ShellWindows, ScrollBarsAppearOnlyWhenTheCellsNoLongerFit) {
    ScheduleGrid* table = grid();
    QScrollBar* across = table->horizontalScrollBar();
    QScrollBar* down = table->verticalScrollBar();
    // Text in the last column and the last row, so the reference image has text at both far edges.
    setCellText(1, 5, "last column");
    setCellText(7, 1, "last row");
    QApplication::processEvents();
    const QImage standard = table->grab().toImage();
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());

    // One move between press and release is enough for these drags.
    const auto drag = [&](QPoint from, QPoint by) {
        QTest::mousePress(table, Qt::LeftButton, {}, from);
        QTest::mouseMove(table, from + by);
        QTest::mouseRelease(table, Qt::LeftButton, {}, from + by);
    };
    // A point on the right grid line of a column, taken in row 1; rowLine takes the bottom line of
    // a row in column 1. Both are read afresh on each call, so they follow earlier resizes.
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
    // 360 plus 4 makes 364, exactly the room inside the frame, so no bar appears yet.
    EXPECT_EQ(table->columnWidth(2), 64);
    EXPECT_FALSE(across->isVisible());
    drag(columnLine(2), QPoint(1, 0));
    EXPECT_EQ(table->columnWidth(2), 65);
    // At 65 the columns need 365 pixels, one more than there is, and the horizontal bar appears.
    // The bar then takes height from the view, so 400 pixels of rows no longer fit and the
    // vertical bar appears too.
    EXPECT_TRUE(across->isVisible());
    // The bar along the bottom takes the last row's room, so the rows need one too.
    EXPECT_TRUE(down->isVisible());

    // Scrolled to the end, the last column is whole on screen and the headers stay in place.
    const QRect headerColumn = table->cellRect(3, 0);
    // Both header rectangles are taken before scrolling, to show later that each moved along one
    // axis only.
    const QRect headerRow = table->cellRect(0, 3);
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    EXPECT_GT(across->maximum(), 0);
    // The header row stays in place while the rows scroll, so row 1 shows only the part not
    // scrolled under it: 50 less the scroll value.
    EXPECT_EQ(table->visibleCellRect(1, 5).height(), 50 - down->value())
        << "row 1 has scrolled partly under the header row";
    // At the maximum of both bars, the last cell is whole and unclipped.
    EXPECT_EQ(table->visibleCellRect(7, 5), table->cellRect(7, 5));
    // The header column moves only vertically and the header row only horizontally, each by its
    // bar's value.
    EXPECT_EQ(table->cellRect(3, 0), headerColumn.translated(0, -down->value()));
    EXPECT_EQ(table->cellRect(0, 3), headerRow.translated(-across->value(), 0));
    EXPECT_EQ(table->visibleCellRect(0, 0), table->cellRect(0, 0));
    // Column 1 now starts left of the header column's right edge, so it has slid partly under it;
    // its visible part starts one pixel past that edge.
    EXPECT_LT(table->cellRect(7, 1).left(), table->cellRect(7, 0).right())
        << "column 1 has scrolled under the header column";
    EXPECT_EQ(table->visibleCellRect(7, 1).left(), table->cellRect(7, 0).right() + 1);

    // The arrow keys bring the current cell into view.
    table->setFocus();
    // Six presses each way are enough to reach row 1 and column 1 from any body cell. The expected
    // (1, 1) shows the arrows stop before the header row and column, and both bars scroll back to
    // 0 to bring that cell into view.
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
    // One notch, angle delta -120, sent straight to the grid, moves the rows down from 0.
    QApplication::sendEvent(table, &wheel);
    EXPECT_GT(down->value(), 0);

    // Back to the standard width: no bar, nothing scrolled, every pixel as before.
    drag(columnLine(2), QPoint(-5, 0));
    // 65 minus 5 is back to 60. Both bars go away because 360 by 400 fits again.
    EXPECT_EQ(table->columnWidth(2), 60);
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
    table->clearFocus();
    QApplication::processEvents();
    // Focus is cleared and pending paints run before the grab, so the compare is pixel-exact
    // against the reference image taken before any drag.
    EXPECT_TRUE(table->grab().toImage() == standard);

    // A taller row alone brings only the bar for the rows when the columns keep their room.
    drag(columnLine(2), QPoint(-30, 0));
    // Column 2 is first narrowed to 30, which leaves plenty of width, then row 3 is made 60
    // taller, at 110. Only the vertical bar is needed, and its maximum is the 460 pixels of rows
    // (50 header, 7 rows of 50, plus 60) less the control's content height.
    drag(rowLine(3), QPoint(0, 60));
    EXPECT_TRUE(down->isVisible());
    EXPECT_FALSE(across->isVisible());
    EXPECT_EQ(down->maximum(), 50 + 7 * 50 + 60 - table->contentsRect().height());

    // A cell being edited that scrolls out of view takes what was typed.
    const QPoint cell = table->cellRect(1, 1).center();
    // The cell is clicked and then double-clicked to open its editor. The vertical bar is then
    // moved to its maximum, which scrolls row 1 fully under the header, and the text typed so far
    // is committed, not lost.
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
    // At the bar's end, the last column is whole on screen, so the header column must have
    // scrolled along rather than covering the body.
    across->setValue(across->maximum());
    EXPECT_EQ(table->visibleCellRect(4, 5), table->cellRect(4, 5));
    // The header column's right line, taken on row 2, is back in view after scrolling, so it can
    // be grabbed and dragged back.
    const QPoint line(table->cellRect(2, 0).right(), table->cellRect(2, 0).center().y());
    ASSERT_TRUE(table->visibleCellRect(2, 0).contains(line));
    QTest::mousePress(table, Qt::LeftButton, {}, line);
    QTest::mouseMove(table, line - QPoint(400, 0));
    QTest::mouseRelease(table, Qt::LeftButton, {}, line - QPoint(400, 0));
    // 460 minus 400 is 60 again, and the horizontal bar goes away.
    EXPECT_EQ(table->columnWidth(0), 60);
    EXPECT_FALSE(across->isVisible());
}

TEST_F(ShellWindows, DialogHidesOnCloseAndComesBackAsItWas) {
    // Three ways to close the dialog: the close box through the window handle, Escape in the name
    // box, and the program's own hide call. Each must leave the same state behind.
    const std::vector<std::pair<const char*, std::function<void()>>> closers = {
        {"close box", [] { addMemberDialog().dialog->windowHandle()->close(); }},
        {"Escape", [] { QTest::keyClick(addMemberDialog().memberNameBox, Qt::Key_Escape); }},
        {"hideAddMemberDialog", [] { hideAddMemberDialog(); }},
    };
    const ListRole classes = ListRole::DialogClassList;
    // Three classes, with item 1 chosen, so a reopened dialog can be checked for the same list and
    // choice.
    for (const char* name : {"1\xb0\xe0", "2\xb0\xe0", "3\xb0\xe0"}) {  // 1班 2班 3班
        addItem(classes, name);
    }
    chooseItem(classes, 1);
    // A guarded pointer that turns null if the dialog is deleted, which proves that none of the
    // closers destroys it.
    const QPointer<QWidget> dialog = addMemberDialog().dialog;

    for (const auto& [how, close] : closers) {
        SCOPED_TRACE(how);
        showDialogByClick();
        QTest::keyClicks(addMemberDialog().memberNameBox, "Wang");
        EXPECT_EQ(memberNameText(), "Wang");
        // The position is noted before closing, so reopening can be checked against it.
        const QPoint place = dialog->pos();
        close();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_FALSE(dialog->isVisible());
        // Closing empties the name box but not the class list.
        EXPECT_EQ(memberNameText(), "");

        showDialogByClick();
        EXPECT_TRUE(dialog->isVisible());
        // Reopened at the same position, with an empty name, the same three items and item 1 still
        // chosen.
        EXPECT_EQ(dialog->pos(), place);
        EXPECT_EQ(memberNameText(), "");
        EXPECT_EQ(listControl(classes)->count(), 3);
        EXPECT_EQ(chosenIndex(classes), 1);
        EXPECT_EQ(itemText(classes, 1), "2\xb0\xe0");
        // Hidden again, so the next closer starts from a closed dialog.
        hideAddMemberDialog();
    }
    EXPECT_TRUE(mainWindow().window->isVisible());
}

TEST_F(ShellWindows, SecondAddMemberClickChangesNothing) {
    const ListRole classes = ListRole::DialogClassList;
    addItem(classes, "1\xb0\xe0");  // 1班
    addItem(classes, "2\xb0\xe0");  // 2班
    chooseItem(classes, 0);
    showDialogByClick();
    QTest::keyClicks(addMemberDialog().memberNameBox, "Zhao");
    const QPoint place = addMemberDialog().dialog->pos();

    // A second click on the button while the dialog is open must not reset it: it stays visible at
    // the same position, and the typed name and chosen class stay.
    showDialogByClick();
    EXPECT_TRUE(addMemberDialog().dialog->isVisible());
    EXPECT_EQ(addMemberDialog().dialog->pos(), place);
    EXPECT_EQ(memberNameText(), "Zhao");
    EXPECT_EQ(listControl(classes)->count(), 2);
    EXPECT_EQ(chosenIndex(classes), 0);
}

TEST_F(ShellWindows, ChosenItemEventComesOnlyFromTheUser) {
    // The dialog is shown so that its class list can take focus and open its popup.
    showDialogByClick();
    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        QComboBox* box = listControl(list);
        // The spy is scoped to one pass of the loop, so its handler is unbound before the next
        // list is checked.
        ChosenSpy chosen(list);
        // The last item holds a byte that does not decode; itemText must still return it byte for
        // byte.
        const std::vector<Text> items = {"20170A", "\xb6\xfe\xb0\xe0", "B\x81"};  // 二班, bad byte
        for (const Text& item : items) {
            addItem(list, item);
        }
        // Adding items fires no chosen event and chooses nothing.
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_TRUE(box->currentText().isEmpty());
        EXPECT_EQ(itemText(list, 2), "B\x81");
        // Indexes outside 0 to count minus 1 give an empty text.
        EXPECT_EQ(itemText(list, -1), "");
        EXPECT_EQ(itemText(list, 3), "");

        // Keyboard: the arrow key chooses the next item.
        box->setFocus();
        // With nothing chosen, Down in the field chooses item 0, and this counts as a user event.
        QTest::keyClick(box->lineEdit(), Qt::Key_Down);
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.choiceAt(0), 0);
        EXPECT_EQ(chosenIndex(list), 0);

        // Mouse: pick the third item in the drop-down list.
        box->showPopup();
        // Clicking the centre of row 2's rectangle in the popup list chooses the third item, which
        // fires the second event.
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(2, 0)).center());
        ASSERT_EQ(chosen.count(), 2);
        EXPECT_EQ(chosenIndex(list), 2);
        EXPECT_EQ(itemText(list, chosenIndex(list)), "B\x81");

        // After typing, the arrow key still moves from the chosen item, not from the typed text.
        box->lineEdit()->selectAll();
        // "2017" is a prefix of item 0. Up still moves from the chosen item 2 to item 1, and the
        // field then shows item 1's text in place of what was typed.
        QTest::keyClicks(box->lineEdit(), "2017");
        QTest::keyClick(box->lineEdit(), Qt::Key_Up);
        ASSERT_EQ(chosen.count(), 3);
        EXPECT_EQ(chosen.choiceAt(2), 1);
        EXPECT_EQ(chosenIndex(list), 1);
        EXPECT_EQ(box->currentText(), QStringLiteral("二班"));

        // The program's own choice and its list changes are no events of the user.
        chooseItem(list, 0);
        // chooseItem, removeAllItems and addItem change the choice and the list but fire no event;
        // the count stays at the 3 user choices.
        EXPECT_EQ(chosenIndex(list), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("20170A"));
        removeAllItems(list);
        EXPECT_EQ(box->count(), 0);
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_TRUE(box->currentText().isEmpty());
        addItem(list, "again");
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_EQ(chosen.count(), 3);
    }
}

// What a user types into a list's field is never a choice: not when it equals an item, not when
// the inline completion has filled one in, not when it matches nothing. Leaving the field shows
// the chosen item again, so what the user sees is what the handlers read.
TEST_F(ShellWindows, TypedTextNeverChoosesAndGivesWayToTheChosenItem) {
    // "计算" is a prefix of two items, and the completion fills in the first, "计算机1班". "计算机2" is a
    // prefix of the item chosen in the second round.
    const std::vector<const char*> items = {"计算机1班", "计算机2班", "二班"};
    struct Typing {
        const char* name;
        const char* typed;
        const char* shownWhileTyping;
    };
    const Typing typings[] = {
        {"an item's whole text", "二班", "二班"},
        {"a prefix the completion fills in", "计算", "计算机1班"},
        {"a prefix of the chosen item", "计算机2", "计算机2班"},
        {"no item's text", "数学", "数学"},
    };
    enum class Finish { FocusOut, Return };
    // Each list is paired with a widget in the same window; clicking that widget takes focus away
    // from the list's field.
    const struct {
        ListRole role;
        QWidget* elsewhere;
    } lists[] = {
        {ListRole::TermList, mainWindow().scheduleGrid},
        {ListRole::ClassList, mainWindow().scheduleGrid},
        {ListRole::DialogClassList, addMemberDialog().memberNameBox},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(listName(list.role));
        QComboBox* box = listControl(list.role);
        for (const char* item : items) {
            addItem(list.role, utf8ToText(item));
        }
        QWidget* window = box->window();
        // The dialog list needs its window shown. The main window's lists need the dialog hidden
        // and the main window activated, so that clicks and focus reach them.
        if (window == addMemberDialog().dialog) {
            showDialogByClick();
        } else {
            hideAddMemberDialog();
            window->activateWindow();
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ChosenSpy chosen(list.role);
        // With no item chosen and with item 1 chosen, each of the four typings is finished by
        // focus out and by Return: 16 cases per list.
        for (const int chosenBefore : {-1, 1}) {
            for (const Typing& typing : typings) {
                for (const Finish finish : {Finish::FocusOut, Finish::Return}) {
                    SCOPED_TRACE(std::string(typing.name) +
                                 (chosenBefore < 0 ? ", none chosen" : ", item 1 chosen") +
                                 (finish == Finish::Return ? ", Return" : ", focus out"));
                    // The choice is reset before every case, so no case depends on what the one
                    // before left behind.
                    chooseItem(list.role, chosenBefore);
                    ASSERT_EQ(chosenIndex(list.role), chosenBefore);
                    const QString chosenText =
                        chosenBefore < 0 ? QString() : QString::fromUtf8(items[chosenBefore]);
                    ASSERT_EQ(box->currentText(), chosenText);

                    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
                    ASSERT_TRUE(box->lineEdit()->hasFocus());
                    // selectAll makes the typed text replace whatever the field showed.
                    box->lineEdit()->selectAll();
                    typeInto(box->lineEdit(), typing.typed);
                    // The field shows the typed text, the completion filled in where it found one.
                    EXPECT_EQ(box->lineEdit()->text(), QString::fromUtf8(typing.shownWhileTyping));

                    if (finish == Finish::Return) {
                        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                    } else {
                        // Clicking the other widget at (30, 12) moves focus away, which is what a
                        // user leaving the field does.
                        QTest::mouseClick(list.elsewhere, Qt::LeftButton, {}, QPoint(30, 12));
                        ASSERT_FALSE(box->lineEdit()->hasFocus());
                    }
                    // Neither way of finishing fires an event or changes the choice. The field
                    // shows the chosen item's text again, or nothing if no item is chosen, and no
                    // item was added.
                    EXPECT_EQ(chosen.count(), 0);
                    EXPECT_EQ(chosenIndex(list.role), chosenBefore);
                    EXPECT_EQ(box->currentText(), chosenText);
                    EXPECT_EQ(box->count(), 3);
                    chosen.clear();
                }
            }
        }
        // Items are removed, so the next list's pass starts from an empty box as the others did.
        removeAllItems(list.role);
    }
}

TEST_F(ShellWindows, NameBoxKeepsTextExactly) {
    QLineEdit* name = addMemberDialog().memberNameBox;
    // Bytes set by the program come back exactly, including one that does not decode.
    setMemberNameText("C\x81");
    EXPECT_EQ(memberNameText(), "C\x81");
    name->clear();
    QTest::keyClicks(name, "Li ");
    // Typed ASCII and inserted text, including a character outside the Basic Multilingual Plane,
    // come back together through memberNameText.
    name->insert(QStringLiteral("李😀"));
    EXPECT_EQ(memberNameText(), utf8ToText("Li 李😀"));
}

TEST_F(ShellWindows, ClipboardGetsTheTextAsCharacters) {
    // The bytes are decoded to characters before they reach the clipboard; the tab stays a tab.
    setClipboardText("\xbc\xd7\t\xd2\xd2");  // 甲 TAB 乙
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("甲\t乙"));
}

TEST_F(ShellWindows, MessagesGoToTheHookOrToAParentlessModalBox) {
    std::vector<std::string> seen;
    // The hook records caption, text and the icon's numeric value; with a hook set, no box is
    // shown.
    setMessageHook([&](std::string_view text, std::string_view caption, MessageIcon icon) {
        seen.push_back(std::string(caption) + "|" + std::string(text) + "|" +
                       std::to_string(static_cast<int>(icon)));
    });
    showMessage("保存完毕", "提示", MessageIcon::Information);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "提示|保存完毕|1");

    setMessageHook(nullptr);
    bool answered = false;
    // showMessage blocks in the box's modal loop. This zero-delay timer runs inside that loop,
    // inspects the box and clicks OK, which ends it.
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
    // answered proves the timer ran while the box was up, since its ASSERT could otherwise fail
    // unseen.
    EXPECT_TRUE(answered);
}

TEST_F(ShellWindows, QuestionsGoToTheHookOrToAParentlessModalYesNoBox) {
    std::vector<std::string> asked;
    setQuestionHook([&](std::string_view text, std::string_view caption) {
        asked.push_back(std::string(caption) + "|" + std::string(text));
        // The hook answers yes only to the first question, so askYesNo must pass the hook's answer
        // back unchanged.
        return asked.size() == 1;
    });
    EXPECT_TRUE(askYesNo("要替换它吗？", "提示"));
    EXPECT_FALSE(askYesNo("再问一次", "提示"));
    EXPECT_EQ(asked, (std::vector<std::string>{"提示|要替换它吗？", "提示|再问一次"}));

    setQuestionHook(nullptr);
    // Both answers are tried; each runs a modal box that the timer answers from inside its loop.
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
            // No is the default button checked above, and the button clicked here is the one
            // askYesNo must report.
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(askYesNo("要替换它吗？", "提示"), yes);
        EXPECT_TRUE(answered);
    }
}

// Work posted from another thread runs on this one, in order, once its loop or a handler pumping
// events gets to it, and not before.
TEST_F(ShellWindows, WorkPostedFromAnyThreadRunsOnTheUserInterfaceThread) {
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnUiThread = true;
    // The worker posts 100 numbered tasks and is joined before any event is pumped, so every task
    // is queued before any can run.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            postToUiThread([&, i] {
                ran.push_back(i);
                allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
            });
        }
    });
    worker.join();
    // Nothing runs from posting alone; the tasks wait until events are pumped on this thread.
    EXPECT_TRUE(ran.empty());
    pumpEvents();
    ASSERT_EQ(ran.size(), 100u);
    // The tasks ran in the order they were posted, all of them on the thread that started the
    // test.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(allOnUiThread);
}

TEST_F(ShellWindows, EventPumpRunsPendingWindowEvents) {
    bool ran = false;
    // A zero-delay timer is a pending window event; pumpEvents must run it before returning.
    QTimer::singleShot(0, [&] { ran = true; });
    pumpEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tavolin
