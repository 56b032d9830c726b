#include "shell/win32/controls.h"

namespace tavolin::win32 {
namespace {

HWND createChild(const wchar_t* className, HWND parent, int id, const wchar_t* text, DWORD style,
                 const LayoutRect& place, DWORD extendedStyle = 0) {
    return CreateWindowExW(
        extendedStyle, className, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, place.left,
        place.top, place.width, place.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

void setCommandTarget(HWND control, CommandTarget* target) {
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
}

CommandTarget* commandTargetOf(HWND control) {
    return control != nullptr
               ? reinterpret_cast<CommandTarget*>(GetWindowLongPtrW(control, GWLP_USERDATA))
               : nullptr;
}

HWND createLabel(HWND parent, int id, const wchar_t* text, bool centred, const LayoutRect& place) {
    // SS_CENTERIMAGE centres a single line vertically; without SS_NOTIFY a static control lets
    // clicks through to what lies under it.
    return createChild(L"STATIC", parent, id, text,
                       (centred ? SS_CENTER : SS_LEFTNOWORDWRAP) | SS_CENTERIMAGE | SS_NOPREFIX,
                       place);
}

bool isLabel(HWND control) {
    // The windows' only static controls are their labels.
    wchar_t name[16] = {};
    return GetClassNameW(control, name, 16) > 0 && lstrcmpiW(name, L"Static") == 0;
}

LRESULT paintLabel(HDC context) {
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, toColorRef(layout::labelText));
    // The window's own background, which is what shows behind the text. Not a hollow brush: a
    // static control of common controls 6 may draw into a buffer of its own first, where a
    // background left unpainted comes out black.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

PushButton::PushButton(HWND parent, int id, const wchar_t* text, void (*clicked)(),
                       const LayoutRect& place)
    : clicked_(clicked) {
    button_ = createChild(L"BUTTON", parent, id, text, WS_TABSTOP | BS_PUSHBUTTON, place);
    setCommandTarget(button_, this);
}

void PushButton::command(WORD code) {
    if (code == BN_CLICKED && clicked_ != nullptr) clicked_();
}

HWND createEditBox(HWND parent, int id, const LayoutRect& place) {
    return createChild(L"EDIT", parent, id, L"", WS_TABSTOP | ES_AUTOHSCROLL, place,
                       WS_EX_CLIENTEDGE);
}

}  // namespace tavolin::win32
