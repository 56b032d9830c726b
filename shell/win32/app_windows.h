#pragma once
// The Win32 front-end's windows: the controls of both windows by role, for the front-end itself
// and for its tests. Valid between createWindows and destroyWindowsForTest. Each control also has
// its id in its window (GetDlgItem), named after the control's name in the windows (组合框1, 按钮4,
// ...).

#include <windows.h>

#include <array>
#include <optional>

#include "shell/control_roles.h"
#include "shell/layout.h"
#include "shell/roster_window_model.h"
#include "shell/win32/dpi.h"

namespace tavolin {

namespace win32 {
class ComboBox;
class ScheduleGrid;
}  // namespace win32

// A control's id in its window: one for every role of the layout, and one for every command of
// the roster window.
constexpr int controlId(layout::Control control) {
    return 101 + static_cast<int>(control);
}

enum ControlId : int {
    // The main window.
    termListCaptionId = controlId(layout::Control::TermListCaption),    // 透明标签1
    termListId = controlId(layout::Control::TermList),                  // 组合框1
    loadTermsButtonId = controlId(layout::Control::LoadTermsButton),    // 按钮4
    classListCaptionId = controlId(layout::Control::ClassListCaption),  // 透明标签2
    classListId = controlId(layout::Control::ClassList),                // 组合框2
    scheduleGridId = controlId(layout::Control::ScheduleGrid),          // 高级表格1
    saveButtonId = controlId(layout::Control::SaveButton),              // 按钮3
    addMemberButtonId = controlId(layout::Control::AddMemberButton),    // 按钮2
    creditLabelId = controlId(layout::Control::CreditLine),             // 透明标签3
    rosterButtonId = controlId(layout::Control::RosterButton),          // 按钮5
    // The add-member dialog.
    nameCaptionId = controlId(layout::Control::NameCaption),                // 透明标签1
    memberNameBoxId = controlId(layout::Control::MemberNameBox),            // 编辑框1
    dialogClassCaptionId = controlId(layout::Control::DialogClassCaption),  // 透明标签2
    dialogClassListId = controlId(layout::Control::DialogClassList),        // 组合框1
    fillInButtonId = controlId(layout::Control::FillInButton),              // 按钮1
    // The roster window.
    memberTableId = controlId(layout::Control::MemberTable),                        // 成员表
    rosterStatusId = controlId(layout::Control::StatusLine),                        // 名单状态
    listCaptionId = controlId(layout::Control::ListCaption),                        // 名单说明
    listBoxId = controlId(layout::Control::ListBox),                                // 名单文本
    previewTableId = controlId(layout::Control::PreviewTable),                      // 预览表
    correctionNameCaptionId = controlId(layout::Control::CorrectionNameCaption),    // 姓名说明
    correctionNameId = controlId(layout::Control::CorrectionName),                  // 改姓名
    correctionClassCaptionId = controlId(layout::Control::CorrectionClassCaption),  // 班级说明
    correctionClassId = controlId(layout::Control::CorrectionClass),                // 改班级
    batchSummaryId = controlId(layout::Control::SummaryLine),                       // 名单检查
    progressBarId = controlId(layout::Control::ProgressBar),                        // 进度条
    progressTextId = controlId(layout::Control::ProgressText),                      // 进度
    // The roster window's buttons: this id plus the RosterCommand.
    rosterButtonBaseId = 351,
};
static_assert(controlId(layout::Control::ProgressText) < rosterButtonBaseId);

struct MainWindowControls {
    HWND window = nullptr;
    HWND termListCaption = nullptr;
    win32::ComboBox* termList = nullptr;
    HWND classListCaption = nullptr;
    win32::ComboBox* classList = nullptr;
    win32::ScheduleGrid* scheduleGrid = nullptr;
    HWND creditLabel = nullptr;
};

struct AddMemberDialogControls {
    HWND dialog = nullptr;
    HWND nameCaption = nullptr;
    HWND memberNameBox = nullptr;
    HWND classListCaption = nullptr;
    win32::ComboBox* dialogClassList = nullptr;
};

// The roster window's controls; all nullptr until it is first shown.
struct RosterWindowControls {
    HWND window = nullptr;
    HWND memberTable = nullptr;  // a list view with LVS_OWNERDATA
    HWND statusLine = nullptr;
    HWND listCaption = nullptr;
    HWND listBox = nullptr;    // multi-line EDIT
    HWND lineTable = nullptr;  // a list view with LVS_OWNERDATA
    HWND nameField = nullptr;
    HWND classField = nullptr;  // a CBS_DROPDOWN combo box
    HWND summaryLine = nullptr;
    HWND progressBar = nullptr;
    HWND progressText = nullptr;
    // By RosterCommand.
    std::array<HWND, rosterCommandCount> buttons{};
};

MainWindowControls& mainWindow();
RosterWindowControls& rosterWindow();
// The dialog's controls; the dialog is made on first use (once the main window is there).
AddMemberDialogControls& addMemberDialog();
// The dialog, or nullptr while it has not been made.
HWND addMemberDialogIfMade();
// The push button of the main window or the dialog with the role; nullptr without windows.
HWND pushButton(layout::Control role);
// The combo box that shows the list; nullptr without windows.
win32::ComboBox* listControl(ListRole list);

namespace win32 {

// The windows' client areas at 96 DPI (the frame comes around them, whatever its size).
constexpr SIZE toSize(layout::Size size) {
    return {size.width, size.height};
}
constexpr SIZE mainWindowSize = toSize(layout::mainWindowSize);
constexpr SIZE addMemberDialogSize = toSize(layout::addMemberDialogSize);
constexpr SIZE rosterWindowSize = toSize(layout::rosterWindowSize);
// The place of the control with the id at 96 DPI (a combo box's: its closed size); an empty one
// for an id of none.
LayoutRect layoutOf(int controlId);
// The font of the window's controls and the DPI the window is laid out for.
HFONT fontOf(HWND window);
int layoutDpiOf(HWND window);

// Keyboard navigation of the program's windows (Tab between the controls, Escape closes the
// dialog): true when the message was taken for it and must not be dispatched again.
bool takeDialogKey(MSG& message);
// Set while the keyboard navigation moves the focus (Tab): a control that takes the focus then
// knows the user came by the keyboard.
extern bool focusMovingByKeyboard;

// How the preview table draws a line (the marked and the dropped ones stand out).
struct PreviewLineLook {
    std::optional<COLORREF> background;  // none: the table's own
    std::optional<COLORREF> text;
    bool struckOut = false;
};
PreviewLineLook previewLineLook(const RosterPreviewLine& line);

}  // namespace win32
}  // namespace tavolin
