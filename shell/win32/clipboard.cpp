// The clipboard, as Unicode text.

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/win32/app_windows.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_front_end.h"

namespace tavolin {

void Win32FrontEnd::setClipboardText(std::u16string_view text) {
    // Another program may hold the clipboard for a moment (a clipboard manager reading what
    // this program put there a moment ago).
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(mainWindow().window) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (auto* copy = static_cast<wchar_t*>(GlobalLock(memory))) {
            std::copy(text.begin(), text.end(), copy);
            copy[text.size()] = L'\0';
            GlobalUnlock(memory);
            // The clipboard owns the memory once it took it.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

std::u16string Win32FrontEnd::clipboardText() {
    // Another program may hold the clipboard for a moment, as when putting text there.
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(mainWindow().window) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return {};
    std::u16string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Never beyond the memory the clipboard holds, whether or not a NUL ends it.
            const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < room && characters[length] != L'\0') ++length;
            text = win32::utf16FromWide(std::wstring_view(characters, length));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace tavolin
