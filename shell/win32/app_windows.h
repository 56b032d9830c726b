#pragma once
// The Win32 front-end's windows: the controls of both windows by role, for the front-end itself
// and for its tests. Valid between createWindows and destroyWindowsForTest. Each control also has
// its id in its window (GetDlgItem), named after the control's name in the windows (组合框1, 按钮4,
// ...).

#include <windows.h>

#include <array>
#include <optional>

#include "shell/control_roles.h"
#include "shell/roster_window_model.h"
#include "shell/win32/dpi.h"

namespace tavolin {

namespace win32 {
class ComboBox;
class ScheduleGrid;
}  // namespace win32

enum ControlId : int {
    // The main window.
    termListCaptionId = 101,  // 透明标签1
    termListId,               // 组合框1
    loadTermsButtonId,        // 按钮4
    classListCaptionId,       // 透明标签2
    classListId,              // 组合框2
    scheduleGridId,           // 高级表格1
    saveButtonId,             // 按钮3
    addMemberButtonId,        // 按钮2
    creditLabelId,            // 透明标签3
    rosterButtonId,           // 按钮5
    // The add-member dialog.
    nameCaptionId = 201,   // 透明标签1
    memberNameBoxId,       // 编辑框1
    dialogClassCaptionId,  // 透明标签2
    dialogClassListId,     // 组合框1
    fillInButtonId,        // 按钮1
    // The roster window.
    memberTableId = 301,       // 成员表
    rosterStatusId,            // 名单状态
    listCaptionId,             // 名单说明
    listBoxId,                 // 名单文本
    previewTableId,            // 预览表
    correctionNameCaptionId,   // 姓名说明
    correctionNameId,          // 改姓名
    correctionClassCaptionId,  // 班级说明
    correctionClassId,         // 改班级
    batchSummaryId,            // 名单检查
    progressBarId,             // 进度条
    progressTextId,            // 进度
    // The roster window's buttons: this id plus the RosterCommand.
    rosterButtonBaseId = 351,
};

struct MainWindowControls {
    HWND window = nullptr;
    HWND termListCaption = nullptr;
    win32::ComboBox* termList = nullptr;
    HWND loadTermsButton = nullptr;
    HWND classListCaption = nullptr;
    win32::ComboBox* classList = nullptr;
    win32::ScheduleGrid* scheduleGrid = nullptr;
    HWND saveButton = nullptr;
    HWND addMemberButton = nullptr;
    HWND creditLabel = nullptr;
    HWND rosterButton = nullptr;
};

struct AddMemberDialogControls {
    HWND dialog = nullptr;
    HWND nameCaption = nullptr;
    HWND memberNameBox = nullptr;
    HWND classListCaption = nullptr;
    win32::ComboBox* dialogClassList = nullptr;
    HWND fillInButton = nullptr;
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
AddMemberDialogControls& addMemberDialog();
// The combo box that shows the list; nullptr without windows.
win32::ComboBox* listControl(ListRole list);

namespace win32 {

// The layout at 96 DPI: the windows' client areas (the frame comes around them, whatever its
// size) and each control's place in its window.
constexpr SIZE mainWindowSize{380, 548};
constexpr SIZE addMemberDialogSize{245, 134};
constexpr SIZE rosterWindowSize{600, 460};
// The place of the control with the id (a combo box's: its closed size).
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
