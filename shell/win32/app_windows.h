#pragma once
// The Win32 front-end's windows: the controls of both windows by role, for the front-end itself
// and for its tests. Valid between createWindows and destroyWindowsForTest. Each control also has
// its id in its window (GetDlgItem), named after the control's name in the windows (组合框1, 按钮4,
// ...).

#include <windows.h>

#include "shell/shell.h"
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
    // The add-member dialog.
    nameCaptionId = 201,   // 透明标签1
    memberNameBoxId,       // 编辑框1
    dialogClassCaptionId,  // 透明标签2
    dialogClassListId,     // 组合框1
    fillInButtonId,        // 按钮1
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
};

struct AddMemberDialogControls {
    HWND dialog = nullptr;
    HWND nameCaption = nullptr;
    HWND memberNameBox = nullptr;
    HWND classListCaption = nullptr;
    win32::ComboBox* dialogClassList = nullptr;
    HWND fillInButton = nullptr;
};

MainWindowControls& mainWindow();
AddMemberDialogControls& addMemberDialog();
// The combo box that shows the list; nullptr without windows.
win32::ComboBox* listControl(ListRole list);

namespace win32 {

// The layout at 96 DPI: the windows' outer sizes and each control's place in its window.
constexpr SIZE mainWindowSize{380, 548};
constexpr SIZE addMemberDialogSize{245, 134};
// The place of the control with the id (a combo box's: its closed size).
LayoutRect layoutOf(int controlId);
// The font of the window's controls and the DPI the window is laid out for.
HFONT fontOf(HWND window);
int layoutDpiOf(HWND window);

// Keyboard navigation of the program's windows (Tab between the controls, Escape closes the
// dialog): true when the message was taken for it and must not be dispatched again.
bool takeDialogKey(MSG& message);

}  // namespace win32
}  // namespace tavolin
