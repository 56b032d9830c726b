/*
 * Shows a GridModel in a custom child window: it paints the cells, owns two scroll bars, an
 * in-place EDIT control and two tooltips, and passes mouse, wheel and keyboard input to the model.
 * The constructor passes this object as the window's creation data, and procedure stores it at
 * WM_NCCREATE so that onMessage handles later messages. The model reports each change through the
 * listener set in the constructor, which runs follow: that updates the bars and the editor's
 * place, then asks for a paint. Editing runs from startEditing to finishEditing, and the editor's
 * subclass procedure ends it on Return, Escape or lost focus. The destructor removes both model
 * callbacks and the stored pointer, so neither the model nor the window calls into a destroyed
 * grid.
 */
#include "shell/win32/schedule_grid.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "shell/front_end.h"
#include "shell/win32/app_windows.h"
#include "shell/win32/controls.h"
#include "shell/win32/dpi.h"
#include "shell/win32/tool_tip.h"
#include "shell/win32/wide_text.h"

namespace tavolin::win32 {
namespace {

// The window class that registerClass registers once per process and that each ScheduleGrid window
// is made of.
constexpr wchar_t gridClass[] = L"TavolinScheduleGrid";
// Lines one notch of the wheel scrolls, as the system's default.
constexpr int wheelLines = 3;
// The two tools of the grid's tooltips, the one message that shows the current cell's tooltip
// once a focus change is over, and the timer that takes it away again, as a hovered one goes.
constexpr UINT_PTR hoverToolId = 1;
// Both tooltips are tools of window_, so their notifications and relays are told apart by these
// ids and by the tooltip handles.
constexpr UINT_PTR keyToolId = 2;
// Lies in the WM_APP range, so it cannot clash with system messages. WM_SETFOCUS posts it, and
// onMessage handles it once the focus change has finished.
constexpr UINT showKeyTipMessage = WM_APP + 20;
// The only timer set on window_. WM_TIMER checks this id before it hides the key tooltip.
constexpr UINT_PTR keyTipTimer = 1;
// SetTimer counts milliseconds, so the key tooltip stays up for ten seconds unless something hides
// it sooner.
constexpr UINT keyTipShownFor = 10000;
// At 96 DPI: the widest a tooltip line gets before it wraps (the names come one a line).
constexpr int tipWidth = 480;

}  // namespace

// Registers the class only once. If RegisterClassExW fails, registered stays false and the next
// construction tries again. The class sets no background brush because WM_ERASEBKGND never erases.
void ScheduleGrid::registerClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Without CS_DBLCLKS the window never gets WM_LBUTTONDBLCLK, and onMessage starts editing on
    // that message.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &ScheduleGrid::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = gridClass;
    registered = RegisterClassExW(&windowClass) != 0;
}

