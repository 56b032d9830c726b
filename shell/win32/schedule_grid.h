#pragma once
// The Win32 front-end's schedule grid: one hand-drawn window that shows the GridModel. It paints
// the cells, keeps its scroll bars and its in-place editor (an EDIT child) in step with the model
// and forwards the mouse, the wheel and the keys to it. A body cell's tooltip (who is free there)
// shows when the pointer rests on the cell, and at the cell when the keyboard makes it current.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/grid_model.h"
#include "shell/win32/dpi.h"

namespace tavolin::win32 {

class ToolTip;

class ScheduleGrid {
public:
    // A child of `parent` with a sunken edge, at `place` in pixels.
    ScheduleGrid(GridModel& model, HWND parent, int id, const LayoutRect& place);
    ~ScheduleGrid();
    ScheduleGrid(const ScheduleGrid&) = delete;
    ScheduleGrid& operator=(const ScheduleGrid&) = delete;

    HWND handle() const { return window_; }
    HWND editor() const { return editor_; }
    HWND horizontalBar() const { return horizontalBar_; }
    HWND verticalBar() const { return verticalBar_; }
    GridModel& model() const { return model_; }
    // The tooltip of the cell under the pointer, and the one of the current cell reached by the
    // keyboard (a tracking tooltip at the cell's bottom-left). Each is made when first needed.
    HWND hoverTip();
    HWND keyTip();
    // The font of the cells and the editor, and the DPI its sizes are for.
    void setFont(HFONT font, int dpi);

private:
    static void registerClass();
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK editorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void follow();
    // The whole grid painted anew at the next paint.
    void repaint();
    void setViewport();
    void paint(HDC context, const RECT& area);
    void scrolled(HWND bar, WORD request);
    void wheel(int delta, bool sideways);
    void startEditing(std::optional<std::u16string> typed);
    void finishEditing(bool keep);
    ToolTip& madeHoverTip();
    ToolTip& madeKeyTip();
    void pointerMoved(UINT message, WPARAM wParam, LPARAM lParam);
    void relayToHoverTip(UINT message, WPARAM wParam, LPARAM lParam);
    void showKeyTip();
    void hideKeyTip();
    void hideHoverTip();
    LRESULT tipText(NMHDR& header);

    GridModel& model_;
    HWND window_ = nullptr;
    HWND editor_ = nullptr;
    HWND horizontalBar_ = nullptr;
    HWND verticalBar_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    GridCursor cursor_ = GridCursor::Normal;
    // The first half of a character beyond the BMP typed over a cell, until its second half comes.
    wchar_t highSurrogate_ = 0;
    // Wheel turns smaller than one notch, kept until they add up to one.
    int wheelRest_ = 0;
    // What each scroll bar was last set to: a cell's new text changes nothing of them, and
    // setting a bar costs the system several calls (a batch writes thousands of cells).
    struct BarSetting {
        bool shown = false;
        int page = 0;
        int maximum = 0;
        int position = 0;
        GridRect place;
        bool operator==(const BarSetting&) const = default;
    };
    std::optional<BarSetting> horizontalSetting_;
    std::optional<BarSetting> verticalSetting_;
    std::unique_ptr<ToolTip> hoverTip_;
    std::unique_ptr<ToolTip> keyTip_;
    // The pointer's last place in the client area, and the body cell there (none: outside the
    // body, or not yet known).
    POINT pointer_{-1, -1};
    std::optional<GridCell> pointerCell_;
    bool trackingLeave_ = false;
    // The whole client area is invalid: nothing is painted until the next WM_PAINT.
    bool repaintPending_ = false;
    // The text of the tooltip being shown; the tooltip reads it when asked for it.
    std::wstring tipText_;
};

}  // namespace tavolin::win32
