#pragma once
// UTF-8 and UTF-16, one character at a time and strictly: only a Unicode scalar value in its one
// well-formed spelling is a character (no overlong UTF-8, no encoded surrogate, nothing beyond
// U+10FFFF, no unpaired surrogate in UTF-16). Inline, as the whole-text conversions call them for
// every character.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavolin::unicode {

constexpr char32_t replacementCharacter = U'\uFFFD';

inline bool isSurrogate(char32_t codePoint) {
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// The length in bytes of the character at the front and its code point; 0 when none begins there.
inline std::size_t decodeUtf8(std::string_view utf8, char32_t& codePoint) {
    if (utf8.empty()) return 0;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (utf8.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || isSurrogate(value)) return 0;
    codePoint = value;
    return length;
}

// The length in units of the character at the front and its code point; 0 for an unpaired
// surrogate.
inline std::size_t decodeUtf16(std::u16string_view utf16, char32_t& codePoint) {
    if (utf16.empty()) return 0;
    const char16_t first = utf16[0];
    if (!isSurrogate(first)) {
        codePoint = first;
        return 1;
    }
    if (first >= 0xDC00 || utf16.size() < 2 || utf16[1] < 0xDC00 || utf16[1] > 0xDFFF) return 0;
    codePoint = 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (utf16[1] - 0xDC00);
    return 2;
}

// Write a Unicode scalar value (up to 4 bytes, up to 2 units) and answer the end of what they
// wrote.
inline char* writeUtf8(char* out, char32_t codePoint) {
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | codePoint >> 6);
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | codePoint >> 12);
        *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | codePoint >> 18);
        *out++ = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

inline char16_t* writeUtf16(char16_t* out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        *out++ = static_cast<char16_t>(codePoint);
    } else {
        *out++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
    return out;
}

// Whole texts: each byte or unit where no character begins becomes U+FFFD and the conversion goes
// on with the next one.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace tavolin::unicode
