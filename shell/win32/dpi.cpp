/*
 * Finds the DPI of the process, of a window or of a point on the screen, and scales layout numbers
 * given at 96 DPI to it. Functions that only newer Windows exports are looked up at run time
 * through lookUp and cached in function statics. When they are absent or fail, each function falls
 * back to the plain call, to the system DPI read from the screen's device context, or to
 * standardDpi. becomeDpiAware tries per-monitor awareness v2, then v1, then the per-monitor
 * setting of shcore.dll, and last system awareness.
 */
#include "shell/win32/dpi.h"

namespace tavolin::win32 {
namespace {

// DPI_AWARENESS_CONTEXT values (Windows 10), not in the Windows 7 headers.
const HANDLE perMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE perMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
constexpr int processPerMonitorDpiAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE (Windows 8.1)
constexpr int monitorEffectiveDpi = 0;        // MDT_EFFECTIVE_DPI

// Uses a module already loaded, and loads one from the system folder only when it is not; nullptr
// when either the module or the export is missing.
template <typename Function>
Function lookUp(const wchar_t* module, const char* name) {
    HMODULE library = GetModuleHandleW(module);
    if (library == nullptr) {
        // shcore.dll is not loaded into every process, and does not exist before Windows 8.1.
        library = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (library == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// LOGPIXELSY of the screen; standardDpi when there is no device context or the value is not
// positive.
int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : standardDpi;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : standardDpi;
}

}  // namespace

void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (const auto setContext =
            lookUp<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        // v1 is tried only when the system refuses v2.
        if (setContext(perMonitorAwareV2) || setContext(perMonitorAware)) return;
        if (GetLastError() == ERROR_ACCESS_DENIED) return;  // set already (manifest)
    }
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (const auto setAwareness = lookUp<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(setAwareness(processPerMonitorDpiAware))) return;
    }
    // The last resort: system-DPI awareness, which every version offers.
    SetProcessDPIAware();
}

// GetDpiForWindow is looked up once; a null window or an answer of 0 falls back to the system DPI.
int dpiOfWindow(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = lookUp<GetDpi>(L"user32.dll", "GetDpiForWindow");
    if (getDpi != nullptr && window != nullptr) {
        if (const UINT dpi = getDpi(window); dpi > 0) return static_cast<int>(dpi);
    }
    return systemDpi();
}

int dpiAtPoint(POINT point) {
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpi = lookUp<GetDpi>(L"shcore.dll", "GetDpiForMonitor");
    if (getDpi != nullptr) {
        UINT x = 0;
        UINT y = 0;
        HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY);
        // The vertical DPI is used, the same axis as LOGPIXELSY in systemDpi.
        if (SUCCEEDED(getDpi(monitor, monitorEffectiveDpi, &x, &y)) && y > 0) {
            return static_cast<int>(y);
        }
    }
    return systemDpi();
}

// MulDiv rounds rather than truncates: 10 pixels at 144 DPI give 15, and 5 give 8 (7.5 rounded).
int scaled(int pixels, int dpi) {
    return MulDiv(pixels, dpi, standardDpi);
}

LayoutRect scaled(const LayoutRect& rect, int dpi) {
    // Edges rather than sizes are scaled, so that controls that meet at 96 DPI still meet.
    const int left = scaled(rect.left, dpi);
    const int top = scaled(rect.top, dpi);
    // Left 5 and width 5 at 144 DPI give left 8 and width MulDiv(10)=15 minus 8, which is 7, so a
    // neighbour starting at 10 begins at 15; scaling the width alone would give 8 and overlap it
    // by one pixel.
    return {left, top, scaled(rect.left + rect.width, dpi) - left,
            scaled(rect.top + rect.height, dpi) - top};
}

// The monitor's work area leaves out the taskbar. If that fails, SPI_GETWORKAREA gives the work
// area, and the full screen stays when it fails too.
RECT workAreaAt(POINT point) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return info.rcWork;
    }
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The caller gets the message font of the non-client metrics at `dpi`. With
// SystemParametersInfoForDpi the metrics already come at that DPI; otherwise the stock GUI font is
// the last resort.
HFONT createUiFont(int dpi) {
    using MetricsForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto metricsForDpi =
        lookUp<MetricsForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (metricsForDpi != nullptr && metricsForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics,
                                                  0, static_cast<UINT>(dpi))) {
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    // The metrics come at the system DPI.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, systemDpi());
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int systemMetric(int index, int dpi) {
    using MetricForDpi = int(WINAPI*)(int, UINT);
    static const auto metricForDpi = lookUp<MetricForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
    if (metricForDpi != nullptr) return metricForDpi(index, static_cast<UINT>(dpi));
    // Scaled from the system DPI when GetSystemMetricsForDpi is missing: a metric of 17 at 96
    // becomes 26 at 144.
    return MulDiv(GetSystemMetrics(index), dpi, systemDpi());
}

// The outer window size whose client area is `client`, without a menu; the DPI-aware call gives
// the frame at `dpi`.
SIZE outerSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        lookUp<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT rect{0, 0, client.cx, client.cy};
    // Before Windows 10 a window is at the system DPI, whose frame AdjustWindowRectEx gives.
    const BOOL adjusted = adjustForDpi != nullptr
                              ? adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))
                              : AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    if (!adjusted) {
        // Starts again from the client size before the plain call.
        rect = {0, 0, client.cx, client.cy};
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace tavolin::win32
