#include "shell/win32/combo_box.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "shell/win32/wide_text.h"

namespace tavolin::win32 {
namespace {

bool isNavigationKey(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_HOME ||
           key == VK_END;
}

}  // namespace

ComboBox::ComboBox(ListModel& model, HWND parent, int id, const LayoutRect& place) : model_(model) {
    // The height given to a drop-down combo box is the closed box and its open list together;
    // layOut gives the list its final height once the font is known.
    box_ = CreateWindowExW(0, WC_COMBOBOXW, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL |
                               CBS_DROPDOWN | CBS_AUTOHSCROLL,
                           place.left, place.top, place.width, place.height * (visibleItems + 1),
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    if (GetComboBoxInfo(box_, &parts)) {
        field_ = parts.hwndItem;
        list_ = parts.hwndList;
    }
    setCommandTarget(box_, this);
    const auto self = reinterpret_cast<DWORD_PTR>(this);
    subclass(box_, &ComboBox::boxProcedure, self);
    if (field_ != nullptr) subclass(field_, &ComboBox::fieldProcedure, self);
    if (list_ != nullptr) subclass(list_, &ComboBox::listProcedure, self);
    model_.setChangeListener([this](ListChange change, int index) { follow(change, index); });
    fillList();
    showField();
}

ComboBox::~ComboBox() {
    model_.setChangeListener(nullptr);
    if (IsWindow(box_)) {
        setCommandTarget(box_, nullptr);
        removeSubclass(box_);
        if (field_ != nullptr) removeSubclass(field_);
        if (list_ != nullptr) removeSubclass(list_);
    }
}

void fitComboBox(HWND box, const LayoutRect& rect, int dpi, HFONT font, bool move,
                 int visibleItems) {
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const LayoutRect place = scaled(rect, dpi);
    if (move) {
        const auto itemHeight = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, 0, 0));
        SetWindowPos(box, nullptr, place.left, place.top, place.width,
                     place.height * (visibleItems + 1) + itemHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The closed height follows the selection field's: set it until the box has the height of
    // the layout, whatever frame the system draws around the field and whatever it adds to the
    // height it is given.
    auto fieldHeight = SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT closed{};
        GetWindowRect(box, &closed);
        const int difference = place.height - (closed.bottom - closed.top);
        if (difference == 0) break;
        fieldHeight += difference;
        SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), fieldHeight);
    }
    // Common controls 6 size the open list by this count (the system's default is 30).
    SendMessageW(box, CB_SETMINVISIBLE, static_cast<WPARAM>(visibleItems), 0);
}

void ComboBox::layOut(const LayoutRect& rect, int dpi, HFONT font, bool move) {
    fitComboBox(box_, rect, dpi, font, move, visibleItems);
}

