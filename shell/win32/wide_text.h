/*
 * Converts text at the front-end's edge: UTF-8 and UTF-16 from the shell to the wide strings of
 * the Windows API and back, and reads a window's text. The UTF-8 conversions each make two calls,
 * one with no buffer to learn the length and a second to fill a string of exactly that length.
 */
#pragma once
// Texts at the Win32 front-end's edge: the shell's UTF-8 and UTF-16 as the system's wide strings.

#include <windows.h>

#include <string>
#include <string_view>

namespace tavolin::win32 {

// Example: the two UTF-8 bytes of "é" give a length of 1, so the string holds one wchar_t.
inline std::wstring wideFromUtf8(std::string_view utf8) {
    // A zero-length input is an error to the conversion API, so empty input returns early; if the
    // size call returns 0, the string is likewise empty.
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

// Example: "€", one UTF-16 unit, measures 3 bytes, and the second call writes those 3 bytes.
inline std::string utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

// wchar_t is UTF-16 on Windows.
inline std::wstring wideFromUtf16(std::u16string_view text) {
    // A copy unit by unit: surrogate pairs pass through unchanged.
    return std::wstring(text.begin(), text.end());
}

inline std::u16string utf16FromWide(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

inline std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra slot for the terminator GetWindowTextW writes; the resize keeps only the count it
    // reports as copied, dropping that slot and any shortfall.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace tavolin::win32
