#include "web/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "web/unicode.h"

namespace tavolin::gb18030 {

namespace {

// Keys from `start` up to the next run's start map to `target` + (key - start); a run whose
// target is noTarget is a gap.
struct Run {
    std::uint32_t start;
    std::uint32_t target;
};

struct TwoByteCode {
    std::uint32_t codePoint;
    std::uint16_t code;
};

#include "web/gb18030_tables.inc"

std::uint32_t lookUp(const Run* first, const Run* last, std::uint32_t key) {
    // Every run list begins at key 0, so a run holding the key always exists.
    const Run* run = std::upper_bound(first, last, key,
                                      [](std::uint32_t wanted, const Run& each) {
                                          return wanted < each.start;
                                      }) -
                     1;
    return run->target == noTarget ? noTarget : run->target + (key - run->start);
}

template <std::size_t N>
std::uint32_t lookUp(const Run (&runs)[N], std::uint32_t key) {
    return lookUp(runs, runs + N, key);
}

inline std::size_t decodeAt(const unsigned char* bytes, std::size_t size, char32_t& codePoint) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead == 0x80 || lead == 0xFF || size < 2) return 0;
    const unsigned char second = bytes[1];
    if (second >= 0x30 && second <= 0x39) {
        if (size < 4 || bytes[2] < 0x81 || bytes[2] > 0xFE || bytes[3] < 0x30 || bytes[3] > 0x39) {
            return 0;
        }
        const std::uint32_t linear =
            ((static_cast<std::uint32_t>(lead - 0x81) * 10 + (second - 0x30)) * 126 +
             (bytes[2] - 0x81)) *
                10 +
            (bytes[3] - 0x30);
        const std::uint32_t target = lookUp(fourByteDecode, linear);
        if (target == noTarget) return 0;
        codePoint = target;
        return 4;
    }
    if (second < 0x40 || second == 0xFF) return 0;
    const std::uint16_t value = twoByteDecode[(lead - 0x81) * 191 + (second - 0x40)];
    if (value == twoByteUnmapped) return 0;
    if (value >= twoByteSupplementaryBase && value < twoByteUnmapped) {
        codePoint = twoByteSupplementary[value - twoByteSupplementaryBase];
    } else {
        codePoint = value;
    }
    return 2;
}

inline std::size_t encodeAt(char32_t codePoint, char* bytes) {
    if (codePoint < 0x80) {
        bytes[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    std::uint16_t code = 0;
    if (codePoint <= 0xFFFF) {
        code = encodeBlocks[encodeBlockIndex[codePoint / encodeBlockSize] * encodeBlockSize +
                            codePoint % encodeBlockSize];
    } else {
        const TwoByteCode* found = std::lower_bound(
            std::begin(supplementaryTwoByte), std::end(supplementaryTwoByte), codePoint,
            [](const TwoByteCode& each, char32_t wanted) { return each.codePoint < wanted; });
        if (found->codePoint == codePoint) code = found->code;
    }
    if (code != 0) {
        bytes[0] = static_cast<char>(code >> 8);
        bytes[1] = static_cast<char>(code & 0xFF);
        return 2;
    }
    std::uint32_t linear = lookUp(fourByteEncode, codePoint);
    if (linear == noTarget) return 0;
    bytes[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = static_cast<char>(0x30 + linear % 10);
    bytes[0] = static_cast<char>(0x81 + linear / 10);
    return 4;
}

// Calls `sink` with every character of the bytes, U+FFFD for each byte where none begins.
template <typename Sink>
void decodeAll(std::string_view text, Sink sink) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t codePoint;
        std::size_t length = decodeAt(bytes + at, text.size() - at, codePoint);
        if (length == 0) {
            codePoint = unicode::replacementCharacter;
            length = 1;
        }
        sink(codePoint);
        at += length;
    }
}

// Calls `sink` with every character of the input and the bytes or units it took, U+FFFD for each
// one where none begins.
template <typename Input, typename Read, typename Sink>
void readAll(Input input, Read read, Sink sink) {
    while (!input.empty()) {
        char32_t codePoint;
        std::size_t length = read(input, codePoint);
        if (length == 0) {
            codePoint = unicode::replacementCharacter;
            length = 1;
        }
        sink(codePoint, length);
        input.remove_prefix(length);
    }
}

// Writes the bytes of a character that took `units` bytes or units of the input; one U+FFFD per
// unit when GB18030 has no bytes for it (at most four bytes per unit).
char* writeEncoded(char* out, char32_t codePoint, std::size_t units) {
    const std::size_t length = encodeAt(codePoint, out);
    if (length != 0) return out + length;
    for (std::size_t i = 0; i < units; ++i) out += encodeAt(unicode::replacementCharacter, out);
    return out;
}

// The conversions write into room for the longest possible result and cut it to what was
// written, giving back the memory when most of it went unused.
template <typename String>
void cutTo(String& string, const typename String::value_type* end) {
    const auto used = static_cast<std::size_t>(end - string.data());
    string.resize(used);
    if (string.capacity() > 2 * used + 64) string.shrink_to_fit();
}

}  // namespace

std::size_t decode(std::string_view bytes, char32_t& codePoint) {
    if (bytes.empty()) return 0;
    return decodeAt(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), codePoint);
}

std::size_t encode(char32_t codePoint, char* bytes) {
    return encodeAt(codePoint, bytes);
}

std::u16string toUtf16(std::string_view bytes) {
    // No more units than bytes: one or two bytes give one unit, four bytes at most two.
    std::u16string utf16(bytes.size(), u'\0');
    char16_t* out = utf16.data();
    decodeAll(bytes, [&out](char32_t codePoint) { out = unicode::writeUtf16(out, codePoint); });
    cutTo(utf16, out);
    return utf16;
}

std::string toUtf8(std::string_view bytes) {
    // At most three bytes per byte: a byte that is no character gives U+FFFD's three.
    std::string utf8(bytes.size() * 3, '\0');
    char* out = utf8.data();
    decodeAll(bytes, [&out](char32_t codePoint) { out = unicode::writeUtf8(out, codePoint); });
    cutTo(utf8, out);
    return utf8;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string text(utf16.size() * 4, '\0');
    char* out = text.data();
    readAll(utf16, unicode::decodeUtf16, [&out](char32_t codePoint, std::size_t units) {
        out = writeEncoded(out, codePoint, units);
    });
    cutTo(text, out);
    return text;
}

std::string fromUtf8(std::string_view utf8) {
    std::string text(utf8.size() * 4, '\0');
    char* out = text.data();
    readAll(utf8, unicode::decodeUtf8, [&out](char32_t codePoint, std::size_t bytes) {
        out = writeEncoded(out, codePoint, bytes);
    });
    cutTo(text, out);
    return text;
}

}  // namespace tavolin::gb18030
