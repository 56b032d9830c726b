/*
 * Holds each window's control table and the roster window's button table as constant arrays, and
 * finds a row by role or command through plain indexing. The indexing holds because compile-time
 * checks demand three things. Taken window after window, the tables must list every Control once
 * in enumeration order. The button table must list every RosterCommand once in order. Each button
 * must follow a roster control shown with the same pane. A table out of step stops the build.
 */
#include "shell/layout.h"

#include "shell/roster_window_model.h"

namespace tavolin::layout {
namespace {

using enum Control;

// Rows run in the order of the main window's roles in Control; place() finds a row by its offset
// from the table's first role, so no row can be moved or dropped on its own.
constexpr ControlPlace mainWindowControls[] = {
    {TermListCaption, "透明标签1", "学期列表", {16, 8, 56, 24}},
    {TermList, "组合框1", "", {72, 8, 168, 20}},
    {LoadTermsButton,
     "按钮4",
     "加载学期",
     {256, 16, 97, 40},
     Shown::Always,
     ControlEvent::LoadTermsClicked},
    {ClassListCaption, "透明标签2", "班级列表", {16, 37, 56, 24}},
    {ClassList, "组合框2", "", {72, 41, 168, 20}},
    {ScheduleGrid, "高级表格1", "", {8, 72, 368, 408}},
    {SaveButton, "按钮3", "保存", {11, 482, 60, 30}, Shown::Always, ControlEvent::SaveClicked},
    {AddMemberButton,
     "按钮2",
     "添加数据",
     {300, 482, 60, 30},
     Shown::Always,
     ControlEvent::AddMemberClicked},
    // The text is creditText, drawn in its span.
    {CreditLine, "透明标签3", "", {0, 485, 380, 24}},
    {RosterButton,
     "按钮5",
     "成员名单",
     {80, 482, 60, 30},
     Shown::Always,
     ControlEvent::RosterClicked},
};

constexpr ControlPlace addMemberDialogControls[] = {
    {NameCaption, "透明标签1", "姓名", {8, 8, 56, 24}},
    {MemberNameBox, "编辑框1", "", {64, 8, 160, 24}},
    {DialogClassCaption, "透明标签2", "班级列表", {8, 37, 56, 24}},
    {DialogClassList, "组合框1", "", {64, 40, 168, 20}},
    {FillInButton, "按钮1", "填入", {72, 72, 104, 24}, Shown::Always, ControlEvent::FillInClicked},
};

// The member pane's and the batch pane's controls overlap inside rosterPaneArea and are told apart
// only by their Shown value; the progress bar and its text lie under the panes, so they are always
// shown.
constexpr ControlPlace rosterWindowControls[] = {
    {MemberTable, "成员表", "", {8, 8, 568, 300}, Shown::WithMemberPane},
    {StatusLine, "名单状态", "", {8, 350, 568, 22}, Shown::WithMemberPane},
    {ListCaption,
     "名单说明",
     "每行一人：姓名、班级之间用 Tab、逗号或空格隔开（可从表格软件中复制）",
     {8, 6, 568, 22},
     Shown::WithBatchPane},
    {ListBox, "名单文本", "", {8, 30, 200, 244}, Shown::WithBatchPane},
    {PreviewTable, "预览表", "", {216, 30, 360, 188}, Shown::WithBatchPane},
    {CorrectionNameCaption, "姓名说明", "姓名", {216, 224, 28, 24}, Shown::WithBatchPane},
    {CorrectionName, "改姓名", "", {244, 224, 72, 24}, Shown::WithBatchPane},
    {CorrectionClassCaption, "班级说明", "班级", {320, 224, 28, 24}, Shown::WithBatchPane},
    {CorrectionClass, "改班级", "", {348, 224, 160, 24}, Shown::WithBatchPane},
    {SummaryLine, "名单检查", "", {8, 314, 568, 22}, Shown::WithBatchPane},
    {ProgressBar, "进度条", "", {8, 386, 380, 20}},
    {ProgressText, "进度", "", {396, 384, 96, 24}},
};

// Rows run in RosterCommand order, which rosterButton() indexes by; each button's last field names
// a roster control with the same Shown value, so CancelBatch, shown always, follows the
// always-shown ProgressText.
constexpr RosterButtonPlace rosterButtonPlaces[] = {
    {RosterCommand::Remove, "删除", "删除", {8, 316, 64, 28}, Shown::WithMemberPane, MemberTable},
    {RosterCommand::Retry, "重试", "重试", {80, 316, 64, 28}, Shown::WithMemberPane, MemberTable},
    {RosterCommand::RefillAll,
     "全部重新填入",
     "全部重新填入",
     {152, 316, 100, 28},
     Shown::WithMemberPane,
     MemberTable},
    {RosterCommand::Rebuild,
     "重建表格",
     "重建表格",
     {260, 316, 80, 28},
     Shown::WithMemberPane,
     MemberTable},
    {RosterCommand::ShowBatchPane,
     "批量添加",
     "批量添加…",
     {496, 316, 80, 28},
     Shown::WithMemberPane,
     MemberTable},
    {RosterCommand::PasteList, "粘贴", "粘贴", {8, 280, 56, 28}, Shown::WithBatchPane, ListBox},
    {RosterCommand::OpenListFile,
     "打开文件",
     "打开文件…",
     {68, 280, 72, 28},
     Shown::WithBatchPane,
     ListBox},
    {RosterCommand::ReadList,
     "读取名单",
     "读取名单",
     {144, 280, 64, 28},
     Shown::WithBatchPane,
     ListBox},
    {RosterCommand::ApplyCorrection,
     "修改",
     "修改",
     {512, 224, 64, 24},
     Shown::WithBatchPane,
     CorrectionClass},
    {RosterCommand::DropLine,
     "移除此行",
     "移除此行",
     {216, 252, 72, 28},
     Shown::WithBatchPane,
     CorrectionClass},
    {RosterCommand::KeepRepeat,
     "保留重复",
     "保留重复",
     {292, 252, 80, 28},
     Shown::WithBatchPane,
     CorrectionClass},
    {RosterCommand::DropProblemLines,
     "移除有问题的行",
     "移除有问题的行",
     {376, 252, 104, 28},
     Shown::WithBatchPane,
     CorrectionClass},
    {RosterCommand::StartBatch,
     "开始",
     "开始",
     {416, 342, 72, 28},
     Shown::WithBatchPane,
     SummaryLine},
    {RosterCommand::ShowMemberPane,
     "返回名单",
     "返回名单",
     {496, 342, 80, 28},
     Shown::WithBatchPane,
     SummaryLine},
    {RosterCommand::CancelBatch, "取消", "取消", {496, 382, 80, 28}, Shown::Always, ProgressText},
};

// Indexed by Window, so the rows keep the order Main, AddMemberDialog, Roster; their control
// tables in this order are also the sequence everyRoleInOrder walks.
constexpr WindowLayout windows[] = {
    {"Tavolin", "Tavolin", mainWindowSize, mainWindowControls},
    {"AddMemberDialog", "", addMemberDialogSize, addMemberDialogControls},
    {"RosterWindow", RosterWindowModel::title, rosterWindowSize, rosterWindowControls},
};

// Every role once, in the order of the enumeration, and every command once: a control or a
// button left out would otherwise be found at the top-left corner with no size.
constexpr bool everyRoleInOrder() {
    // Counts across all three tables at once: the main window's ten rows must be roles 0 to 9, the
    // dialog's five 10 to 14, and the roster window's the rest, ending at controlCount.
    int next = 0;
    for (const WindowLayout& window : windows) {
        for (const ControlPlace& control : window.controls) {
            if (static_cast<int>(control.role) != next++) return false;
        }
    }
    return next == controlCount;
}
static_assert(everyRoleInOrder());

constexpr bool everyCommandInOrder() {
    int next = 0;
    for (const RosterButtonPlace& button : rosterButtonPlaces) {
        if (static_cast<int>(button.command) != next++) return false;
    }
    return next == rosterCommandCount;
}
static_assert(everyCommandInOrder());

// A button comes after a control of its own pane in the Tab order, so that every front-end that
// makes them by following controls finds it.
constexpr bool everyButtonFollowsItsPane() {
    for (const RosterButtonPlace& button : rosterButtonPlaces) {
        bool found = false;
        for (const ControlPlace& control : rosterWindowControls) {
            // Roles are unique, so at most one row matches; found is true only when the control
            // followed is in the roster window and shares the button's pane, so a button never
            // follows a control hidden with the other pane.
            if (control.role == button.follows) found = control.shown == button.shown;
        }
        if (!found) return false;
    }
    return true;
}
static_assert(everyButtonFollowsItsPane());

// Each table column needs exactly one width; a heading added without a width, or a width without a
// heading, stops the build.
static_assert(memberColumnWidths.size() == RosterWindowModel::memberHeadings.size());
static_assert(lineColumnWidths.size() == RosterWindowModel::lineHeadings.size());

}  // namespace

// Relies on windows listing the windows in the order of Window.
const WindowLayout& windowLayout(Window window) {
    return windows[static_cast<int>(window)];
}

Window windowOf(Control control) {
    // Relies on the enumeration grouping each window's controls: NameCaption is the dialog's first
    // role and MemberTable the roster window's first.
    if (control < NameCaption) return Window::Main;
    if (control < MemberTable) return Window::AddMemberDialog;
    return Window::Roster;
}

const ControlPlace& place(Control control) {
    const WindowLayout& window = windowLayout(windowOf(control));
    // The role's offset within its window's table: DialogClassList (13) less NameCaption (10)
    // gives row 3.
    return window.controls[static_cast<std::size_t>(control) -
                           static_cast<std::size_t>(window.controls.front().role)];
}

std::span<const RosterButtonPlace> rosterButtons() {
    return rosterButtonPlaces;
}

const RosterButtonPlace& rosterButton(RosterCommand command) {
    // Valid because everyCommandInOrder makes each command's value its row.
    return rosterButtonPlaces[static_cast<std::size_t>(command)];
}

}  // namespace tavolin::layout
