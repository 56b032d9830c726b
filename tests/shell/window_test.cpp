// The two windows and the roster window as a user meets them, the same on every front-end: where
// the controls sit and what they say, the windows' size and place, the lists' choice, the dialog's
// close, the name box, the clipboard, the hooks of messages and questions, and the way onto the
// user-interface thread. Driven through the front-end driver (tests/support/driver.h); what only
// one toolkit has is in qt_window_test.cpp and win32_window_test.cpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/roster_window_model.h"
#include "shell/test_hooks.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using testing::Closing;
using testing::ControlKind;
using testing::Place;
using testing::Window;

using testing::allLists;
using testing::ChosenSpy;
using testing::listName;

std::vector<Text> allCells() {
    std::vector<Text> cells;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            cells.push_back(getCellText(row, column));
        }
    }
    return cells;
}

// One control of a window's layout: its name, kind, rectangle at 96 DPI and, where given, what it
// says.
struct LaidOut {
    const char* name;
    ControlKind kind;
    Place at96;
    const char* text;
};

void expectLaidOut(Window window, const LaidOut& expected) {
    SCOPED_TRACE(expected.name);
    const std::optional<testing::ControlSeen> seen = testing::control(window, expected.name);
    ASSERT_TRUE(seen.has_value()) << "no control of that name";
    EXPECT_EQ(seen->kind, expected.kind);
    const Place place = testing::atDisplayDpi(expected.at96);
    EXPECT_EQ(seen->place.left, place.left);
    EXPECT_EQ(seen->place.top, place.top);
    EXPECT_EQ(seen->place.width, place.width);
    EXPECT_EQ(seen->place.height, place.height);
    if (expected.text != nullptr) {
        EXPECT_EQ(seen->text, expected.text);
    }
}

using Windows = testing::WindowsTest;

// The headers as the system writes them, checked against their GBK bytes.
TEST_F(Windows, StartWithTheHeadersAndEverythingElseEmpty) {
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
    const std::vector<Text> weekdays = {
        "\xd2\xbb", "\xb6\xfe", "\xc8\xfd", "\xcb\xc4",  // 一 二 三 四
        "\xce\xe5", "\xc1\xf9", "\xc8\xd5",              // 五 六 日
    };
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(getCellText(0, column), header[column]) << "column " << column;
    }
    for (int row = 1; row < 8; ++row) {
        EXPECT_EQ(getCellText(row, 0), weekdays[row - 1]) << "row " << row;
        for (int column = 1; column < 6; ++column) {
            EXPECT_EQ(getCellText(row, column), "") << row << "," << column;
        }
    }

    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        EXPECT_TRUE(testing::items(list).empty());
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_EQ(testing::fieldText(list), "");
    }
    EXPECT_EQ(memberNameText(), "");
    EXPECT_EQ(testing::nameBoxText(), "");
    EXPECT_FALSE(testing::addMemberDialogShown());
    EXPECT_EQ(testing::windowSeen(Window::Main).title, "Tavolin");
    EXPECT_EQ(testing::windowSeen(Window::AddMember).title, "");
    EXPECT_TRUE(testing::windowSeen(Window::AddMember).ownerless);
}

TEST_F(Windows, ControlsSitWhereTheLayoutPutsThem) {
    const LaidOut mainControls[] = {
        {"透明标签1", ControlKind::Label, {16, 8, 56, 24}, "学期列表"},
        {"组合框1", ControlKind::List, {72, 8, 168, 20}, ""},
        {"按钮4", ControlKind::Button, {256, 16, 97, 40}, "加载学期"},
        {"透明标签2", ControlKind::Label, {16, 37, 56, 24}, "班级列表"},
        {"组合框2", ControlKind::List, {72, 41, 168, 20}, ""},
        {"高级表格1", ControlKind::Grid, {8, 72, 368, 408}, nullptr},
        {"按钮3", ControlKind::Button, {11, 482, 60, 30}, "保存"},
        {"按钮2", ControlKind::Button, {300, 482, 60, 30}, "添加数据"},
        {"按钮5", ControlKind::Button, {80, 482, 60, 30}, "成员名单"},
        {"透明标签3", ControlKind::Label, {0, 485, 380, 24}, nullptr},
    };
    const LaidOut dialogControls[] = {
        {"透明标签1", ControlKind::Label, {8, 8, 56, 24}, "姓名"},
        {"编辑框1", ControlKind::LineEdit, {64, 8, 160, 24}, ""},
        {"透明标签2", ControlKind::Label, {8, 37, 56, 24}, "班级列表"},
        {"组合框1", ControlKind::List, {64, 40, 168, 20}, ""},
        {"按钮1", ControlKind::Button, {72, 72, 104, 24}, "填入"},
    };
    for (const LaidOut& control : mainControls) {
        SCOPED_TRACE("main window");
        expectLaidOut(Window::Main, control);
    }
    for (const LaidOut& control : dialogControls) {
        SCOPED_TRACE("add-member dialog");
        expectLaidOut(Window::AddMember, control);
    }
    // The credit line says something, on one line.
    const std::optional<testing::ControlSeen> credit = testing::control(Window::Main, "透明标签3");
    ASSERT_TRUE(credit.has_value());
    EXPECT_FALSE(credit->text.empty());
    EXPECT_EQ(credit->text.find('\n'), std::string::npos);
}

