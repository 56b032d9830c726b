#pragma once
// Where every control of the program's windows stands and what it says before the program says
// anything, for every front-end: one table per window (role, control name, caption, rectangle),
// the windows' sizes and titles, the credit line, the roster window's buttons and table columns,
// and the colours the front-ends paint with. Rectangles are client coordinates at 96 DPI; a
// front-end scales them to the DPI its window is shown at. Moving a control is one edit here.
//
// Every push button is a row of these tables with what its press means: a main-window or dialog
// button raises its ControlEvent, a roster window button gives its RosterCommand. The front-ends
// make every button of a table in one loop and forward its press, so a new button is its row
// (and, in the roster window, its command below) and the handler bound to what it means.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "shell/control_roles.h"

namespace tavolin {

// The buttons of the roster window, in the order of their rows in the layout.
enum class RosterCommand {
    // The member pane.
    Remove,         // "删除"
    Retry,          // "重试"
    RefillAll,      // "全部重新填入"
    Rebuild,        // "重建表格"
    ShowBatchPane,  // "批量添加…"
    // The batch pane.
    PasteList,         // "粘贴"
    OpenListFile,      // "打开文件…"
    ReadList,          // "读取名单"
    ApplyCorrection,   // "修改"
    DropLine,          // "移除此行" / "恢复此行"
    KeepRepeat,        // "保留重复" / "不保留重复"
    DropProblemLines,  // "移除有问题的行"
    StartBatch,        // "开始"
    ShowMemberPane,    // "返回名单"
    // Under both panes.
    CancelBatch,  // "取消"
};
inline constexpr int rosterCommandCount = static_cast<int>(RosterCommand::CancelBatch) + 1;

}  // namespace tavolin

namespace tavolin::layout {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Colour&) const = default;
};

// Every control of the program's windows by role, the roster window's buttons aside (they go by
// RosterCommand, see rosterButtons).
enum class Control {
    // The main window.
    TermListCaption,   // 透明标签1
    TermList,          // 组合框1
    LoadTermsButton,   // 按钮4
    ClassListCaption,  // 透明标签2
    ClassList,         // 组合框2
    ScheduleGrid,      // 高级表格1
    SaveButton,        // 按钮3
    AddMemberButton,   // 按钮2
    CreditLine,        // 透明标签3
    RosterButton,      // 按钮5
    // The add-member dialog.
    NameCaption,         // 透明标签1
    MemberNameBox,       // 编辑框1
    DialogClassCaption,  // 透明标签2
    DialogClassList,     // 组合框1
    FillInButton,        // 按钮1
    // The roster window.
    MemberTable,             // 成员表
    StatusLine,              // 名单状态
    ListCaption,             // 名单说明
    ListBox,                 // 名单文本
    PreviewTable,            // 预览表
    CorrectionNameCaption,   // 姓名说明
    CorrectionName,          // 改姓名
    CorrectionClassCaption,  // 班级说明
    CorrectionClass,         // 改班级
    SummaryLine,             // 名单检查
    ProgressBar,             // 进度条
    ProgressText,            // 进度
};
inline constexpr int controlCount = static_cast<int>(Control::ProgressText) + 1;

// The roster window's two panes share one area; what lies under them is always shown.
enum class Shown { Always, WithMemberPane, WithBatchPane };

struct ControlPlace {
    Control role;
    const char* name;     // the control's name in the window, UTF-8
    const char* caption;  // what it shows from the start, UTF-8; "" for nothing
    Rect rect;
    Shown shown = Shown::Always;
    // A push button's: the event its press raises; none for every other control.
    std::optional<ControlEvent> press = std::nullopt;
};

struct RosterButtonPlace {
    RosterCommand command;  // what its press gives
    const char* name;       // the control's name in the window, UTF-8
    const char* caption;    // its standard caption, UTF-8 (the program may change it)
    Rect rect;
    Shown shown;
    // The control it comes after in the window's Tab order; the buttons after one control keep
    // the table's order. A front-end whose panes put the buttons last may leave this aside.
    Control follows;
};

enum class Window { Main, AddMemberDialog, Roster };

struct WindowLayout {
    const char* name;   // the window's name, UTF-8
    const char* title;  // its caption bar, UTF-8
    Size size;          // the client area
    std::span<const ControlPlace> controls;
};

// The windows' client areas.
inline constexpr Size mainWindowSize{380, 548};
inline constexpr Size addMemberDialogSize{245, 134};
inline constexpr Size rosterWindowSize{600, 460};

const WindowLayout& windowLayout(Window window);
// The window the control is in.
Window windowOf(Control control);
const ControlPlace& place(Control control);
// By RosterCommand.
std::span<const RosterButtonPlace> rosterButtons();
const RosterButtonPlace& rosterButton(RosterCommand command);

// The credit line spans the main window's width under the buttons' ends; its text is centred
// between "成员名单" and "添加数据" (x from creditSpanLeft to creditSpanRight), cut short with an
// ellipsis where it does not fit.
inline constexpr const char* creditText = "Tavolin 1.1.1.0 · 空闲时间表";
inline constexpr int creditSpanLeft = 140;
inline constexpr int creditSpanRight = 300;

// The roster window's tables: every column's width (one per heading of RosterWindowModel), the
// last one then taking what is left.
inline constexpr std::array<int, 5> memberColumnWidths = {80, 140, 130, 140, 56};
inline constexpr std::array<int, 4> lineColumnWidths = {40, 70, 110, 100};
// The roster window's two panes take this area; the progress strip lies under it.
inline constexpr Rect rosterPaneArea{0, 0, rosterWindowSize.width, 380};

// The schedule grid: the padding between a cell's left edge and its text, and the pixels one
// click on a scroll bar's arrow moves (the cells' sizes are GridModel's).
inline constexpr int gridCellTextMargin = 3;
inline constexpr int gridScrollStep = 20;

// The colours the front-ends paint with (the selection and the headers' text are the system's).
inline constexpr Colour labelText{0, 0, 0};
inline constexpr Colour gridBackground{255, 255, 255};
inline constexpr Colour gridText{0, 0, 0};
inline constexpr Colour gridLines{0, 0, 0};
inline constexpr Colour gridHeaderBackground{96, 96, 96};
// A preview line that needs the user's word stands out; a dropped one is greyed and struck out.
inline constexpr Colour markedLineBackground{255, 236, 179};
inline constexpr Colour droppedLineText{128, 128, 128};

}  // namespace tavolin::layout
