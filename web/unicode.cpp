/*
 * Converts whole texts between UTF-8 and UTF-16, decoding one character at a time with the
 * header's strict decoders into a worst-case-sized buffer that is then shrunk to what was written.
 */
#include "web/unicode.h"

namespace tavolin::unicode {

std::u16string utf8ToUtf16(std::string_view utf8) {
    // No more units than bytes.
    std::u16string utf16(utf8.size(), u'\0');
    char16_t* out = utf16.data();
    while (!utf8.empty()) {
        char32_t codePoint;
        std::size_t length = decodeUtf8(utf8, codePoint);
        // A byte where no character begins gives one U+FFFD, one unit within the size bound, and
        // decoding resumes at the next byte: a truncated E4 B8 at the end gives two.
        if (length == 0) {
            codePoint = replacementCharacter;
            length = 1;
        }
        out = writeUtf16(out, codePoint);
        utf8.remove_prefix(length);
    }
    utf16.resize(static_cast<std::size_t>(out - utf16.data()));
    return utf16;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    // At most three bytes per unit: a pair of units gives four.
    std::string utf8(utf16.size() * 3, '\0');
    char* out = utf8.data();
    while (!utf16.empty()) {
        char32_t codePoint;
        std::size_t length = decodeUtf16(utf16, codePoint);
        if (length == 0) {
            codePoint = replacementCharacter;
            length = 1;
        }
        out = writeUtf8(out, codePoint);
        utf16.remove_prefix(length);
    }
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
    return utf8;
}

}  // namespace tavolin::unicode