// Each window has its layout's size at the display's DPI; the windows are fixed, without owner,
// and centred on the screen.
TEST_F(Windows, HaveTheirFixedSizeAndAreCentred) {
    testing::click(testing::Button::AddMemberClicked);
    testing::openRosterWindow();
    struct Row {
        const char* name;
        Window window;
        int width;
        int height;
        const char* title;
    };
    const Row rows[] = {
        {"main window", Window::Main, 380, 548, "Tavolin"},
        {"add-member dialog", Window::AddMember, 245, 134, ""},
        {"roster window", Window::Roster, 600, 460, "成员名单"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const testing::WindowSeen seen = testing::windowSeen(row.window);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.title, row.title);
        EXPECT_EQ(seen.laidOutWidth, testing::atDisplayDpi(row.width));
        EXPECT_EQ(seen.laidOutHeight, testing::atDisplayDpi(row.height));
        EXPECT_TRUE(seen.fixedSize);
        EXPECT_FALSE(seen.maximizeBox);
        EXPECT_TRUE(seen.minimizeBox);
        EXPECT_TRUE(seen.closeBox);
        EXPECT_TRUE(seen.ownerless);
        // Centred, to the pixel that halving an odd difference leaves.
        EXPECT_LE(std::abs((2 * seen.frame.left + seen.frame.width) -
                           (2 * seen.workArea.left + seen.workArea.width)),
                  2);
        EXPECT_LE(std::abs((2 * seen.frame.top + seen.frame.height) -
                           (2 * seen.workArea.top + seen.workArea.height)),
                  2);
    }
}

