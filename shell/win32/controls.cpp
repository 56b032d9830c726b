/*
 * Builds the system's child controls at their pixel place and links each one to its CommandTarget
 * wrapper through the control's window user data, so that a parent can hand a child's WM_COMMAND
 * to the wrapper found by commandTargetOf. MultiLineEdit turns the program's "\n" line breaks into
 * the control's "\r\n" and back, and tells apart its own setText from the user's changes. The
 * subclass functions put subclassedProcedure in place of a control's window procedure and keep the
 * original procedure, the program's procedure and its data in a list in static storage.
 * callControl passes a message on to that original. A link ends at WM_NCDESTROY or through
 * removeSubclass.
 */
#include "shell/win32/controls.h"

#include <commctrl.h>

#include "shell/win32/wide_text.h"

namespace tavolin::win32 {
namespace {

// Every control gets WS_CHILD, WS_VISIBLE and WS_CLIPSIBLINGS on top of `style`; the id goes in
// the menu argument, which for a child window is the control id that its notifications carry.
HWND createChild(const wchar_t* className, HWND parent, int id, const wchar_t* text, DWORD style,
                 const LayoutRect& place, DWORD extendedStyle = 0) {
    return CreateWindowExW(
        extendedStyle, className, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, place.left,
        place.top, place.width, place.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// Passing nullptr detaches the wrapper, so a notification sent after the wrapper is gone finds no
// target; the destructors below do this while the window still exists.
void setCommandTarget(HWND control, CommandTarget* target) {
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
}

// A null handle gives nullptr without asking the system, and a control that was never given a
// target has user data 0, which also reads as nullptr.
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

// The brush is the system's own color brush, so the caller does not create or delete one.
LRESULT paintLabel(HDC context) {
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, toColorRef(layout::labelText));
    // The window's own background, which is what shows behind the text. Not a hollow brush: a
    // static control of common controls 6 may draw into a buffer of its own first, where a
    // background left unpainted comes out black.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

PushButton::PushButton(HWND parent, int id, const wchar_t* text, std::function<void()> clicked,
                       const LayoutRect& place)
    : clicked_(std::move(clicked)) {
    button_ = createChild(L"BUTTON", parent, id, text, WS_TABSTOP | BS_PUSHBUTTON, place);
    setCommandTarget(button_, this);
}

void PushButton::command(WORD code) {
    if (code == BN_CLICKED && clicked_) clicked_();
}

HWND createEditBox(HWND parent, int id, const LayoutRect& place) {
    return createChild(L"EDIT", parent, id, L"", WS_TABSTOP | ES_AUTOHSCROLL, place,
                       WS_EX_CLIENTEDGE);
}

Notified::Notified(HWND control, std::function<void(WORD)> onCommand)
    : control_(control), onCommand_(std::move(onCommand)) {
    setCommandTarget(control_, this);
}

Notified::~Notified() {
    if (IsWindow(control_)) setCommandTarget(control_, nullptr);
}

void Notified::command(WORD code) {
    if (onCommand_) onCommand_(code);
}

namespace {

// Puts "\r" before each "\n" that lacks one, so existing "\r\n" pairs are not doubled: "a\nb\r\nc"
// becomes "a\r\nb\r\nc". The reserve allows about one added "\r" per 16 characters.
std::wstring withCrLf(std::u16string_view text) {
    std::wstring shown;
    shown.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) shown += L'\r';
        shown += static_cast<wchar_t>(text[i]);
    }
    return shown;
}

// Drops a "\r" only where a "\n" follows, so a lone "\r" stays: "a\r\nb\rc" becomes "a\nb\rc". A
// program text that held "\r\n" comes back with "\n" alone.
std::u16string withoutCrLf(std::wstring_view shown) {
    std::u16string text;
    text.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == L'\r' && i + 1 < shown.size() && shown[i + 1] == L'\n') continue;
        text += static_cast<char16_t>(shown[i]);
    }
    return text;
}

}  // namespace

MultiLineEdit::MultiLineEdit(HWND parent, int id, const LayoutRect& place,
                             std::function<void(std::u16string)> typed)
    : typed_(std::move(typed)) {
    edit_ = createChild(L"EDIT", parent, id, L"",
                        WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                            ES_AUTOHSCROLL | ES_WANTRETURN,
                        place, WS_EX_CLIENTEDGE);
    // A pasted text may be far longer than the control's default limit.
    SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
    setCommandTarget(edit_, this);
}

MultiLineEdit::~MultiLineEdit() {
    if (IsWindow(edit_)) setCommandTarget(edit_, nullptr);
}

// `setting_` silences the EN_CHANGE sent during SetWindowTextW; the text is kept afterwards so
// that a later EN_CHANGE still showing it is also ignored.
void MultiLineEdit::setText(std::u16string_view text) {
    std::wstring shown = withCrLf(text);
    setting_ = true;
    SetWindowTextW(edit_, shown.c_str());
    setting_ = false;
    setByProgram_ = std::move(shown);
}

