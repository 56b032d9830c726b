#pragma once
// The Win32 front-end's plain controls: a label, a push button, a one-line and a multi-line edit
// box, a progress bar, each a thin wrapper around the system's control; and the way a window
// hands its children's notifications (WM_COMMAND) to the wrapper of the child that sent them.

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    PushButton(HWND parent, int id, const wchar_t* text, std::function<void()> clicked,
               const LayoutRect& place);
    HWND handle() const { return button_; }
    void command(WORD code) override;

private:
    HWND button_ = nullptr;
    std::function<void()> clicked_;
};

// The member name box: one line, scrolled sideways as the user types.
HWND createEditBox(HWND parent, int id, const LayoutRect& place);

// A child whose notifications run a function: for a control that needs no wrapper of its own.
class Notified : public CommandTarget {
public:
    Notified(HWND control, std::function<void(WORD code)> onCommand);
    ~Notified() override;
    Notified(const Notified&) = delete;
    Notified& operator=(const Notified&) = delete;
    void command(WORD code) override;

private:
    HWND control_;
    std::function<void(WORD)> onCommand_;
};

// A multi-line edit box of any length for a program's text with "\n" line breaks (the control
// shows a line break only as "\r\n"). `typed` hears every change the user makes, with the whole
// text; the program's own setText is not reported.
class MultiLineEdit : public CommandTarget {
public:
    MultiLineEdit(HWND parent, int id, const LayoutRect& place,
                  std::function<void(std::u16string text)> typed);
    ~MultiLineEdit() override;
    MultiLineEdit(const MultiLineEdit&) = delete;
    MultiLineEdit& operator=(const MultiLineEdit&) = delete;
    HWND handle() const { return edit_; }
    void setText(std::u16string_view text);
    void command(WORD code) override;

private:
    HWND edit_ = nullptr;
    std::function<void(std::u16string)> typed_;
    bool setting_ = false;
    // What setText last gave the control; none once the user changed it.
    std::optional<std::wstring> setByProgram_;
};

// A progress bar, hidden until first shown. Only what changed reaches the control: it follows
// every step of a long run.
class ProgressBar {
public:
    ProgressBar(HWND parent, int id, const LayoutRect& place);
    HWND handle() const { return bar_; }
    void show(int done, int maximum);
    void setVisible(bool visible);

private:
    HWND bar_ = nullptr;
};

// Shows or hides a control, sending nothing when it already is so.
void setVisible(HWND control, bool visible);

// A control's messages through a procedure of the program's first, as with SetWindowSubclass, but
// the link kept in the program's own memory: the system's subclass is a window property, and under
// Wine every message through it asks Wine's server for the property (a combo box's start-up alone
// sends hundreds). The procedure has the SUBCLASSPROC form; callControl stands for
// DefSubclassProc. One procedure per control; the link goes with the control.
void subclass(HWND control, SUBCLASSPROC procedure, DWORD_PTR data);
void removeSubclass(HWND control);
LRESULT callControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tavolin::win32