// "成员名单" opens the roster window, its controls where the layout puts them on the two panes
// and the progress strip; its close box and Escape hide it.
TEST_F(Windows, TheRosterWindowOpensWithItsLayoutAndHidesOnClose) {
    EXPECT_FALSE(testing::rosterWindowShown());
    testing::openRosterWindow();
    ASSERT_TRUE(testing::rosterWindowShown());

    struct Row {
        bool onBatchPane;
        LaidOut control;
    };
    const Row rows[] = {
        {false, {"成员表", ControlKind::Table, {8, 8, 568, 300}, nullptr}},
        {false, {"删除", ControlKind::Button, {8, 316, 64, 28}, "删除"}},
        {false, {"重试", ControlKind::Button, {80, 316, 64, 28}, "重试"}},
        {false, {"全部重新填入", ControlKind::Button, {152, 316, 100, 28}, "全部重新填入"}},
        {false, {"重建表格", ControlKind::Button, {260, 316, 80, 28}, "重建表格"}},
        {false, {"批量添加", ControlKind::Button, {496, 316, 80, 28}, "批量添加…"}},
        {false, {"名单状态", ControlKind::Label, {8, 350, 568, 22}, nullptr}},
        {true, {"名单说明", ControlKind::Label, {8, 6, 568, 22}, nullptr}},
        {true, {"名单文本", ControlKind::TextBox, {8, 30, 200, 244}, nullptr}},
        {true, {"粘贴", ControlKind::Button, {8, 280, 56, 28}, "粘贴"}},
        {true, {"打开文件", ControlKind::Button, {68, 280, 72, 28}, "打开文件…"}},
        {true, {"读取名单", ControlKind::Button, {144, 280, 64, 28}, "读取名单"}},
        {true, {"预览表", ControlKind::Table, {216, 30, 360, 188}, nullptr}},
        {true, {"姓名说明", ControlKind::Label, {216, 224, 28, 24}, "姓名"}},
        {true, {"改姓名", ControlKind::LineEdit, {244, 224, 72, 24}, nullptr}},
        {true, {"班级说明", ControlKind::Label, {320, 224, 28, 24}, "班级"}},
        {true, {"改班级", ControlKind::List, {348, 224, 160, 24}, nullptr}},
        {true, {"修改", ControlKind::Button, {512, 224, 64, 24}, "修改"}},
        {true, {"移除此行", ControlKind::Button, {216, 252, 72, 28}, "移除此行"}},
        {true, {"保留重复", ControlKind::Button, {292, 252, 80, 28}, "保留重复"}},
        {true, {"移除有问题的行", ControlKind::Button, {376, 252, 104, 28}, "移除有问题的行"}},
        {true, {"名单检查", ControlKind::Label, {8, 314, 568, 22}, nullptr}},
        {true, {"开始", ControlKind::Button, {416, 342, 72, 28}, "开始"}},
        {true, {"返回名单", ControlKind::Button, {496, 342, 80, 28}, "返回名单"}},
    };
    for (const bool batchPane : {false, true}) {
        SCOPED_TRACE(batchPane ? "batch pane" : "member pane");
        rosterWindowModel().setPane(batchPane ? RosterPane::Batch : RosterPane::Members);
        EXPECT_EQ(testing::batchPaneShown(), batchPane);
        for (const Row& row : rows) {
            expectLaidOut(Window::Roster, row.control);
            const auto seen = testing::control(Window::Roster, row.control.name);
            ASSERT_TRUE(seen.has_value());
            EXPECT_EQ(seen->visible, row.onBatchPane == batchPane) << row.control.name;
        }
        // The progress strip under both panes; its bar shows from the first batch on.
        expectLaidOut(Window::Roster, {"取消", ControlKind::Button, {496, 382, 80, 28}, "取消"});
        EXPECT_TRUE(testing::control(Window::Roster, "取消")->visible);
        EXPECT_FALSE(testing::control(Window::Roster, "取消")->enabled);
        expectLaidOut(Window::Roster,
                      {"进度条", ControlKind::ProgressBar, {8, 386, 380, 20}, nullptr});
        EXPECT_FALSE(testing::control(Window::Roster, "进度条")->visible);
        expectLaidOut(Window::Roster, {"进度", ControlKind::Label, {396, 384, 96, 24}, nullptr});
    }
    EXPECT_EQ(testing::tableHeadings("成员表"),
              (std::vector<std::string>{"姓名", "班级", "学期", "状态", "空闲时段"}));
    EXPECT_EQ(testing::tableHeadings("预览表"),
              (std::vector<std::string>{"行", "姓名", "班级", "说明"}));

    // Its close box and Escape hide it (the driver fails the test should either destroy it).
    for (const Closing how : {Closing::CloseBox, Closing::Escape}) {
        SCOPED_TRACE(how == Closing::CloseBox ? "close box" : "Escape");
        testing::openRosterWindow();
        testing::closeWindow(Window::Roster, how);
        EXPECT_FALSE(testing::rosterWindowShown());
    }
    EXPECT_TRUE(testing::windowSeen(Window::Main).shown);
}