void MultiLineEdit::command(WORD code) {
    if (code != EN_CHANGE || setting_) return;
    const std::wstring shown = windowText(edit_);
    // The program's own text, line breaks and all, while the control still shows it.
    if (setByProgram_ && *setByProgram_ == shown) return;
    // From the first text that differs, every change is reported, even one that brings back the
    // program's text.
    setByProgram_.reset();
    if (typed_) typed_(withoutCrLf(shown));
}

ProgressBar::ProgressBar(HWND parent, int id, const LayoutRect& place) {
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_CLIPSIBLINGS, place.left,
                           place.top, place.width, place.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// PBM_GETRANGE with FALSE answers the range's upper end; the range is set as 0 to `maximum`, and
// each message goes out only when its value differs from the control's.
void ProgressBar::show(int done, int maximum) {
    if (SendMessageW(bar_, PBM_GETRANGE, FALSE, 0) != maximum)
        SendMessageW(bar_, PBM_SETRANGE32, 0, maximum);
    if (SendMessageW(bar_, PBM_GETPOS, 0, 0) != done)
        SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(done), 0);
}

void ProgressBar::setVisible(bool visible) {
    win32::setVisible(bar_, visible);
}

// SW_SHOWNA shows the control without activating it.
void setVisible(HWND control, bool visible) {
    if (((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

namespace {

// One entry per subclassed control, holding the window procedure that was in place before
// subclassedProcedure and the SUBCLASSPROC with its data that runs first.
struct Subclassed {
    HWND control;
    WNDPROC original;
    SUBCLASSPROC procedure;  // none: the link stays (another was made over it), and passes through
    DWORD_PTR data;
};

// The controls live on the user-interface thread, and so does this list.
std::vector<Subclassed>& subclassedControls() {
    static std::vector<Subclassed> controls;
    return controls;
}

// A linear search by handle; nullptr when the control has no link.
Subclassed* subclassedEntry(HWND control) {
    for (Subclassed& entry : subclassedControls()) {
        if (entry.control == control) return &entry;
    }
    return nullptr;
}

// Messages for a window without an entry go to DefWindowProcW. The program's procedure gets 0 as
// its subclass id, since there is one link per control.
LRESULT CALLBACK subclassedProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const Subclassed* entry = subclassedEntry(control);
    if (entry == nullptr) return DefWindowProcW(control, message, wParam, lParam);
    // Copied: the procedure may link or unlink controls.
    const Subclassed link = *entry;
    if (message == WM_NCDESTROY) {
        // The entry is removed before the control's own procedure sees its last message, so that
        // nothing refers to the dead handle afterwards.
        removeSubclass(control);
        return CallWindowProcW(link.original, control, message, wParam, lParam);
    }
    if (link.procedure == nullptr)
        return CallWindowProcW(link.original, control, message, wParam, lParam);
    return link.procedure(control, message, wParam, lParam, 0, link.data);
}

}  // namespace

// A null control is ignored. A control already linked only gets the new procedure and data; its
// window procedure is not replaced a second time, which would store subclassedProcedure as the
// original.
void subclass(HWND control, SUBCLASSPROC procedure, DWORD_PTR data) {
    if (control == nullptr) return;
    if (Subclassed* entry = subclassedEntry(control)) {
        entry->procedure = procedure;
        entry->data = data;
        return;
    }
    const auto original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassedProcedure)));
    subclassedControls().push_back({control, original, procedure, data});
}

// While subclassedProcedure is the outermost procedure, the original is put back and the entry
// erased; once the window is gone the entry is just erased. If another procedure was set over it,
// the entry stays with no procedure and keeps passing messages to the original.
void removeSubclass(HWND control) {
    std::vector<Subclassed>& controls = subclassedControls();
    for (auto entry = controls.begin(); entry != controls.end(); ++entry) {
        if (entry->control != control) continue;
        const bool onTop = IsWindow(control) && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(
                                                    control, GWLP_WNDPROC)) == &subclassedProcedure;
        if (IsWindow(control) && !onTop) {
            // Another link was made over this one: it can only step aside.
            entry->procedure = nullptr;
            return;
        }
        if (onTop)
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry->original));
        controls.erase(entry);
        return;
    }
}

// Goes to the original procedure saved at linking, skipping the program's procedure; a control
// without a link gets DefWindowProcW.
LRESULT callControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const Subclassed* entry = subclassedEntry(control);
    if (entry == nullptr) return DefWindowProcW(control, message, wParam, lParam);
    return CallWindowProcW(entry->original, control, message, wParam, lParam);
}

}  // namespace tavolin::win32
