#pragma once
// The Win32 front-end's plain controls: a label, a push button, a one-line edit box, each a thin
// wrapper around the system's control; and the way a window hands its children's notifications
// (WM_COMMAND) to the wrapper of the child that sent them.

#include <windows.h>

#include "shell/win32/dpi.h"

namespace tavolin::win32 {

// What a control does when it tells its parent something (BN_CLICKED, CBN_SELENDOK, ...).
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void command(WORD code) = 0;
    // What a common control tells its parent through WM_NOTIFY (list views); the answer goes back
    // to the control.
    virtual LRESULT notify(NMHDR& header) {
        (void)header;
        return 0;
    }
};

// The wrapper of a child control, kept in the control's user data; nullptr for none.
void setCommandTarget(HWND control, CommandTarget* target);
CommandTarget* commandTargetOf(HWND control);

// Each control is made at its place in pixels of its window's client area, so that nothing needs
// to move it at start-up.

// A text on the window's own background, in black, on one line, vertically centred (the parent
// paints it so through WM_CTLCOLORSTATIC and paintLabel). Clicks pass through it.
HWND createLabel(HWND parent, int id, const wchar_t* text, bool centred, const LayoutRect& place);
bool isLabel(HWND control);
// WM_CTLCOLORSTATIC for a label: black text on the window's own background.
LRESULT paintLabel(HDC context);

class PushButton : public CommandTarget {
public:
    PushButton(HWND parent, int id, const wchar_t* text, void (*clicked)(),
               const LayoutRect& place);
    HWND handle() const { return button_; }
    void command(WORD code) override;

private:
    HWND button_ = nullptr;
    void (*clicked_)() = nullptr;
};

// The member name box: one line, scrolled sideways as the user types.
HWND createEditBox(HWND parent, int id, const LayoutRect& place);

}  // namespace tavolin::win32