TEST_F(Windows, DialogHidesOnCloseAndComesBackAsItWas) {
    const ListRole classes = ListRole::DialogClassList;
    for (const char* name : {"1\xb0\xe0", "2\xb0\xe0", "3\xb0\xe0"}) {  // 1班 2班 3班
        addItem(classes, name);
    }
    chooseItem(classes, 1);
    struct Closer {
        const char* name;
        void (*close)();
    };
    const Closer closers[] = {
        {"close box", [] { testing::closeWindow(Window::AddMember, Closing::CloseBox); }},
        {"Escape", [] { testing::closeWindow(Window::AddMember, Closing::Escape); }},
        {"Alt+F4", [] { testing::closeWindow(Window::AddMember, Closing::AltF4); }},
        {"hideAddMemberDialog", [] { hideAddMemberDialog(); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        testing::click(testing::Button::AddMemberClicked);
        testing::typeName("Wang");
        EXPECT_EQ(memberNameText(), "Wang");
        const Place place = testing::windowSeen(Window::AddMember).frame;
        closer.close();
        EXPECT_FALSE(testing::addMemberDialogShown());
        EXPECT_EQ(memberNameText(), "");

        testing::click(testing::Button::AddMemberClicked);
        const testing::WindowSeen shown = testing::windowSeen(Window::AddMember);
        EXPECT_TRUE(shown.shown);
        EXPECT_EQ(shown.frame.left, place.left);
        EXPECT_EQ(shown.frame.top, place.top);
        EXPECT_EQ(memberNameText(), "");
        EXPECT_EQ(testing::nameBoxText(), "");
        EXPECT_EQ(testing::items(classes).size(), 3u);
        EXPECT_EQ(chosenIndex(classes), 1);
        EXPECT_EQ(itemText(classes, 1), "2\xb0\xe0");
        hideAddMemberDialog();
    }
    EXPECT_TRUE(testing::windowSeen(Window::Main).shown);
}

TEST_F(Windows, SecondAddMemberClickChangesNothing) {
    const ListRole classes = ListRole::DialogClassList;
    addItem(classes, "1\xb0\xe0");  // 1班
    addItem(classes, "2\xb0\xe0");  // 2班
    chooseItem(classes, 0);
    testing::click(testing::Button::AddMemberClicked);
    testing::typeName("Zhao");
    const Place place = testing::windowSeen(Window::AddMember).frame;

    testing::click(testing::Button::AddMemberClicked);
    EXPECT_TRUE(testing::addMemberDialogShown());
    EXPECT_EQ(testing::windowSeen(Window::AddMember).frame, place);
    EXPECT_EQ(memberNameText(), "Zhao");
    EXPECT_EQ(testing::items(classes).size(), 2u);
    EXPECT_EQ(chosenIndex(classes), 0);
}

TEST_F(Windows, ChosenItemEventComesOnlyFromTheUser) {
    testing::click(testing::Button::AddMemberClicked);
    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        ChosenSpy chosen(list);
        for (const Text& item : {Text("20170A"), Text("\xb6\xfe\xb0\xe0"), Text("B\x81")}) {
            addItem(list, item);  // 二班, a byte that does not decode
        }
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_EQ(testing::fieldText(list), "");
        EXPECT_EQ(testing::items(list).size(), 3u);
        EXPECT_EQ(itemText(list, 2), "B\x81");
        EXPECT_EQ(itemText(list, -1), "");
        EXPECT_EQ(itemText(list, 3), "");

        // Keyboard: the arrow key chooses the next item.
        testing::pressArrowKey(list, testing::ArrowKey::Down);
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.choiceAt(0), 0);
        EXPECT_EQ(chosenIndex(list), 0);

        // Mouse: the third item of the open list.
        testing::pickItem(list, 2);
        ASSERT_EQ(chosen.count(), 2);
        EXPECT_EQ(chosenIndex(list), 2);
        EXPECT_EQ(itemText(list, chosenIndex(list)), "B\x81");

        // After typing, the arrow key still moves from the chosen item, not from the typed text.
        testing::typeInto(list, "2017");
        testing::pressArrowKey(list, testing::ArrowKey::Up);
        ASSERT_EQ(chosen.count(), 3);
        EXPECT_EQ(chosen.choiceAt(2), 1);
        EXPECT_EQ(chosenIndex(list), 1);
        EXPECT_EQ(testing::fieldText(list), "二班");

        // The program's own choice and its list changes are no events of the user.
        chooseItem(list, 0);
        EXPECT_EQ(chosenIndex(list), 0);
        EXPECT_EQ(testing::fieldText(list), "20170A");
        removeAllItems(list);
        EXPECT_TRUE(testing::items(list).empty());
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_EQ(testing::fieldText(list), "");
        addItem(list, "again");
        EXPECT_EQ(chosenIndex(list), -1);
        EXPECT_EQ(chosen.count(), 3);
        removeAllItems(list);
    }
}

