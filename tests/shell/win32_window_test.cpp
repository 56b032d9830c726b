// What only the Win32 front-end has, with the system's real controls under Wine: the display's
// DPI, the controls' styles and fonts, painting, the combo boxes' own list, the grid as a control
// of ours, the roster window's list views, the task-modal boxes and dialogs. Controls are found by
// role and id. What every front-end shares is in window_test.cpp.

#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/roster_window_model.h"
#include "shell/test_hooks.h"
#include "shell/win32/app_windows.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/dpi.h"
#include "shell/win32/schedule_grid.h"
#include "win32_input.h"
#include "windows_test.h"

namespace tavolin {
namespace {

namespace input = testing::win32;
using win32::scaled;

using testing::allLists;
using testing::ChosenSpy;
using testing::listName;

// The DPI the run was started at (the runner's setting).
int expectedDpi() {
    const char* dpi = std::getenv("TAVOLIN_WINE_DPI");
    return dpi != nullptr && *dpi != '\0' ? std::atoi(dpi) : win32::standardDpi;
}

std::string className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return input::utf8(name);
}

RECT placeInParent(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Answers the next box of this process from a thread timer (which fires inside the box's own
// loop) and records what it showed.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int button) : button_(button) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, &BoxAnswerer::tick);
    }
    ~BoxAnswerer() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    bool seen = false;
    std::string text;
    std::string caption;
    bool hadYesAndNo = false;
    bool hadInformationIcon = false;
    bool mainWindowDisabled = false;
    bool dialogDisabled = false;
    int defaultButton = 0;

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        BoxAnswerer* self = current_;
        if (self == nullptr || self->seen) return;
        for (HWND box : input::visibleDialogs()) {
            self->seen = true;
            self->text = input::messageBoxText(box);
            self->caption = input::windowTextUtf8(box);
            self->hadYesAndNo =
                GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr;
            self->mainWindowDisabled = !IsWindowEnabled(mainWindow().window);
            self->dialogDisabled = !IsWindowEnabled(addMemberDialog().dialog);
            for (const int id : {IDOK, IDYES, IDNO}) {
                HWND button = GetDlgItem(box, id);
                if (button != nullptr &&
                    (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                    self->defaultButton = id;
                }
            }
            input::pressButton(box, self->button_);
            return;
        }
    }

    static inline BoxAnswerer* current_ = nullptr;
    int button_;
    UINT_PTR timer_ = 0;
};

class Win32Windows : public ::testing::Test {
protected:
    void SetUp() override {
        createWindows();
        showMainWindow();
        HWND window = mainWindow().window;
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(input::waitFor([window] { return IsWindowVisible(window) != FALSE; }));
        dpi_ = win32::dpiOfWindow(window);
    }

    void TearDown() override {
        setMessageHook(nullptr);
        setQuestionHook(nullptr);
        destroyWindowsForTest();
    }

    static HWND inMain(int id) { return GetDlgItem(mainWindow().window, id); }
    static HWND inDialog(int id) { return GetDlgItem(addMemberDialog().dialog, id); }
    static win32::ScheduleGrid& grid() { return *mainWindow().scheduleGrid; }

    static void showDialogByClick() {
        input::click(pushButton(layout::Control::AddMemberButton));
        ASSERT_TRUE(input::waitFor([] { return IsWindowVisible(addMemberDialog().dialog) != 0; }));
    }