bool ComboBox::dropped() const {
    return SendMessageW(box_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void ComboBox::follow(ListChange change, int index) {
    const bool wasFollowing = following_;
    following_ = true;
    switch (change) {
        case ListChange::Cleared:
            SendMessageW(box_, CB_RESETCONTENT, 0, 0);
            break;
        case ListChange::ItemAdded:
            // An item added at the end changes neither the field nor the selection.
            SendMessageW(box_, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(wideFromUtf16(model_.shownText(index)).c_str()));
            break;
        case ListChange::Replaced:
            fillList();
            showField();
            break;
        case ListChange::FieldChanged:
            showField();
            break;
    }
    following_ = wasFollowing;
}

void ComboBox::fillList() {
    const bool wasFollowing = following_;
    following_ = true;
    // Drawn once at the end: a list that redraws (and recomputes its scroll bar) for each of
    // thousands of items takes seconds.
    SendMessageW(box_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(box_, CB_RESETCONTENT, 0, 0);
    const int count = model_.count();
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<std::size_t>(count));
    std::size_t characters = 0;
    for (int i = 0; i < count; ++i) {
        texts.push_back(wideFromUtf16(model_.shownText(i)));
        characters += texts.back().size() + 1;
    }
    // The room for every item and its text at once, instead of growing with each one.
    SendMessageW(box_, CB_INITSTORAGE, static_cast<WPARAM>(count),
                 static_cast<LPARAM>(characters * sizeof(wchar_t)));
    for (const std::wstring& text : texts) {
        SendMessageW(box_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(box_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(box_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    following_ = wasFollowing;
}

void ComboBox::showField() {
    const bool wasFollowing = following_;
    following_ = true;
    SendMessageW(box_, CB_SETCURSEL, static_cast<WPARAM>(model_.chosen()), 0);
    const std::u16string& shown = model_.fieldText();
    if (utf16FromWide(windowText(box_)) != shown)
        SetWindowTextW(box_, wideFromUtf16(shown).c_str());
    following_ = wasFollowing;
}

void ComboBox::finishField() {
    model_.commitField();
    showField();
}

void ComboBox::takePendingPick() {
    if (!pendingPick_) return;
    const int picked = *pendingPick_;
    pendingPick_.reset();
    if (picked == noPick) {
        finishField();
        return;
    }
    model_.choose(picked);
    // The model shows its field again only when something changed; the control may have put the
    // picked item's text into the field all the same.
    showField();
}

void ComboBox::command(WORD code) {
    switch (code) {
        case CBN_EDITCHANGE:
            if (following_) return;
            listTouched_ = false;
            model_.textTyped(utf16FromWide(windowText(box_)));
            return;
        case CBN_DROPDOWN:
            listTouched_ = false;
            return;
        case CBN_SELENDOK:
            if (following_) return;
            // The list closed on the item a typed text matched: the typed text stays text.
            pendingPick_ =
                listTouched_ ? static_cast<int>(SendMessageW(box_, CB_GETCURSEL, 0, 0)) : noPick;
            listTouched_ = false;
            // The choice's handler runs once the list is gone, not while it holds the mouse.
            if (!dropped()) takePendingPick();
            return;
        case CBN_CLOSEUP:
            takePendingPick();
            return;
        case CBN_SELENDCANCEL:
            // Moving in the open list puts each item's text into the field; what was there before
            // comes back.
            pendingPick_.reset();
            listTouched_ = false;
            if (!following_) showField();
            return;
        case CBN_KILLFOCUS:
            if (!following_) finishField();
            return;
        default:
            return;
    }
}

LRESULT CALLBACK ComboBox::fieldProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
    auto* box = reinterpret_cast<ComboBox*>(self);
    switch (message) {
        case WM_GETDLGCODE:
            // Return ends typing here instead of pressing a default button, and Escape closes
            // the open list instead of the window.
            if (lParam != 0) {
                const MSG* key = reinterpret_cast<const MSG*>(lParam);
                if (key->message == WM_KEYDOWN &&
                    (key->wParam == VK_RETURN || (key->wParam == VK_ESCAPE && box->dropped()))) {
                    return callControl(window, message, wParam, lParam) | DLGC_WANTMESSAGE;
                }
            }
            break;
        case WM_KEYDOWN:
            if (box->dropped()) {
                if (isNavigationKey(wParam)) box->listTouched_ = true;
                break;
            }
            if ((wParam == VK_UP || wParam == VK_DOWN) && GetKeyState(VK_MENU) >= 0) {
                // The arrow keys move from the chosen item, whatever the field holds.
                box->model_.step(wParam == VK_UP ? -1 : 1);
                box->showField();
                return 0;
            }
            if (wParam == VK_RETURN) {
                box->finishField();
                return 0;
            }
            break;
        case WM_CHAR:
            // The Return that finished the field is no character for it.
            if (wParam == L'\r' && !box->dropped()) return 0;
            break;
        default:
            break;
    }
    return callControl(window, message, wParam, lParam);
}

LRESULT CALLBACK ComboBox::boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR self) {
    auto* box = reinterpret_cast<ComboBox*>(self);
    // The wheel over a closed box would step its selection behind the model's back.
    if (message == WM_MOUSEWHEEL && !box->dropped()) return 0;
    return callControl(window, message, wParam, lParam);
}

LRESULT CALLBACK ComboBox::listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
    auto* box = reinterpret_cast<ComboBox*>(self);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        (message == WM_KEYDOWN && isNavigationKey(wParam))) {
        box->listTouched_ = true;
    }
    return callControl(window, message, wParam, lParam);
}

}  // namespace tavolin::win32