// What a user types into a list's field is never a choice: not when it equals an item, not when
// the inline completion (where the toolkit has one) has filled one in, not when it matches
// nothing. Leaving the field shows the chosen item again, so what the user sees is what the
// handlers read.
TEST_F(Windows, TypedTextNeverChoosesAndGivesWayToTheChosenItem) {
    const std::vector<const char*> items = {"计算机1班", "计算机2班", "二班"};
    struct Typing {
        const char* name;
        const char* typed;
        const char* completed;  // what the field shows while typing, where it completes
    };
    const Typing typings[] = {
        {"an item's whole text", "二班", "二班"},
        {"a prefix the completion fills in", "计算", "计算机1班"},
        {"a prefix of the chosen item", "计算机2", "计算机2班"},
        {"no item's text", "数学", "数学"},
    };
    const bool completes = testing::listFieldCompletesInline();
    // The dialog's list last: the dialog, once shown, stays over the main window.
    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        for (const char* item : items) {
            addItem(list, utf8ToText(item));
        }
        if (list == ListRole::DialogClassList) {
            testing::click(testing::Button::AddMemberClicked);
            ASSERT_TRUE(
                testing::waitUntil([] { return testing::windowSeen(Window::AddMember).active; }));
        }
        ChosenSpy chosen(list);
        for (const int chosenBefore : {-1, 1}) {
            for (const Typing& typing : typings) {
                for (const testing::FieldEnd end :
                     {testing::FieldEnd::ClickElsewhere, testing::FieldEnd::Return}) {
                    SCOPED_TRACE(std::string(typing.name) +
                                 (chosenBefore < 0 ? ", none chosen" : ", item 1 chosen") +
                                 (end == testing::FieldEnd::Return ? ", Return" : ", focus out"));
                    chooseItem(list, chosenBefore);
                    ASSERT_EQ(chosenIndex(list), chosenBefore);
                    const std::string chosenText = chosenBefore < 0 ? "" : items[chosenBefore];
                    ASSERT_EQ(testing::fieldText(list), chosenText);

                    testing::typeInto(list, typing.typed);
                    EXPECT_EQ(testing::fieldText(list),
                              completes ? typing.completed : typing.typed);

                    testing::finishTyping(list, end);
                    EXPECT_EQ(chosen.count(), 0);
                    EXPECT_EQ(chosenIndex(list), chosenBefore);
                    EXPECT_EQ(testing::fieldText(list), chosenText);
                    EXPECT_EQ(testing::items(list).size(), 3u);
                    chosen.clear();
                }
            }
        }
        removeAllItems(list);
    }
}

// The program's text comes back byte for byte, also where it does not decode (the box shows the
// replacement character), and what the user types, also beyond GBK, is kept whole.
TEST_F(Windows, NameBoxKeepsTextExactly) {
    setMemberNameText("\xd5\xc5\xc8\xfd\x81");  // 张三 and a byte that does not decode
    EXPECT_EQ(memberNameText(), "\xd5\xc5\xc8\xfd\x81");
    EXPECT_EQ(testing::nameBoxText(), "张三\xef\xbf\xbd");  // U+FFFD

    testing::click(testing::Button::AddMemberClicked);
    testing::typeName("Li 李😀");
    EXPECT_EQ(memberNameText(), utf8ToText("Li 李😀"));
}

TEST_F(Windows, ClipboardGetsTheTextAsCharacters) {
    const struct {
        Text text;
        const char* shown;
    } cases[] = {
        {"\xbc\xd7\t\xd2\xd2", "甲\t乙"},
        {utf8ToText("星期一\t第1、2节"), "星期一\t第1、2节"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        setClipboardText(c.text);
        EXPECT_EQ(testing::clipboardText(), c.shown);
    }
}

TEST_F(Windows, SetCellTextOutsideTheGridChangesNothing) {
    setCellText(3, 3, "x");
    const std::vector<Text> before = allCells();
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
        EXPECT_EQ(allCells(), before);
    }
}

// With a hook, messages and questions show no box: the hook gets their words and gives the answer.
TEST_F(Windows, MessagesAndQuestionsGoToTheirHooks) {
    showMessage("保存完毕", "提示", MessageIcon::Information);
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, "保存完毕");
    EXPECT_EQ(testing::messages()[0].caption, "提示");
    EXPECT_EQ(testing::messages()[0].icon, MessageIcon::Information);

    for (const bool yes : {true, false}) {
        testing::answerQuestions(yes);
        EXPECT_EQ(askYesNo("要替换它吗？", "另存为"), yes);
    }
    ASSERT_EQ(testing::questions().size(), 2u);
    EXPECT_EQ(testing::questions()[1].text, "要替换它吗？");
    EXPECT_EQ(testing::questions()[1].caption, "另存为");
}

// Work posted from another thread runs on this one, in order, once its loop or a handler pumping
// events gets to it, and not before.
TEST_F(Windows, WorkPostedFromAnyThreadRunsOnTheUserInterfaceThread) {
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnUiThread = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            postToUiThread([&, i] {
                ran.push_back(i);
                allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    pumpEvents();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(allOnUiThread);
}

}  // namespace
}  // namespace tavolin
