#pragma once
// The frame every window of the Win32 front-end has: a fixed client area at the DPI of its
// monitor with whatever frame the system draws around it, the system's message font, its
// controls laid out from the 96-DPI layout (layoutOf), the keyboard focus kept across
// activations, and its children's notifications handed to their wrappers.

#include <windows.h>

#include <functional>
#include <vector>

#include "shell/win32/app_windows.h"
#include "shell/win32/dpi.h"

namespace tavolin::win32 {

// One of the program's windows: its frame at the DPI of its monitor, its font, and the controls it
// lays out and whose notifications it forwards.
class TopWindow {
public:
    explicit TopWindow(layout::Window kind)
        : kind_(kind), clientSize_(toSize(layout::windowLayout(kind).size)) {}
    ~TopWindow() {
        if (font_ != nullptr) DeleteObject(font_);
    }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    HWND create(const wchar_t* className, const wchar_t* title);
    HWND window() const { return window_; }
    int dpi() const { return dpi_; }
    HFONT font() const { return font_; }

    // Where the control with the id goes at the window's DPI.
    LayoutRect place(int controlId) const { return scaled(layoutOf(controlId), dpi_); }
    void addCombo(ComboBox* combo) { combos_.push_back(combo); }
    void setGrid(ScheduleGrid* grid) { grid_ = grid; }
    // Runs after every laying out, for what the window's own code sizes (columns, list heights).
    void setAfterLayOut(std::function<void(bool move)> work) { afterLayOut_ = std::move(work); }
    // Gives every control the window's font and, with `move`, its place at the window's DPI
    // (the controls are made at their places: only a change of DPI moves them).
    void layOut(bool move);
    void centre();
    // Before the program takes the window down: its controls are no longer looked after, and
    // the window's end is no end of the program.
    void forgetControls() {
        combos_.clear();
        grid_ = nullptr;
        lastFocus_ = nullptr;
        afterLayOut_ = nullptr;
        forgotten_ = true;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void setDpi(int dpi);
    // Sizes the window so that its client area is the layout's at the window's DPI, its top-left
    // corner staying where it is.
    void fitFrame();

    layout::Window kind_;
    SIZE clientSize_;
    HWND window_ = nullptr;
    int dpi_ = standardDpi;
    HFONT font_ = nullptr;
    std::vector<ComboBox*> combos_;
    ScheduleGrid* grid_ = nullptr;
    std::function<void(bool move)> afterLayOut_;
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
    bool forgotten_ = false;
};

}  // namespace tavolin::win32
