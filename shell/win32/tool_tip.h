#pragma once
// The Win32 front-end's tooltip: a tooltip control with one tool over a window, whose text the
// tool's window gives when asked (TTN_GETDISPINFO). Either it shows by itself when the pointer
// rests on the tool (the tool's window relays its mouse messages), or, tracking, where and while
// the program says.

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

namespace tavolin::win32 {

class ToolTip {
public:
    struct Args {
        HWND owner = nullptr;
        UINT_PTR toolId = 0;
        bool tracking = false;
    };
    explicit ToolTip(const Args& args);
    // Owned, not a child window: it would outlive its owner.
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    HWND handle() const { return tip_; }
    bool shown() const { return tip_ != nullptr && IsWindowVisible(tip_) != FALSE; }
    // The tool's area in its window's client coordinates.
    void setToolRect(const RECT& rect);
    // The widest a line gets before it wraps, in pixels.
    void setMaxWidth(int pixels);
    void relay(const MSG& message);
    // Takes a shown tooltip away.
    void pop();
    // A tracking tooltip shown with its top-left corner at the point on the screen, and hidden.
    void showAt(POINT screen);
    void hide();

private:
    TOOLINFOW tool() const;

    HWND owner_;
    UINT_PTR toolId_;
    HWND tip_ = nullptr;
};

}  // namespace tavolin::win32
