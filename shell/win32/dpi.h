#pragma once
// The display's DPI as the Win32 front-end meets it: the windows' sizes and positions are those
// of a 96-DPI screen, scaled to the DPI of the monitor a window is on, and so are their fonts.
// Functions newer than Windows 7 are looked up at run time; where they are missing (or refused,
// as Wine refuses some), the system DPI stands in.

#include <windows.h>

#include "shell/layout.h"

namespace tavolin::win32 {

constexpr int standardDpi = 96;

// A rectangle of the 96-DPI layout (or of it scaled to a DPI).
using LayoutRect = layout::Rect;

constexpr COLORREF toColorRef(const layout::Colour& colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

// Asks to be told each monitor's own DPI (per-monitor awareness), else the system DPI. The
// manifest asks for the same; a refusal because it is already set is harmless.
void becomeDpiAware();
// The DPI a window is shown at.
int dpiOfWindow(HWND window);
// The DPI of the monitor that holds the point (before any window is there).
int dpiAtPoint(POINT point);
int scaled(int pixels, int dpi);
LayoutRect scaled(const LayoutRect& rect, int dpi);
// The work area (the screen without task bars) of the monitor nearest the point.
RECT workAreaAt(POINT point);
// The system's font for messages and dialogs at the DPI; the caller deletes it.
HFONT createUiFont(int dpi);
// A system metric (SM_CXVSCROLL, ...) at the DPI.
int systemMetric(int index, int dpi);
// The outer size of a top-level window of the styles whose client area is `client`, with the
// frame the system draws for them at the DPI.
SIZE outerSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace tavolin::win32