namespace {

// Turns a width and height into right and bottom edges: left 10, width 30 gives right 40. An empty
// GridRect becomes an all-zero RECT, so IntersectRect in paint finds no overlap and the cell is
// skipped.
RECT toRect(const GridRect& rect) {
    return rect.isEmpty()
               ? RECT{0, 0, 0, 0}
               : RECT{rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

// ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour, so no
// brush has to be made. It leaves the context's background colour changed.
void fill(HDC context, const RECT& rect, COLORREF colour) {
    SetBkColor(context, colour);
    ExtTextOutW(context, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

// Passing this as the creation parameter lets procedure set window_ during CreateWindowExW, before
// the call returns. The scroll bars are made hidden and zero-sized, and follow later places and
// shows them. The model callbacks are set only after both bars exist, because follow configures
// them.
ScheduleGrid::ScheduleGrid(GridModel& model, HWND parent, int id, const LayoutRect& place)
    : model_(model) {
    registerClass();
    window_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, gridClass, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, place.left,
        place.top, place.width, place.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
    // The bars are children of the grid, so WM_HSCROLL and WM_VSCROLL come to onMessage with the
    // bar's handle. They have no WS_VISIBLE, so only follow shows them.
    const auto makeBar = [this](DWORD direction) {
        // The keyboard stays with the cells.
        return CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | direction, 0, 0, 0, 0, window_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    };
    horizontalBar_ = makeBar(SBS_HORZ);
    verticalBar_ = makeBar(SBS_VERT);
    // Every model change now runs follow, which moves the bars and the editor and asks for a
    // paint.
    model_.setChangeListener([this] { follow(); });
    // Lets the model end an open edit, keeping what was typed.
    model_.setEditEnder([this] { finishEditing(true); });
    // Gives the model the client size right away. WM_SIZE keeps it up to date after that.
    setViewport();
}

// Clearing GWLP_USERDATA sends any message that still reaches the window to DefWindowProcW in
// procedure, not to this freed object. The tooltips are destroyed here, before the remaining
// members go.
ScheduleGrid::~ScheduleGrid() {
    model_.setChangeListener(nullptr);
    model_.setEditEnder(nullptr);
    if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    hoverTip_.reset();
    keyTip_.reset();
}

// The tooltips are made when first needed: most starts of the program never show one.
ToolTip& ScheduleGrid::madeHoverTip() {
    // The width limit is set when the tooltip is made. setViewport sets it again whenever the
    // viewport changes.
    if (!hoverTip_) {
        hoverTip_ = std::make_unique<ToolTip>(ToolTip::Args{window_, hoverToolId, false});
        hoverTip_->setMaxWidth(scaled(tipWidth, dpi_));
    }
    return *hoverTip_;
}

// No width limit is set here, because showKeyTip sets one each time it shows this tooltip and so
// follows DPI changes.
ToolTip& ScheduleGrid::madeKeyTip() {
    if (!keyTip_) keyTip_ = std::make_unique<ToolTip>(ToolTip::Args{window_, keyToolId, true});
    return *keyTip_;
}

// Asking for the handle makes the tooltip if it does not exist yet.
HWND ScheduleGrid::hoverTip() {
    return madeHoverTip().handle();
}

HWND ScheduleGrid::keyTip() {
    return madeKeyTip().handle();
}

// Answers TTN_GETDISPINFOW. A request from the key tooltip gets the model's current cell, and any
// other request gets the hovered cell, if there is one. While a cell is being edited the text
// stays empty, so no tooltip shows over the editor.
LRESULT ScheduleGrid::tipText(NMHDR& header) {
    auto& request = reinterpret_cast<NMTTDISPINFOW&>(header);
    std::u16string text;
    if (!model_.editing()) {
        if (keyTip_ && header.hwndFrom == keyTip_->handle()) {
            const GridCell current = model_.current();
            text = cellToolTip(current.row, current.column);
        } else if (pointerCell_) {
            text = cellToolTip(pointerCell_->row, pointerCell_->column);
        }
    }
    // An empty text shows no tooltip.
    tipText_ = wideFromUtf16(text);
    // lpszText points into the member tipText_, not a local, so the text is still there when the
    // tooltip reads it after this call returns.
    request.lpszText = tipText_.data();
    // Empties the inline buffer and clears hinst, so the tooltip takes its text from lpszText and
    // not from a resource.
    request.szText[0] = L'\0';
    request.hinst = nullptr;
    return 0;
}

// Rebuilds the mouse message as a MSG from the queue, so the hover tooltip can time its show
// delay. lParam is in client coordinates, and MSG.pt has to be in screen coordinates, hence
// ClientToScreen.
void ScheduleGrid::relayToHoverTip(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG relayed{};
    relayed.hwnd = window_;
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(GetMessageTime());
    relayed.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window_, &relayed.pt);
    madeHoverTip().relay(relayed);
}

// The key tooltip goes on any real move. WM_MOUSELEAVE sets pointer_ to -1,-1, so the first move
// after the pointer comes back is never taken for a repeat.
void ScheduleGrid::pointerMoved(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The system repeats a move now and then without any movement.
    if (at.x == pointer_.x && at.y == pointer_.y) return;
    pointer_ = at;
    hideKeyTip();
    // TME_LEAVE asks for one WM_MOUSELEAVE only. That message clears trackingLeave_, so the next
    // entry asks again, and a failed request is retried on the next move.
    if (!trackingLeave_) {
        TRACKMOUSEEVENT leave{};
        leave.cbSize = sizeof leave;
        leave.dwFlags = TME_LEAVE;
        leave.hwndTrack = window_;
        trackingLeave_ = TrackMouseEvent(&leave) != FALSE;
    }
    const std::optional<GridCell> cell = model_.bodyCellAt({at.x, at.y});
    // An empty result also differs from a held cell, so moving off the body hides the tooltip too.
    if (cell != pointerCell_) {
        // Another cell is another tooltip: the shown one goes, and the new one shows once the
        // pointer rests, as when it comes to another tool.
        hideHoverTip();
        pointerCell_ = cell;
    }
    relayToHoverTip(message, wParam, lParam);
}

// With no hover tooltip made yet, there is only the remembered cell to forget.
void ScheduleGrid::hideHoverTip() {
    if (!hoverTip_) {
        pointerCell_.reset();
        return;
    }
    hoverTip_->pop();
    // A move outside every tool, so that the next move over the grid starts the tooltip's wait
    // anew.
    relayToHoverTip(WM_MOUSEMOVE, 0, MAKELPARAM(-32000, -32000));
    pointerCell_.reset();
}

// Hiding first means a repeated arrow key moves the tooltip and restarts its timer. It returns
// without showing anything while editing, when the grid lacks focus, when the cell is scrolled out
// of view, or when the cell has no tooltip text. The tooltip sits under the cell's bottom-left
// corner.
void ScheduleGrid::showKeyTip() {
    hideKeyTip();
    if (model_.editing() || GetFocus() != window_) return;
    hideHoverTip();
    const GridCell current = model_.current();
    const GridRect cell = model_.visibleCellRect(current.row, current.column);
    if (cell.isEmpty() || cellToolTip(current.row, current.column).empty()) return;
    POINT corner{cell.left, cell.top + cell.height};
    ClientToScreen(window_, &corner);
    ToolTip& tip = madeKeyTip();
    tip.setMaxWidth(scaled(tipWidth, dpi_));
    tip.showAt(corner);
    // Setting a timer with the same id replaces the old one, so the ten seconds count from the
    // latest show.
    SetTimer(window_, keyTipTimer, keyTipShownFor, nullptr);
}

// Does nothing unless the key tooltip is showing. Killing the timer keeps an old WM_TIMER from
// hiding a tooltip shown later.
void ScheduleGrid::hideKeyTip() {
    if (!keyTip_ || !keyTip_->shown()) return;
    KillTimer(window_, keyTipTimer);
    keyTip_->hide();
}

// Nothing here deletes the font, so the caller must keep it alive while the grid uses it. The DPI
// changes the scroll-bar width and the tooltip width, so the viewport is set again. WM_SETFONT
// passes the current dpi_, so there only the font changes.
void ScheduleGrid::setFont(HFONT font, int dpi) {
    font_ = font;
    dpi_ = dpi;
    if (editor_ != nullptr) SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    setViewport();
    repaint();
}

// The model gets the client area from 0,0 and the scroll-bar width at the current DPI, so it can
// leave room for the bars. The hover tooltip's single tool covers the whole client area.
void ScheduleGrid::setViewport() {
    RECT client{};
    GetClientRect(window_, &client);
    if (hoverTip_) {
        hoverTip_->setToolRect(client);
        hoverTip_->setMaxWidth(scaled(tipWidth, dpi_));
    }
    model_.setViewport({0, 0, client.right, client.bottom}, systemMetric(SM_CXVSCROLL, dpi_));
}

// repaintPending_ is cleared at the start of WM_PAINT, so only the first request after each paint
// invalidates. The whole window is invalidated without erasing, because paint covers every pixel.
void ScheduleGrid::repaint() {
    // Under Wine every invalidation is a request to its server, and a batch changes hundreds of
    // cells between two paints: the whole area waits for the next paint already.
    if (repaintPending_) return;
    InvalidateRect(window_, nullptr, FALSE);
    repaintPending_ = true;
}

// Runs on every model change. Each bar remembers its last setting and is left alone when nothing
// changed, which spares messages during a batch of changes.
void ScheduleGrid::follow() {
    const auto configure = [](HWND bar, const GridScrollAxis& axis, const GridRect& place,
                              int position, std::optional<BarSetting>& last) {
        const BarSetting setting{axis.barShown, axis.page, axis.maximum, position, place};
        if (last == setting) return;
        last = setting;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        // A scroll bar's last position is nMax - nPage + 1: the range is 0..maximum.
        const int page = std::max(1, axis.page);
        info.nMin = 0;
        info.nMax = axis.maximum + page - 1;
        info.nPage = static_cast<UINT>(page);
        info.nPos = position;
        // SIF_DISABLENOSCROLL greys the bar out, and does not hide it, when the range fits in the
        // page. It is redrawn only if shown.
        SetScrollInfo(bar, SB_CTL, &info, axis.barShown);
        SetWindowPos(bar, nullptr, place.left, place.top, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // SW_SHOWNA shows the bar without activating anything, so the focus stays where it is.
        ShowWindow(bar, axis.barShown ? SW_SHOWNA : SW_HIDE);
    };
    configure(horizontalBar_, model_.scrolling().across, model_.horizontalBarRect(),
              model_.horizontalScroll(), horizontalSetting_);
    configure(verticalBar_, model_.scrolling().down, model_.verticalBarRect(),
              model_.verticalScroll(), verticalSetting_);
    // While editing, the editor follows its cell as the grid scrolls or the layout changes.
    if (editor_ != nullptr && model_.editing()) {
        const GridRect place = model_.editorRect();
        // A cell scrolled out of view takes what was typed into it, rather than an unseen editor.
        if (place.isEmpty()) {
            finishEditing(true);
            return;
        }
        SetWindowPos(editor_, nullptr, place.left, place.top, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    repaint();
}

// Draws into any device context: WM_PAINT passes the off-screen one, WM_PRINTCLIENT the caller's.
// Of all rowCount × columnCount cells, it draws only those whose visible part meets area. Two
// nested SaveDC levels are used: the outer clips fills and grid lines to the visible part, and the
// inner clips the text to the cell's inside so the text never covers a line.
void ScheduleGrid::paint(HDC context, const RECT& area) {
    RECT client{};
    GetClientRect(window_, &client);
    const RECT view = toRect(model_.cellsView());
    const GridScrollLayout& scrolling = model_.scrolling();
    // The control's area outside the cells is white, as the body is.
    fill(context, view, toColorRef(layout::gridBackground));
    // The square where the two bars meet belongs to neither bar, so it gets the button face
    // colour.
    if (scrolling.across.barShown && scrolling.down.barShown) {
        fill(context, {view.right, view.bottom, client.right, client.bottom},
             GetSysColor(COLOR_BTNFACE));
    }
    // Without a font set, the stock GUI font is used so that text still shows.
    HGDIOBJ oldFont =
        SelectObject(context, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(context, TRANSPARENT);
    const bool focused = GetFocus() == window_;
    const int margin = scaled(layout::gridCellTextMargin, dpi_);
    // The pen is made for each paint. It is taken out of the context before DeleteObject, because
    // a selected object cannot be deleted.
    HPEN linePen = CreatePen(PS_SOLID, 1, toColorRef(layout::gridLines));
    HGDIOBJ oldPen = SelectObject(context, linePen);
    for (int row = 0; row < GridModel::rowCount; ++row) {
        for (int column = 0; column < GridModel::columnCount; ++column) {
            const RECT visible = toRect(model_.visibleCellRect(row, column));
            RECT overlap{};
            if (!IntersectRect(&overlap, &visible, &area)) continue;
            const RECT cell = toRect(model_.cellRect(row, column));
            // The cell's own area; its right and bottom pixel are the grid lines.
            RECT inside{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
            RECT shown{};
            IntersectRect(&shown, &inside, &visible);
            SaveDC(context);
            IntersectClipRect(context, visible.left, visible.top, visible.right, visible.bottom);
            COLORREF textColour = toColorRef(layout::gridText);
            // Body cells keep the white already filled over the whole view. The model decides the
            // look, and it is given the focus so it can show the current cell only while the grid
            // has the focus.
            switch (model_.cellLook(row, column, focused)) {
                case GridCellLook::Header:
                    fill(context, inside, toColorRef(layout::gridHeaderBackground));
                    textColour = GetSysColor(COLOR_WINDOWTEXT);
                    break;
                case GridCellLook::Current:
                    fill(context, inside, GetSysColor(COLOR_HIGHLIGHT));
                    textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
                    break;
                case GridCellLook::Body:
                    break;
            }
            SetTextColor(context, textColour);
            SaveDC(context);
            IntersectClipRect(context, shown.left, shown.top, shown.right, shown.bottom);
            // One line, left-aligned and vertically centred, cut off at the cell's edge.
            RECT textRect{inside.left + margin, inside.top, inside.right, inside.bottom};
            const std::u16string text = model_.shownText(row, column);
            // On Windows wchar_t is UTF-16, so the UTF-16 length is also the length of the wide
            // string. DT_NOCLIP leaves clipping to the clip rectangle set above.
            DrawTextW(context, wideFromUtf16(text).c_str(), static_cast<int>(text.size()),
                      &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            RestoreDC(context, -1);
            // A cell from x 10 to 40 gets its vertical line at x 39 and its horizontal line at y
            // bottom - 1. LineTo leaves out its end point, so the two lines fill exactly those
            // pixels.
            MoveToEx(context, cell.right - 1, cell.top, nullptr);
            LineTo(context, cell.right - 1, cell.bottom);
            MoveToEx(context, cell.left, cell.bottom - 1, nullptr);
            LineTo(context, cell.right, cell.bottom - 1);
            RestoreDC(context, -1);
        }
    }
    SelectObject(context, oldPen);
    DeleteObject(linePen);
    SelectObject(context, oldFont);
}

// Line steps use the scaled grid step, page steps use the bar's page size, and thumb drags use
// nTrackPos, which holds the full 32-bit position. SB_BOTTOM asks for nMax, past the last
// position: with nMax 699 and page 200, the model brings it back to 500. Other requests, such as
// SB_ENDSCROLL, change nothing.
void ScheduleGrid::scrolled(HWND bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    const int step = scaled(layout::gridScrollStep, dpi_);
    const int page = std::max(1, static_cast<int>(info.nPage));
    int position = info.nPos;
    switch (request) {
        case SB_LINEUP:
            position -= step;
            break;
        case SB_LINEDOWN:
            position += step;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            position = info.nMax;
            break;
        default:
            return;
    }
    // The model keeps the position inside its range and tells the bar.
    if (bar == horizontalBar_) {
        model_.setHorizontalScroll(position);
    } else {
        model_.setVerticalScroll(position);
    }
}

// Deltas add up across messages, so a wheel with finer steps scrolls once its deltas make a whole
// notch. Three deltas of 40 make one notch and leave 0. A delta of -200 makes -1 notch, because
// integer division truncates, and leaves -80. One remainder is shared by both wheels. Each notch
// scrolls three scaled steps.
void ScheduleGrid::wheel(int delta, bool sideways) {
    const GridWheel target = model_.wheel(sideways);
    if (target == GridWheel::None) return;
    wheelRest_ += delta;
    const int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ -= notches * WHEEL_DELTA;
    if (notches == 0) return;
    const int pixels = notches * wheelLines * scaled(layout::gridScrollStep, dpi_);
    if (target == GridWheel::Rows) {
        // Turning the wheel away from the user moves up through the rows.
        model_.setVerticalScroll(model_.verticalScroll() - pixels);
    } else {
        // A tilt to the right, a positive delta on the sideways wheel, scrolls right. On the
        // upright wheel, turning away scrolls left.
        model_.setHorizontalScroll(model_.horizontalScroll() + (sideways ? pixels : -pixels));
    }
}

// The editor is made once and reused. It is subclassed so that Return, Escape and losing focus end
// the edit. The model may refuse to start, and then nothing changes. Typed text comes from WM_CHAR
// and reaches the model, which returns the starting text and whether to select it all or put the
// caret at its end.
void ScheduleGrid::startEditing(std::optional<std::u16string> typed) {
    if (model_.editing()) return;
    if (editor_ == nullptr) {
        editor_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, 0,
                                  0, 0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
        subclass(editor_, &ScheduleGrid::editorProcedure, reinterpret_cast<DWORD_PTR>(this));
    }
    const std::optional<GridModel::EditStart> start = model_.startEditing(std::move(typed));
    if (!start) return;
    hideKeyTip();
    hideHoverTip();
    SetWindowTextW(editor_, wideFromUtf16(start->text).c_str());
    const auto length = static_cast<LPARAM>(start->text.size());
    // EM_SETSEL with 0 and the length selects everything. With the length twice, it puts the caret
    // after the text.
    SendMessageW(editor_, EM_SETSEL, start->selectAll ? 0 : static_cast<WPARAM>(length), length);
    const GridRect place = model_.editorRect();
    // HWND_TOP puts the editor above the scroll bars, its siblings, and SWP_SHOWWINDOW shows it in
    // the same call.
    SetWindowPos(editor_, HWND_TOP, place.left, place.top, place.width, place.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetFocus(editor_);
    repaint();
}

// The guard makes repeated calls harmless. Once the model has stopped editing, the WM_KILLFOCUS
// caused by hiding the editor returns right here. The grid takes the focus back only if the editor
// had it, so a click that moved the focus elsewhere keeps its effect.
void ScheduleGrid::finishEditing(bool keep) {
    if (editor_ == nullptr || !model_.editing()) return;
    const bool hadFocus = GetFocus() == editor_;
    // The model lets go first: hiding the editor takes its focus away, which finishes editing
    // again.
    model_.finishEditing(keep, utf16FromWide(windowText(editor_)));
    ShowWindow(editor_, SW_HIDE);
    if (hadFocus) SetFocus(window_);
}

// WM_NCCREATE is the first message that carries the creation parameters. Messages before it, and
// any after the destructor cleared the pointer, find no grid and go to DefWindowProcW.
LRESULT CALLBACK ScheduleGrid::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        static_cast<ScheduleGrid*>(created)->window_ = window;
    }
    auto* grid = reinterpret_cast<ScheduleGrid*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (grid == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return grid->onMessage(message, wParam, lParam);
}

LRESULT ScheduleGrid::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Asking for arrows and characters keeps the dialog manager from using them to move the
        // focus. Tab is not asked for, so it still leaves the grid.
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            // Return edits the current cell instead of pressing a default button.
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_SIZE:
            setViewport();
            return 0;
        case WM_SETFONT:
            setFont(reinterpret_cast<HFONT>(wParam), dpi_);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        // The background is never erased, because paint covers the whole client area, and erasing
        // first would flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            // Cleared before painting, so a repaint asked for during or after this paint
            // invalidates again.
            repaintPending_ = false;
            PAINTSTRUCT paintInfo;
            HDC screen = BeginPaint(window_, &paintInfo);
            RECT client{};
            GetClientRect(window_, &client);
            // Drawn off screen first, so that a repaint does not flicker.
            HDC context = CreateCompatibleDC(screen);
            HBITMAP canvas = CreateCompatibleBitmap(screen, std::max<LONG>(1, client.right),
                                                    std::max<LONG>(1, client.bottom));
            HGDIOBJ oldCanvas = SelectObject(context, canvas);
            paint(context, paintInfo.rcPaint);
            const RECT& area = paintInfo.rcPaint;
            BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   context, area.left, area.top, SRCCOPY);
            SelectObject(context, oldCanvas);
            DeleteObject(canvas);
            DeleteDC(context);
            EndPaint(window_, &paintInfo);
            return 0;
        }
        // Draws the whole client area straight into the caller's context, without the off-screen
        // bitmap.
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(window_, &client);
            paint(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_SETFOCUS:
            // The current cell shows only while the grid has the focus.
            repaint();
            // Reached by the keyboard, the current cell says who is free there, as a hovered one
            // does: once the focus change is over.
            if (focusMovingByKeyboard) PostMessageW(window_, showKeyTipMessage, 0, 0);
            return 0;
        case WM_KILLFOCUS:
            repaint();
            hideKeyTip();
            return 0;
        // The focus may have moved on between the post and this message, so it is checked again.
        case showKeyTipMessage:
            if (GetFocus() == window_) showKeyTip();
            return 0;
        case WM_TIMER:
            if (wParam == keyTipTimer) hideKeyTip();
            return 0;
        // Only display requests from the grid's own two tooltips are answered. Any other
        // notification goes to DefWindowProcW.
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            if (header.code == TTN_GETDISPINFOW &&
                ((hoverTip_ && header.hwndFrom == hoverTip_->handle()) ||
                 (keyTip_ && header.hwndFrom == keyTip_->handle()))) {
                return tipText(header);
            }
            break;
        }
        // Clears the tracking flag so the next move asks for a leave notice again, and forgets the
        // pointer so that move is never taken for a repeat.
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            pointer_ = {-1, -1};
            hideHoverTip();
            return 0;
        // Scroll messages come from the grid's own bars, and lParam holds the bar's handle.
        case WM_HSCROLL:
        case WM_VSCROLL:
            hideKeyTip();
            hideHoverTip();
            scrolled(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            hideKeyTip();
            hideHoverTip();
            wheel(GET_WHEEL_DELTA_WPARAM(wParam), message == WM_MOUSEHWHEEL);
            return 0;
        // An open edit is kept before the model handles the press, so the press acts on the table
        // with the typed text in it. The press is relayed so the hover tooltip sees it.
        case WM_LBUTTONDOWN:
            hideKeyTip();
            relayToHoverTip(message, wParam, lParam);
            finishEditing(true);
            model_.mousePressed({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            SetFocus(window_);
            // The drag follows the pointer also outside the control.
            if (model_.dragging()) SetCapture(window_);
            return 0;
        // Whether a drag was running is read before the move, because mouseMoved may change it. A
        // drag that has just begun therefore keeps the shape from before.
        case WM_MOUSEMOVE: {
            pointerMoved(message, wParam, lParam);
            const bool dragging = model_.dragging();
            const GridCursor cursor =
                model_.mouseMoved({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // While a line is dragged, the pointer keeps the shape it had when the drag began.
            if (!dragging) cursor_ = cursor;
            return 0;
        }
        // The capture is let go only if the grid still holds it.
        case WM_LBUTTONUP:
            relayToHoverTip(message, wParam, lParam);
            model_.mouseReleased();
            if (GetCapture() == window_) ReleaseCapture();
            return 0;
        // Capture lost any other way also ends a drag in progress.
        case WM_CAPTURECHANGED:
            if (model_.dragging()) model_.mouseReleased();
            return 0;
        // Starts editing only when the model says the double click landed where editing can start.
        case WM_LBUTTONDBLCLK:
            if (model_.mouseDoubleClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                startEditing(std::nullopt);
            }
            return 0;
        // Only the grid's own client area gets the shape chosen by the last move. The bars, the
        // editor and the border get their usual cursor from DefWindowProcW.
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == window_) {
                const wchar_t* shape = cursor_ == GridCursor::ResizeColumn ? IDC_SIZEWE
                                       : cursor_ == GridCursor::ResizeRow  ? IDC_SIZENS
                                                                           : IDC_ARROW;
                SetCursor(LoadCursorW(nullptr, shape));
                return TRUE;
            }
            break;
        // Keys with no GridKey go to DefWindowProcW. A key the model maps but does nothing with is
        // still taken.
        case WM_KEYDOWN: {
            std::optional<GridKey> key;
            switch (wParam) {
                case VK_UP:
                    key = GridKey::Up;
                    break;
                case VK_DOWN:
                    key = GridKey::Down;
                    break;
                case VK_LEFT:
                    key = GridKey::Left;
                    break;
                case VK_RIGHT:
                    key = GridKey::Right;
                    break;
                case VK_F2:
                    key = GridKey::F2;
                    break;
                case VK_RETURN:
                    key = GridKey::Return;
                    break;
                default:
                    break;
            }
            if (!key) break;
            switch (model_.keyPressed(*key)) {
                case GridKeyAction::Moved:
                    // The cell the keys reach says who is free there.
                    showKeyTip();
                    break;
                case GridKeyAction::StartEditing:
                    startEditing(std::nullopt);
                    break;
                case GridKeyAction::None:
                    break;
            }
            return 0;
        }
        case WM_CHAR: {
            // Typing over a cell starts editing it with what was typed, as in a spreadsheet.
            const auto typed = static_cast<wchar_t>(wParam);
            // Control characters, DEL and anything typed with Ctrl held start no edit.
            if (typed < 0x20 || typed == 0x7f || GetKeyState(VK_CONTROL) < 0) return 0;
            // A character outside the basic plane comes as two WM_CHAR messages. The high half
            // waits here until the low half arrives, and both go to the editor together. The
            // stored half is always cleared, so a low half with no high half before it goes alone.
            if (IS_HIGH_SURROGATE(typed)) {
                highSurrogate_ = typed;
                return 0;
            }
            std::u16string text;
            if (IS_LOW_SURROGATE(typed) && highSurrogate_ != 0) text += highSurrogate_;
            highSurrogate_ = 0;
            text += static_cast<char16_t>(typed);
            startEditing(std::move(text));
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// Subclass procedure for the EDIT control. self is the grid passed to subclass in startEditing.
LRESULT CALLBACK ScheduleGrid::editorProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* grid = reinterpret_cast<ScheduleGrid*>(self);
    switch (message) {
        case WM_GETDLGCODE: {
            // Return and Escape end the edit instead of pressing the window's buttons.
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key != nullptr && key->message == WM_KEYDOWN &&
                (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE)) {
                // The edit's own dialog code is kept and the message is added, so the dialog
                // manager delivers Return and Escape to the edit.
                return callControl(window, message, wParam, lParam) | DLGC_WANTMESSAGE;
            }
            break;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                const GridKey key = wParam == VK_ESCAPE ? GridKey::Escape : GridKey::Return;
                // The model decides whether the key keeps or drops the text. The key is handled
                // here, so the edit never sees it.
                grid->finishEditing(GridModel::editorKeyPressed(key) == EditorKeyAction::Commit);
                return 0;
            }
            break;
        case WM_CHAR:
            // Return and Escape have already ended the edit in WM_KEYDOWN, so their characters are
            // dropped and add nothing to the text.
            if (wParam == L'\r' || wParam == 0x1b) return 0;
            break;
        case WM_KILLFOCUS: {
            // The edit handles its own loss of focus first, and only then is the text kept.
            const LRESULT result = callControl(window, message, wParam, lParam);
            grid->finishEditing(true);
            return result;
        }
        default:
            break;
    }
    return callControl(window, message, wParam, lParam);
}

}  // namespace tavolin::win32
