#pragma once
// GB18030, the superset of GBK that holds every Unicode character, without the platform's code
// pages: Windows as run by Wine has no GB18030 code page, and GBK alone loses characters. The
// tables are generated during the build from glibc's iconv and say exactly what it says: the same
// sequences decode, the same code points encode, the same ones are rejected.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavolin::gb18030 {

// The length (1, 2 or 4) of the character at the front of the bytes and its code point; 0 when
// none begins there (a byte that is no character, a sequence cut short or one GB18030 leaves
// unassigned).
std::size_t decode(std::string_view bytes, char32_t& codePoint);

// Writes the bytes of a code point (at most 4) and answers how many; 0 when GB18030 has none for
// it: surrogates, numbers beyond U+10FFFF, and the few private-use code points whose characters
// the standard has since given code points of their own.
std::size_t encode(char32_t codePoint, char* bytes);

// Whole texts. Decoding: each byte where no character begins becomes U+FFFD and decoding goes on
// with the next byte. Encoding: an unpaired surrogate, and each byte or unit of a character
// without GB18030 bytes, becomes the bytes of U+FFFD.
std::u16string toUtf16(std::string_view bytes);
std::string toUtf8(std::string_view bytes);
std::string fromUtf16(std::u16string_view utf16);
std::string fromUtf8(std::string_view utf8);

}  // namespace tavolin::gb18030