    int dpi_ = win32::standardDpi;
};

TEST_F(Win32Windows, RunsAtTheDisplaysDpi) {
    EXPECT_EQ(dpi_, expectedDpi());
    EXPECT_EQ(win32::layoutDpiOf(mainWindow().window), dpi_);
}

// Where the controls sit and what they say: window_test.cpp. Here the controls' own styles.
TEST_F(Win32Windows, ControlsHaveTheirStyles) {
    for (HWND window : {mainWindow().window, addMemberDialog().dialog}) {
        for (HWND control = GetWindow(window, GW_CHILD); control != nullptr;
             control = GetWindow(control, GW_HWNDNEXT)) {
            const std::string kind = className(control);
            SCOPED_TRACE(kind + " " + std::to_string(GetDlgCtrlID(control)));
            const LONG style = GetWindowLongW(control, GWL_STYLE);
            if (kind == "Static") {
                // One line, vertically centred; the captions left-aligned, the credit line
                // centred.
                EXPECT_EQ(style & SS_CENTERIMAGE, SS_CENTERIMAGE);
                EXPECT_EQ(style & SS_TYPEMASK,
                          GetDlgCtrlID(control) == creditLabelId && window == mainWindow().window
                              ? SS_CENTER
                              : SS_LEFTNOWORDWRAP);
                EXPECT_EQ(style & SS_NOTIFY, 0) << "clicks pass through the labels";
            }
            if (kind == "ComboBox") {
                // A drop-down box with an edit field, its items in the order they came.
                EXPECT_EQ(style & 3, CBS_DROPDOWN);
                EXPECT_EQ(style & CBS_SORT, 0);
            }
            if (kind == "Button") {
                EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
            }
        }
    }

    // The credit line keeps its rectangle, below the buttons; its one line of text is drawn
    // centred between "成员名单" and "添加数据", cut short rather than run under them.
    HWND credit = inMain(creditLabelId);
    EXPECT_EQ(GetWindow(credit, GW_HWNDNEXT), nullptr) << "the credit line lies under the buttons";
    const input::Capture image = input::captureClientArea(credit);
    int left = image.width;
    int right = -1;
    RECT client{};
    GetClientRect(mainWindow().window, &client);
    const auto covered = [&client](int x) {
        if (x >= client.right) return true;
        for (HWND button :
             {pushButton(layout::Control::SaveButton), pushButton(layout::Control::RosterButton),
              pushButton(layout::Control::AddMemberButton)}) {
            const RECT place = placeInParent(button);
            if (x >= place.left && x < place.right) return true;
        }
        return false;
    };
    for (int x = 0; x < image.width; ++x) {
        if (covered(x)) continue;
        for (int y = 0; y < image.height; ++y) {
            const COLORREF pixel = image.at(x, y);
            if ((GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3 < 96) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, left) << "no text drawn";
    EXPECT_GE(left, scaled(140, dpi_));
    EXPECT_LT(right, scaled(300, dpi_));
    // Centred, give or take the glyphs' own side bearings.
    EXPECT_LE(std::abs((left + right) / 2 - scaled(220, dpi_)), scaled(5, dpi_));
}

// Each window holds every one of its controls whole in its client area, and keeps that area's
// size whatever frame the system draws around it. (Sizes, titles and places: window_test.cpp.)
TEST_F(Win32Windows, WindowsHoldEveryControlInTheirClientArea) {
    showDialogByClick();
    input::click(pushButton(layout::Control::RosterButton));
    ASSERT_TRUE(input::waitFor([] { return IsWindowVisible(rosterWindow().window) != FALSE; }));
    for (HWND window : {mainWindow().window, addMemberDialog().dialog, rosterWindow().window}) {
        SCOPED_TRACE(input::windowTextUtf8(window));
        RECT client{};
        GetClientRect(window, &client);
        int controls = 0;
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            SCOPED_TRACE(className(child) + " " + std::to_string(GetDlgCtrlID(child)) + " " +
                         input::windowTextUtf8(child));
            const RECT place = placeInParent(child);
            EXPECT_GE(place.left, 0);
            EXPECT_GE(place.top, 0);
            EXPECT_LE(place.right, client.right);
            EXPECT_LE(place.bottom, client.bottom);
            ++controls;
        }
        EXPECT_GE(controls, 5);
    }

    // A frame of another size (the user chose larger captions or borders): the client area
    // keeps its size.
    HWND window = mainWindow().window;
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left - 20,
                 frame.bottom - frame.top - 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, scaled(380, dpi_));
    EXPECT_EQ(client.bottom, scaled(548, dpi_));
}

// The roster window's tables: virtual (read row by row), whole rows selected, the preview one at a
// time; the columns of the layout at the display's DPI, the last one taking the rest of the width.
// (Their places and headings: window_test.cpp.)
TEST_F(Win32Windows, RosterTablesAreVirtualListViewsWithTheLayoutsColumns) {
    input::click(pushButton(layout::Control::RosterButton));
    HWND window = rosterWindow().window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(input::waitFor([window] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_EQ(win32::layoutDpiOf(window), dpi_);
    struct Table {
        HWND table;
        std::vector<int> widths;
        bool singleSelection;
    };
    const Table tables[] = {
        {rosterWindow().memberTable, {80, 140, 130, 140}, false},
        {rosterWindow().lineTable, {40, 70, 110}, true},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(GetDlgCtrlID(t.table));
        const LONG tableStyle = GetWindowLongW(t.table, GWL_STYLE);
        EXPECT_EQ(tableStyle & LVS_TYPEMASK, LVS_REPORT);
        EXPECT_NE(tableStyle & LVS_OWNERDATA, 0);
        EXPECT_EQ((tableStyle & LVS_SINGLESEL) != 0, t.singleSelection);
        EXPECT_NE(SendMessageW(t.table, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT,
                  0);
        HWND header = reinterpret_cast<HWND>(SendMessageW(t.table, LVM_GETHEADER, 0, 0));
        const auto count = static_cast<std::size_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        ASSERT_EQ(count, t.widths.size() + 1);
        int total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
            if (i < t.widths.size()) {
                EXPECT_EQ(item.cxy, scaled(t.widths[i], dpi_));
            }
            total += item.cxy;
        }
        RECT inside{};
        GetClientRect(t.table, &inside);
        EXPECT_EQ(total, inside.right) << "the last column takes the rest";
    }
}

// Tab goes down the member pane, then the batch pane column by column (its buttons after the
// list, then after the correction fields, then after the summary), then to the progress strip.
TEST_F(Win32Windows, RosterTabOrderFollowsEachPanesColumns) {
    input::click(pushButton(layout::Control::RosterButton));
    HWND window = rosterWindow().window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(input::waitFor([window] { return IsWindowVisible(window) != FALSE; }));
    const auto button = [](RosterCommand command) {
        return rosterButtonBaseId + static_cast<int>(command);
    };
    using enum RosterCommand;
    const std::vector<int> expected = {
        memberTableId,
        button(Remove),
        button(Retry),
        button(RefillAll),
        button(Rebuild),
        button(ShowBatchPane),
        listBoxId,
        button(PasteList),
        button(OpenListFile),
        button(ReadList),
        previewTableId,
        correctionNameId,
        correctionClassId,
        button(ApplyCorrection),
        button(DropLine),
        button(KeepRepeat),
        button(DropProblemLines),
        button(StartBatch),
        button(ShowMemberPane),
        button(CancelBatch),
    };
    std::vector<int> stops;
    for (HWND control = GetWindow(window, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        if ((GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0)
            stops.push_back(GetDlgCtrlID(control));
    }
    EXPECT_EQ(stops, expected);
}

// The preview paints a line that needs the user's word on a light orange background, a dropped
// line in grey, struck out, and the chosen line in the selection's colours also while the focus is
// elsewhere.
TEST_F(Win32Windows, PreviewLinesShowMarkedDroppedAndChosen) {
    input::click(pushButton(layout::Control::RosterButton));
    HWND window = rosterWindow().window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(input::waitFor([window] { return IsWindowVisible(window) != FALSE; }));
    RosterWindowModel& model = rosterWindowModel();
    model.setPane(RosterPane::Batch);
    const auto line = [](const char16_t* row, const char16_t* name, bool marked, bool dropped) {
        RosterPreviewLine made;
        made.cells = {row, name, u"计算机1701班", u"说明说明说明"};
        made.marked = marked;
        made.dropped = dropped;
        return made;
    };
    model.setLines({line(u"1", u"张三", false, false), line(u"2", u"李四", true, false),
                    line(u"3", u"王五", false, true), line(u"4", u"赵六", true, true),
                    line(u"5", u"钱七", true, false)});
    model.setChosenLine(4);
    HWND table = rosterWindow().lineTable;
    ASSERT_NE(GetFocus(), table);

    const input::Capture image = input::captureClientArea(table);
    const COLORREF marked = RGB(255, 236, 179);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    struct Seen {
        int marked = 0, highlight = 0, black = 0, grey = 0, pixels = 0;
    };
    const auto seenIn = [&](int row) {
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        SendMessageW(table, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&bounds));
        Seen seen;
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            for (int x = std::max<LONG>(bounds.left, 0);
                 x < std::min<LONG>(bounds.right, image.width); ++x) {
                const COLORREF pixel = image.at(x, y);
                ++seen.pixels;
                seen.marked += pixel == marked;
                seen.highlight += pixel == highlight;
                seen.black += pixel == RGB(0, 0, 0);
                seen.grey += pixel == RGB(128, 128, 128);
            }
        }
        return seen;
    };
    struct Case {
        const char* name;
        int row;
        bool markedBackground, highlighted, blackText, greyText;
    };
    const Case cases[] = {
        {"plain", 0, false, false, true, false},
        {"marked", 1, true, false, true, false},
        {"dropped", 2, false, false, false, true},
        {"marked and dropped: dropped", 3, false, false, false, true},
        {"chosen", 4, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = seenIn(c.row);
        ASSERT_GT(seen.pixels, 0);
        EXPECT_EQ(seen.marked > seen.pixels / 2, c.markedBackground) << seen.marked;
        EXPECT_EQ(seen.highlight > seen.pixels / 2, c.highlighted) << seen.highlight;
        EXPECT_EQ(seen.black > 0, c.blackText) << seen.black;
        // The strike-out line alone is a run of solid grey across the text.
        EXPECT_EQ(seen.grey > scaled(20, dpi_), c.greyText) << seen.grey;
    }
}

TEST_F(Win32Windows, ControlsUseTheSystemsMessageFontAtTheDisplaysDpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    // Wine's metrics come at the display's DPI, which is the windows' DPI here.
    const LOGFONTW& expected = metrics.lfMessageFont;
    for (HWND window : {mainWindow().window, addMemberDialog().dialog}) {
        for (HWND control = GetWindow(window, GW_CHILD); control != nullptr;
             control = GetWindow(control, GW_HWNDNEXT)) {
            SCOPED_TRACE(className(control) + " " + std::to_string(GetDlgCtrlID(control)));
            const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr);
            LOGFONTW used{};
            ASSERT_NE(GetObjectW(font, sizeof used, &used), 0);
            EXPECT_EQ(std::wstring(used.lfFaceName), std::wstring(expected.lfFaceName));
            EXPECT_EQ(used.lfHeight, expected.lfHeight);
        }
    }
    EXPECT_EQ(expected.lfHeight, -MulDiv(9, dpi_, 72)) << "the 9-point message font";
}

// The labels show black text on the window's own background: nothing of a box of their own.
TEST_F(Win32Windows, LabelsShowBlackTextOnTheWindowsBackground) {
    showDialogByClick();
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    for (HWND label : {inMain(termListCaptionId), inMain(classListCaptionId), inMain(creditLabelId),
                       inDialog(nameCaptionId), inDialog(dialogClassCaptionId)}) {
        SCOPED_TRACE(input::windowTextUtf8(label));
        const input::Capture image = input::captureClientArea(label);
        ASSERT_GT(image.width, 0);
        // The credit line runs under the bottom row's buttons, which cover it there, and
        // past the window's client area, which ends inside the frame.
        RECT client{};
        GetClientRect(GetParent(label), &client);
        MapWindowPoints(GetParent(label), label, reinterpret_cast<POINT*>(&client), 2);
        const auto covered = [label, client, height = image.height](int x) {
            if (x < client.left || x >= client.right) return true;
            for (HWND button : {pushButton(layout::Control::SaveButton),
                                pushButton(layout::Control::RosterButton),
                                pushButton(layout::Control::AddMemberButton)}) {
                if (GetParent(button) != GetParent(label)) continue;
                RECT place{};
                GetWindowRect(button, &place);
                MapWindowPoints(nullptr, label, reinterpret_cast<POINT*>(&place), 2);
                if (x >= place.left && x < place.right && place.top < height && place.bottom > 0) {
                    return true;
                }
            }
            return false;
        };
        int backgroundPixels = 0;
        int blackPixels = 0;
        int otherPixels = 0;
        for (int i = 0; i < static_cast<int>(image.pixels.size()); ++i) {
            if (covered(i % image.width)) continue;
            const COLORREF pixel = image.pixels[static_cast<std::size_t>(i)];
            if (pixel == background) {
                ++backgroundPixels;
            } else if (pixel == RGB(0, 0, 0)) {
                ++blackPixels;
            } else {
                ++otherPixels;  // the text's smoothed edges
            }
        }
        // The text covers a small part of the label; the rest is the window's background.
        EXPECT_GT(backgroundPixels, 2 * (blackPixels + otherPixels));
        EXPECT_GT(blackPixels + otherPixels, 0) << "no text drawn";
        // The first and last rows lie above and below the one vertically centred line.
        for (int x = 0; x < image.width; ++x) {
            if (covered(x)) continue;
            EXPECT_EQ(image.at(x, 0), background);
            EXPECT_EQ(image.at(x, image.height - 1), background);
        }
    }
}

TEST_F(Win32Windows, GridDrawsItsTableSettings) {
    HWND table = grid().handle();
    EXPECT_NE(GetWindowLongW(table, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "sunken edge";
    RECT client{};
    GetClientRect(table, &client);
    const GridModel& model = scheduleGridModel();
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const GridRect cell = model.cellRect(row, column);
            EXPECT_EQ(cell.width, scaled(60, dpi_));
            EXPECT_EQ(cell.height, scaled(50, dpi_));
            // Every cell fits in the control: nothing to scroll to.
            EXPECT_LE(cell.right(), client.right - 1);
            EXPECT_LE(cell.bottom(), client.bottom - 1);
        }
    }
    EXPECT_FALSE(IsWindowVisible(grid().horizontalBar()));
    EXPECT_FALSE(IsWindowVisible(grid().verticalBar()));

    const input::Capture image = input::captureClientArea(table);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const GridRect cell = model.cellRect(row, column);
            const bool header = row == 0 || column == 0;
            // The bottom-right corner inside the grid lines, away from the text.
            EXPECT_EQ(image.at(cell.right() - 4, cell.bottom() - 4),
                      header ? RGB(96, 96, 96) : RGB(255, 255, 255));
            EXPECT_EQ(image.at(cell.right(), cell.top + cell.height / 2), RGB(0, 0, 0));
            EXPECT_EQ(image.at(cell.left + cell.width / 2, cell.bottom()), RGB(0, 0, 0));
        }
    }
    // The control's area beyond the last row and column is white.
    const GridRect last = model.cellRect(7, 5);
    EXPECT_EQ(image.at(last.right() + 2, last.bottom() + 2), RGB(255, 255, 255));
    // Header text in the window-text colour on the dark cells: "项目" in the corner.
    const GridRect corner = model.cellRect(0, 0);
    bool textSeen = false;
    for (int y = corner.top; y < corner.bottom(); ++y) {
        for (int x = corner.left; x < corner.right(); ++x) {
            textSeen = textSeen || image.at(x, y) == GetSysColor(COLOR_WINDOWTEXT);
        }
    }
    EXPECT_TRUE(textSeen);
}

TEST_F(Win32Windows, LongTextIsCutOffAtTheCellEdgeAndStoredWhole) {
    const Text wide = utf8ToText("计算机科学与技术2017级1班-张三、李四、王五");
    setCellText(1, 1, wide);
    EXPECT_EQ(getCellText(1, 1), wide);
    const input::Capture image = input::captureClientArea(grid().handle());
    const GridRect cell = scheduleGridModel().cellRect(1, 1);
    const GridRect next = scheduleGridModel().cellRect(1, 2);
    // The text reaches the cell's line but nothing of it shows in the next cell.
    bool inkInCell = false;
    bool inkInNext = false;
    for (int y = cell.top + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left; x < cell.right(); ++x) {
            inkInCell = inkInCell || image.at(x, y) != RGB(255, 255, 255);
        }
        for (int x = next.left; x < next.right(); ++x) {
            inkInNext = inkInNext || image.at(x, y) != RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(inkInCell);
    EXPECT_FALSE(inkInNext);
}

TEST_F(Win32Windows, CellsAreEditedInPlace) {
    HWND table = grid().handle();
    setCellText(2, 2, "\xd5\xc5\xc8\xfd\x81");  // 张三 and a byte that does not decode
    const GridRect cell = scheduleGridModel().cellRect(2, 2);
    const POINT middle{cell.left + cell.width / 2, cell.top + cell.height / 2};

    // A double click opens the editor over the cell; Escape leaves the stored bytes.
    input::doubleClick(table, middle);
    ASSERT_TRUE(scheduleGridModel().editing());
    HWND editor = grid().editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(IsWindowVisible(editor));
    EXPECT_EQ(GetFocus(), editor);
    input::typeText(editor, "X");
    input::pressKey(editor, VK_ESCAPE);
    EXPECT_FALSE(scheduleGridModel().editing());
    EXPECT_FALSE(IsWindowVisible(editor));
    EXPECT_EQ(getCellText(2, 2), "\xd5\xc5\xc8\xfd\x81");
    EXPECT_EQ(GetFocus(), table);

    // Typing over the current cell starts editing with what was typed; Return keeps it.
    input::typeText(table, "李");
    ASSERT_TRUE(scheduleGridModel().editing());
    input::typeText(editor, "四");
    input::pressKey(editor, VK_RETURN);
    EXPECT_EQ(getCellText(2, 2), utf8ToText("李四"));

    // The arrow keys move the current cell; F2 edits it; a click elsewhere keeps the edit.
    input::pressKey(table, VK_RIGHT);
    EXPECT_EQ(scheduleGridModel().current(), (GridCell{2, 3}));
    input::pressKey(table, VK_F2);
    ASSERT_TRUE(scheduleGridModel().editing());
    input::typeText(editor, "王五");
    input::click(table, {scheduleGridModel().cellRect(5, 5).left + 5,
                         scheduleGridModel().cellRect(5, 5).top + 5});
    EXPECT_FALSE(scheduleGridModel().editing());
    EXPECT_EQ(getCellText(2, 3), utf8ToText("王五"));
    EXPECT_EQ(scheduleGridModel().current(), (GridCell{5, 5}));
}

TEST_F(Win32Windows, DraggingALineResizesAndBringsScrollBarsOnlyWhenNeeded) {
    HWND table = grid().handle();
    const GridModel& model = scheduleGridModel();
    const GridRect first = model.cellRect(1, 1);
    const int line = first.right();
    const int y = first.top + first.height / 2;
    // Drag column 1's right line far to the right.
    PostMessageW(table, WM_MOUSEMOVE, 0, MAKELPARAM(line, y));
    PostMessageW(table, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(line, y));
    PostMessageW(table, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(line + scaled(200, dpi_), y));
    PostMessageW(table, WM_LBUTTONUP, 0, MAKELPARAM(line + scaled(200, dpi_), y));
    input::runPending();
    EXPECT_EQ(model.columnWidth(1), scaled(60, dpi_) + scaled(200, dpi_));
    // The bars the model lays out, where it lays them out: the horizontal one takes room from
    // the rows, which then need the vertical one too.
    ASSERT_TRUE(model.scrolling().across.barShown);
    for (const auto& [bar, shown, place] :
         {std::tuple{grid().horizontalBar(), true, model.horizontalBarRect()},
          std::tuple{grid().verticalBar(), model.scrolling().down.barShown,
                     model.verticalBarRect()}}) {
        EXPECT_EQ(IsWindowVisible(bar) != FALSE, shown);
        if (!shown) continue;
        const RECT at = placeInParent(bar);
        EXPECT_EQ(at.left, place.left);
        EXPECT_EQ(at.top, place.top);
        EXPECT_EQ(at.right - at.left, place.width);
        EXPECT_EQ(at.bottom - at.top, place.height);
    }
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    GetScrollInfo(grid().horizontalBar(), SB_CTL, &bar);
    EXPECT_EQ(bar.nMax - static_cast<int>(bar.nPage) + 1, model.scrolling().across.maximum);
    // The bar scrolls the body under the headers.
    SendMessageW(table, WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0),
                 reinterpret_cast<LPARAM>(grid().horizontalBar()));
    EXPECT_EQ(model.horizontalScroll(), model.scrolling().across.maximum);
    EXPECT_EQ(model.cellRect(0, 0).left, 0);

    // Dragged back, the grid is as it was, without bars.
    const int movedLine = model.cellRect(1, 1).right();
    PostMessageW(table, WM_MOUSEMOVE, 0, MAKELPARAM(movedLine, y));
    PostMessageW(table, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(movedLine, y));
    PostMessageW(table, WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(movedLine - scaled(200, dpi_) - model.horizontalScroll(), y));
    PostMessageW(table, WM_LBUTTONUP, 0, 0);
    input::runPending();
    SendMessageW(table, WM_HSCROLL, MAKEWPARAM(SB_TOP, 0),
                 reinterpret_cast<LPARAM>(grid().horizontalBar()));
    input::runPending();
    EXPECT_FALSE(IsWindowVisible(grid().horizontalBar()));
    EXPECT_FALSE(IsWindowVisible(grid().verticalBar()));
    EXPECT_EQ(model.horizontalScroll(), 0);
}

TEST_F(Win32Windows, ComboBoxIsTwentyPixelsClosedAndItsListShowsTenItems) {
    showDialogByClick();
    for (const ListRole list : allLists) {
        SCOPED_TRACE(listName(list));
        win32::ComboBox* box = listControl(list);
        for (int i = 0; i < 15; ++i) addItem(list, "item " + std::to_string(i));
        RECT closed{};
        GetWindowRect(box->handle(), &closed);
        EXPECT_EQ(closed.bottom - closed.top, scaled(20, dpi_));
        input::click(box->field(), {4, 4});
        SendMessageW(box->handle(), CB_SHOWDROPDOWN, TRUE, 0);
        HWND shown = box->list();
        ASSERT_TRUE(input::waitFor([shown] { return IsWindowVisible(shown) != FALSE; }));
        RECT inside{};
        GetClientRect(shown, &inside);
        const auto itemHeight = static_cast<int>(SendMessageW(shown, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(itemHeight, 0);
        EXPECT_GE(inside.bottom / itemHeight, win32::ComboBox::visibleItems);
        SendMessageW(box->handle(), CB_SHOWDROPDOWN, FALSE, 0);
        input::runPending();
    }
}

// A typed text is never a choice, also when it equals an item and the open list highlights that
// item as the user types, and the list closes on it with Return.
TEST_F(Win32Windows, TypedTextNeverChoosesAlsoWithTheListOpen) {
    const ListRole list = ListRole::ClassList;
    win32::ComboBox* box = listControl(list);
    for (const char* name : {"计算机1班", "计算机2班", "二班"}) addItem(list, utf8ToText(name));
    ChosenSpy chosen(list);
    input::click(box->field(), {4, 4});
    input::pressKey(box->field(), VK_DOWN);  // 计算机1班 chosen
    ASSERT_EQ(chosen.count(), 1);

    struct Ending {
        const char* name;
        bool openList;
        WPARAM key;
        const char* shownAfter;
    };
    // Escape closes the open list and leaves the typed text for Return or a focus change to undo.
    for (const Ending& ending : {Ending{"Return, list closed", false, VK_RETURN, "计算机1班"},
                                 Ending{"Return, list open", true, VK_RETURN, "计算机1班"},
                                 Ending{"Escape, list open", true, VK_ESCAPE, "二班"}}) {
        SCOPED_TRACE(ending.name);
        if (ending.openList) SendMessageW(box->handle(), CB_SHOWDROPDOWN, TRUE, 0);
        SendMessageW(box->field(), EM_SETSEL, 0, -1);
        input::typeText(box->field(), "二班");
        EXPECT_EQ(input::windowTextUtf8(box->handle()), "二班");
        input::pressKey(box->field(), ending.key);
        EXPECT_FALSE(IsWindowVisible(box->list()));
        EXPECT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosenIndex(list), 0);
        EXPECT_EQ(input::windowTextUtf8(box->handle()), ending.shownAfter);
    }
    // Leaving the field shows the chosen item again.
    SendMessageW(box->field(), EM_SETSEL, 0, -1);
    input::typeText(box->field(), "数学");
    input::click(grid().handle(), {scaled(100, dpi_), scaled(100, dpi_)});

    EXPECT_EQ(input::windowTextUtf8(box->handle()), "计算机1班");
    EXPECT_EQ(chosen.count(), 1);
}

// However the dialog was closed, "添加数据" brings it back in front, with the keyboard. (What it
// shows then: window_test.cpp.)
TEST_F(Win32Windows, TheDialogComesBackInFrontAfterEveryClose) {
    HWND dialog = addMemberDialog().dialog;
    struct Closer {
        const char* name;
        void (*close)(HWND dialog);
    };
    const Closer closers[] = {
        {"close box", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Escape", [](HWND) { input::pressKey(addMemberDialog().memberNameBox, VK_ESCAPE); }},
        {"Alt+F4", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }},
        {"hideAddMemberDialog", [](HWND) { hideAddMemberDialog(); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        showDialogByClick();
        input::click(addMemberDialog().memberNameBox, {4, 4});
        closer.close(dialog);
        input::runPending();
        ASSERT_FALSE(IsWindowVisible(dialog));
        showDialogByClick();
        EXPECT_EQ(GetForegroundWindow(), dialog);
        hideAddMemberDialog();
    }
}

// Without a hook (window_test.cpp has the hooks), a message is a box that holds every window of
// the program until it is answered.
TEST_F(Win32Windows, MessagesWithoutAHookShowATaskModalBox) {
    showDialogByClick();
    BoxAnswerer answerer(IDOK);
    showMessage("保存失败：磁盘已满", "信息：", MessageIcon::Warning);
    ASSERT_TRUE(answerer.seen);
    EXPECT_EQ(answerer.text, "保存失败：磁盘已满");
    EXPECT_EQ(answerer.caption, "信息：");
    EXPECT_FALSE(answerer.hadYesAndNo);
    // Every window of the program waits for the answer.
    EXPECT_TRUE(answerer.mainWindowDisabled);
    EXPECT_TRUE(answerer.dialogDisabled);
    EXPECT_TRUE(IsWindowEnabled(mainWindow().window));
}

TEST_F(Win32Windows, QuestionsWithoutAHookShowATaskModalYesNoBox) {
    for (const int answer : {IDYES, IDNO}) {
        BoxAnswerer answerer(answer);
        const bool yes = askYesNo("要替换它吗？", "另存为");
        ASSERT_TRUE(answerer.seen);
        EXPECT_EQ(yes, answer == IDYES);
        EXPECT_EQ(answerer.text, "要替换它吗？");
        EXPECT_EQ(answerer.caption, "另存为");
        EXPECT_TRUE(answerer.hadYesAndNo);
        EXPECT_EQ(answerer.defaultButton, IDNO);
        EXPECT_TRUE(answerer.mainWindowDisabled);
    }
}

}  // namespace
}  // namespace tavolin

namespace tavolin {
namespace {

// Answers the next save dialog with Cancel from a thread timer, noting which of the program's
// windows could still be used while it was open.
class SaveDialogCanceller {
public:
    SaveDialogCanceller() {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, &SaveDialogCanceller::tick);
    }
    ~SaveDialogCanceller() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    SaveDialogCanceller(const SaveDialogCanceller&) = delete;
    SaveDialogCanceller& operator=(const SaveDialogCanceller&) = delete;

    bool seen = false;
    bool mainWindowEnabled = true;
    bool dialogEnabled = true;
    bool rosterWindowEnabled = true;
    HWND owner = nullptr;

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        SaveDialogCanceller* self = current_;
        if (self == nullptr || self->seen) return;
        for (HWND dialog : input::visibleDialogs()) {
            self->seen = true;
            self->mainWindowEnabled = IsWindowEnabled(mainWindow().window) != FALSE;
            self->dialogEnabled = IsWindowEnabled(addMemberDialog().dialog) != FALSE;
            self->rosterWindowEnabled = IsWindowEnabled(rosterWindow().window) != FALSE;
            self->owner = GetWindow(dialog, GW_OWNER);
            input::pressButton(dialog, IDCANCEL);
            return;
        }
    }

    static inline SaveDialogCanceller* current_ = nullptr;
    UINT_PTR timer_ = 0;
};

// The save and open dialogs hold every window of the program, as the boxes do: a 填入 or a batch
// started meanwhile would change the table under a save in progress, or the roster under the list
// being opened. The open dialog belongs to the roster window while that is shown.
TEST_F(Win32Windows, SaveAndOpenDialogsHoldEveryWindowUntilTheyClose) {
    showDialogByClick();
    showRosterWindow();
    ASSERT_TRUE(input::waitFor([] { return IsWindowVisible(rosterWindow().window) != FALSE; }));
    {
        SCOPED_TRACE("save dialog");
        SaveDialogCanceller canceller;
        SaveDialogRequest request;
        request.initialFolder = std::filesystem::current_path();
        EXPECT_FALSE(askSaveFilePath(request).has_value());
        ASSERT_TRUE(canceller.seen);
        EXPECT_EQ(canceller.owner, mainWindow().window);
        EXPECT_FALSE(canceller.mainWindowEnabled);
        EXPECT_FALSE(canceller.dialogEnabled);
        EXPECT_FALSE(canceller.rosterWindowEnabled);
    }
    {
        SCOPED_TRACE("open dialog");
        SaveDialogCanceller canceller;
        OpenDialogRequest request;
        request.initialFolder = std::filesystem::current_path();
        EXPECT_FALSE(askOpenFilePath(request).has_value());
        ASSERT_TRUE(canceller.seen);
        EXPECT_EQ(canceller.owner, rosterWindow().window);
        EXPECT_FALSE(canceller.mainWindowEnabled);
        EXPECT_FALSE(canceller.dialogEnabled);
        EXPECT_FALSE(canceller.rosterWindowEnabled);
    }
    for (HWND window : {mainWindow().window, addMemberDialog().dialog, rosterWindow().window}) {
        EXPECT_TRUE(IsWindowEnabled(window));
    }
    // Without the roster window on screen, the open dialog belongs to the main window.
    hideRosterWindow();
    SaveDialogCanceller canceller;
    EXPECT_FALSE(askOpenFilePath({std::filesystem::current_path()}).has_value());
    ASSERT_TRUE(canceller.seen);
    EXPECT_EQ(canceller.owner, mainWindow().window);
}

}  // namespace
}  // namespace tavolin
