// The GB18030 codec against glibc's iconv, which its tables come from: every code point, every
// two- and four-byte sequence, and the program's conversions on arbitrary input next to the same
// conversions done with iconv (an undecodable byte or unit, or a character the target lacks,
// becomes U+FFFD and the conversion goes on after that one byte or unit).

#include "web/gb18030.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "web/text.h"
#include "web/unicode.h"

namespace tavolin {
namespace {

// Renders bytes as upper-case hex pairs separated by spaces, so a failed comparison shows exactly
// which byte differs; for example "\x81\x30" gives "81 30".
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char byte : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// Shows each unit as its two bytes in the order they sit in memory, so every unit gives two hex
// pairs.
std::string hex(std::u16string_view units) {
    return hex(std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * 2));
}

// Pads to at least four hex digits: 0x41 gives "U+0041", 0x10FFFF gives "U+10FFFF".
std::string codePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

// Owns one iconv conversion handle for its lifetime. A failed open is reported as a test failure,
// but the object still exists. Copying is deleted so that the handle is closed exactly once.
class Iconv {
public:
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        }
    }
    ~Iconv() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of the input in one go; false when iconv rejects any of it.
    bool strictly(std::string_view input, std::string& output) {
        // The all-null call resets the handle's shift state, so an earlier failed call cannot leak
        // into this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes per input byte covers the widest conversion used here, one GB18030
        // byte to one UTF-32LE character. The extra 16 bytes leave room for the closing flush.
        output.assign(input.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        // Succeeds only if the main call reports no error, every input byte was consumed and the
        // closing flush also succeeds. The && chain stops at the first failure.
        const bool ok =
            iconv(handle_, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
            inLeft == 0 &&
            iconv(handle_, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
        // Trims the buffer to what iconv actually wrote, also when ok is false, so callers see the
        // partial output.
        output.resize(output.size() - outLeft);
        return ok;
    }

    // The whole input converted, where a piece iconv rejects becomes `replacement` and the
    // conversion goes on `step` bytes further.
    std::string replacing(std::string_view input, std::size_t step,
                          const std::string& replacement) {
        // Same reset as in strictly, so each call starts from the initial state.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string output;
        char buffer[4096];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        // Each pass converts into a fixed buffer and appends whatever was written. This happens
        // whether the call succeeded, hit a bad sequence or ran out of room.
        for (;;) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            // When no input is left, the null-input form flushes pending state instead of
            // converting.
            const std::size_t result = inLeft == 0
                                           ? iconv(handle_, nullptr, nullptr, &out, &outLeft)
                                           : iconv(handle_, &in, &inLeft, &out, &outLeft);
            // errno is captured before append, since append may allocate and overwrite it.
            const int error = errno;
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result != static_cast<std::size_t>(-1)) {
                // A successful call that has read all of the input ends the conversion with the
                // collected output.
                if (inLeft == 0) return output;
            } else if (error == EILSEQ || error == EINVAL) {
                output += replacement;
                // min keeps the skip inside the remaining input when fewer than step bytes are
                // left.
                const std::size_t skipped = std::min(step, inLeft);
                in += skipped;
                inLeft -= skipped;
            } else if (error != E2BIG) {
                ADD_FAILURE() << "iconv failed: " << std::strerror(error);
                return output;
            }
        }
    }

private:
    iconv_t handle_;
};

// Writes each unit low byte first, the UTF-16LE form iconv is given here; for example U+554A gives
// 4A 55.
std::string asBytes(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Reverses asBytes. A trailing odd byte is dropped, because the loop needs two bytes per unit.
std::u16string asUnits(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

// Writes four bytes, least significant first, the UTF-32LE form used with iconv; for example
// U+554A gives 4A 55 00 00.
std::string utf32(char32_t codePoint) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(codePoint >> (8 * i));
    return bytes;
}

// The replacement in each output encoding. replacing inserts it for every rejected piece, so
// iconv's output can be compared with the program's.
const std::string replacementUtf16 = "\xFD\xFF";
const std::string replacementGb18030 = "\x84\x31\xA4\x37";
const std::string replacementUtf8 = "\xEF\xBF\xBD";

// --- Character by character ------------------------------------------------------------------

TEST(Gb18030Codec, EncodesEveryCodePointAsIconvDoes) {
    // Every value from 0 through 0x10FFFF goes to both sides, surrogates included. A code point
    // iconv rejects must give zero bytes from the codec.
    Iconv toGb18030("GB18030", "UTF-32LE");
    std::string expected;
    std::vector<std::string> differences;
    int unencodable = 0;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        char bytes[4];
        const std::size_t length = gb18030::encode(codePoint, bytes);
        const std::string actual(bytes, length);
        // iconv rejects the surrogates too; the codec must, or a lone half would be stored.
        if (!toGb18030.strictly(utf32(codePoint), expected)) {
            // A rejected code point is expected to give the codec's empty result.
            expected.clear();
            if (codePoint < 0xD800 || codePoint > 0xDFFF) ++unencodable;
        }
        // Only the first ten differences are kept, so one systematic fault does not flood the
        // report.
        if (actual != expected && differences.size() < 10) {
            differences.push_back(codePointName(codePoint) + ": codec [" + hex(actual) +
                                  "], iconv [" + hex(expected) + "]");
        }
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
    // Those whose characters moved out of the private use area (glibc 2.36); a table generated
    // from a different iconv shows here first.
    EXPECT_EQ(unencodable, 24);
    char bytes[4];
    // Values beyond the Unicode range encode to nothing, up to the largest char32_t.
    EXPECT_EQ(gb18030::encode(0x110000, bytes), 0u);
    EXPECT_EQ(gb18030::encode(0xFFFFFFFF, bytes), 0u);
}

// Decodes every sequence the callback builds from a number, comparing codec and iconv.
template <typename Build>
std::vector<std::string> decodingDifferences(std::uint32_t count, Build build) {
    Iconv fromGb18030("UTF-32LE", "GB18030");
    std::vector<std::string> differences;
    std::string decoded;
    // build maps each number below count to the bytes to decode. The loop stops after ten
    // differences.
    for (std::uint32_t number = 0; number < count && differences.size() < 10; ++number) {
        const std::string bytes = build(number);
        char32_t codePoint = 0;
        const std::size_t length = gb18030::decode(bytes, codePoint);
        // The codec counts as decoding only when it consumes the whole sequence. A shorter length,
        // such as an ASCII first byte read alone, counts as a rejection.
        const bool codecDecodes = length == bytes.size();
        // iconv reads the whole sequence as exactly one character, or rejects it.
        const bool iconvDecodes = fromGb18030.strictly(bytes, decoded) && decoded.size() == 4;
        // Either both sides reject, or both decode to the same code point, compared in UTF-32LE
        // form.
        const bool same =
            codecDecodes == iconvDecodes && (!codecDecodes || utf32(codePoint) == decoded);
        if (!same) {
            // Appended piece by piece: GCC 12 reports a false -Wrestrict for "literal" + string
            // once inlined in the Release build.
            std::string difference = "[";
            difference += hex(bytes);
            difference += "]: codec ";
            difference += codecDecodes ? codePointName(codePoint) : "none";
            difference += ", iconv ";
            difference += iconvDecodes ? hex(decoded) : "none";
            differences.push_back(difference);
        }
    }
    return differences;
}

TEST(Gb18030Codec, DecodesEveryTwoByteSequenceAsIconvDoes) {
    // Every lead byte with every second byte, the malformed pairs included.
    const auto differences = decodingDifferences(0x10000, [](std::uint32_t number) {
        // The high byte of number is the first byte and the low byte the second: 0xB0A1 gives B0
        // A1. All 65536 pairs are covered, ASCII first bytes included.
        return std::string{static_cast<char>(number >> 8), static_cast<char>(number & 0xFF)};
    });
    EXPECT_EQ(differences, std::vector<std::string>{});
}

// Maps a linear index to first byte 81..FE, second 30..39, third 81..FE and fourth 30..39, with
// the last byte varying fastest. For example, 0 gives 81 30 81 30, 10 gives 81 30 82 30, and 12600
// gives 82 30 81 30.
std::string fourByteSequence(std::uint32_t linear) {
    std::string bytes(4, '\0');
    bytes[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = static_cast<char>(0x30 + linear % 10);
    bytes[0] = static_cast<char>(0x81 + linear / 10);
    return bytes;
}

TEST(Gb18030Codec, DecodesFourByteSequencesAsIconvDoes) {
    // The BMP's sequences 81308130..8431A439 and what follows up to the supplementary planes
    // (unassigned), all of them.
    constexpr std::uint32_t supplementaryStart = 15 * 12600;  // 90308130
    // Each first byte covers 10 × 126 × 10 = 12600 sequences, so index 15 × 12600 starts at first
    // byte 81 + 15 = 90. All 189000 sequences below it are checked.
    EXPECT_EQ(decodingDifferences(supplementaryStart, fourByteSequence),
              std::vector<std::string>{});
    // From 90308130 on: U+10000..U+10FFFF, then unassigned up to FE39FE39. Every 97th sequence
    // (prime to each byte's range) and the edges.
    const std::uint32_t sampled[] = {0, 1, 1048575, 1048576, 1048577, 1587599 - supplementaryStart};
    // Checks the edges: the first two supplementary sequences, offsets 1048575 to 1048577 around
    // the last of U+10000..U+10FFFF (0xFFFFF = 1048575), and the final index, which gives FE 39 FE
    // 39.
    for (const std::uint32_t offset : sampled) {
        EXPECT_EQ(
            decodingDifferences(
                1, [&](std::uint32_t) { return fourByteSequence(supplementaryStart + offset); }),
            std::vector<std::string>{});
    }
    // 1587600 = 126 × 12600 is the count of all four-byte sequences. (1587600 − 189000) / 97 =
    // 14418 samples, at offsets 0, 97, 194 and so on.
    EXPECT_EQ(decodingDifferences((1587600 - supplementaryStart) / 97,
                                  [](std::uint32_t number) {
                                      return fourByteSequence(supplementaryStart + number * 97);
                                  }),
              std::vector<std::string>{});
}

TEST(Gb18030Codec, MalformedBytesGiveOneReplacementPerByte) {
    // Each row holds the bytes and the UTF-16 expected, with one U+FFFD per rejected byte. Each
    // row is checked against its literal and against iconv stepping one byte.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string expected;
    } rows[] = {
        {"lone lead byte at the end", "a\x81", u"a\uFFFD"},
        {"80 and FF are no lead bytes", "\x80\xFF\xB0\xA1", u"\uFFFD\uFFFD\u554A"},
        {"lead byte before 7F", "\x81\x7F", u"\uFFFD\x7F"},
        {"lead byte before FF", "\x81\xFFx", u"\uFFFD\uFFFDx"},
        {"lead byte before a space", "\xB0 \xB0\xA1", u"\uFFFD \u554A"},
        {"lead byte before a line break", "\xB0\n", u"\uFFFD\n"},
        {"lead byte before a zero byte", std::string("\xB0\0x", 3),
         std::u16string(u"\uFFFD\0x", 3)},
        {"four-byte cut after two bytes", "\x81\x30", u"\uFFFD0"},
        {"four-byte cut after three bytes", "\x81\x30\x81", u"\uFFFD0\uFFFD"},
        {"four-byte with a bad third byte", "\x81\x30\x30\x30", u"\uFFFD000"},
        {"four-byte with a bad fourth byte", "\x81\x30\x81\x41", u"\uFFFD0\u4E04"},
        {"unassigned after the BMP's sequences", "\x84\x31\xA5\x30", u"\uFFFD1\uFFFD0"},
        {"unassigned before the supplementary ones", "\x8F\x39\xFE\x39", u"\uFFFD9\uFFFD9"},
        {"unassigned after U+10FFFF", "\xE3\x32\x9A\x36", u"\uFFFD2\uFFFD6"},
        {"last four-byte sequence", "\xFE\x39\xFE\x39", u"\uFFFD9\uFFFD9"},
        {"U+10FFFF itself", "\xE3\x32\x9A\x35", u"\U0010FFFF"},
        {"zero bytes are characters", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // Step 1 replaces a broken sequence at its first byte and resumes at the next, so
    // "\x81\x30\x30\x30" gives U+FFFD and then three '0'.
    Iconv reference("UTF-16LE", "GB18030");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hex(gb18030::toUtf16(row.bytes)), hex(row.expected));
        EXPECT_EQ(hex(gb18030::toUtf16(row.bytes)),
                  hex(asUnits(reference.replacing(row.bytes, 1, replacementUtf16))));
    }
}

TEST(Gb18030Codec, EncodingReplacesWhatHasNoBytes) {
    // Each row holds UTF-16 units and the GB18030 bytes expected, with one replacement per unit
    // that has no bytes.
    const struct {
        const char* name;
        std::u16string units;
        std::string expected;
    } rows[] = {
        {"lone high surrogate at the end", u"a\xD83D", "a" + replacementGb18030},
        {"lone high surrogate before a letter", u"\xD83Dz", replacementGb18030 + "z"},
        {"lone low surrogate", u"\xDE00z", replacementGb18030 + "z"},
        {"swapped pair", u"\xDE00\xD83D", replacementGb18030 + replacementGb18030},
        {"pair", u"\xD83D\xDE00", "\x94\x39\xFC\x36"},
        {"private use without bytes", u"\uE78Dx", replacementGb18030 + "x"},
        {"U+FFFD itself", u"\uFFFD", replacementGb18030},
        {"two-byte character outside the BMP", u"\U00020087", "\xFE\x51"},
    };
    // Step 2 skips one UTF-16 unit per rejection, so after a lone high surrogate the next unit is
    // read afresh: "\xD83Dz" gives the replacement and then "z".
    Iconv reference("GB18030", "UTF-16LE");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hex(gb18030::fromUtf16(row.units)), hex(row.expected));
        EXPECT_EQ(hex(gb18030::fromUtf16(row.units)),
                  hex(reference.replacing(asBytes(row.units), 2, replacementGb18030)));
    }
}

// --- The program's conversions next to iconv ------------------------------------------------

// Random texts from few building blocks, so that sequences both whole and broken are frequent.
class Pieces {
public:
    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    Pieces(std::vector<std::string> pieces, std::uint32_t seed)
        : pieces_(std::move(pieces)), random_(seed) {}

    std::string next(int maxPieces) {
        std::string text;
        // Picks between zero and maxPieces pieces, both ends included; zero gives the empty text.
        const int count = static_cast<int>(random_() % (maxPieces + 1));
        for (int i = 0; i < count; ++i) text += pieces_[random_() % pieces_.size()];
        return text;
    }

private:
    std::vector<std::string> pieces_;
    std::mt19937 random_;
};

// The number of random texts each comparison below tries.
constexpr int rounds = 20000;

TEST(Conversions, GbTextAsIconvReadsIt) {
    Pieces pieces({"a",
                   "0",
                   "\x7F",
                   std::string(1, '\0'),
                   "\x80",
                   "\xFF",
                   "\x81",
                   "\xFE",
                   "\xB0",
                   "\xA1",
                   "\x30",
                   "\x39",
                   "\x40",
                   "\xB0\xA1",
                   "\xFE\x51",
                   "\x81\x30\x81\x30",
                   "\x84\x31\xA4\x37",
                   "\x84\x31\xA5\x30",
                   "\x94\x39\xFC\x36",
                   "\xE3\x32\x9A\x35",
                   "\xE3\x32\x9A\x36",
                   "\xA6\xD9",
                   "\xFE\x50"},
                  20241212);
    Iconv toUtf16("UTF-16LE", "GB18030");
    Iconv toUtf8("UTF-8", "GB18030");
    for (int round = 0; round < rounds; ++round) {
        const Text text = pieces.next(8);
        SCOPED_TRACE("text " + hex(text));
        // iconv with step 1 matches the program's rule of one replacement per rejected byte.
        const std::string wide = toUtf16.replacing(text, 1, replacementUtf16);
        ASSERT_EQ(hex(textToUtf16(text)), hex(asUnits(wide)));
        ASSERT_EQ(hex(textToUtf8(text)), hex(toUtf8.replacing(text, 1, replacementUtf8)));
        // The wide conversion reads up to the first zero byte.
        const std::string beforeZero(text.c_str());
        const std::string wideBeforeZero =
            toUtf16.replacing(beforeZero, 1, replacementUtf16) + std::string(2, '\0');
        // Both code pages must give the same bytes for the same text.
        for (const int codePage : {936, 54936}) {
            const Bytes actual = textToWide(text, codePage);
            ASSERT_EQ(hex(std::string(actual.begin(), actual.end())), hex(wideBeforeZero));
        }
        // localToUtf8 also stops at the first zero byte, unlike textToUtf8 above.
        ASSERT_EQ(hex(localToUtf8(text)), hex(toUtf8.replacing(beforeZero, 1, replacementUtf8)));
    }
}

TEST(Conversions, Utf16AsIconvWritesIt) {
    std::vector<std::string> pieces;
    // Each unit becomes its own piece, lone surrogate halves included, so random joins form pairs,
    // swapped pairs and lone halves. The range-for also visits the literal's terminating zero
    // unit, which adds a second zero piece.
    for (const char16_t unit :
         u"a\0\u00E9\u554A\uE78D\uE864\uE000\uFFFD\uFFFF\uFEFF\xD83D\xDE00"
         u"\xDBFF\xDFFF\x0E01") {
        pieces.push_back(asBytes(std::u16string(1, unit)));
    }
    // A two-unit piece that keeps one surrogate pair whole.
    pieces.push_back(asBytes(u"\U00020087"));
    Pieces random(pieces, 4242);
    Iconv toGb18030("GB18030", "UTF-16LE");
    Iconv toUtf8("UTF-8", "UTF-16LE");
    for (int round = 0; round < rounds; ++round) {
        const std::string bytes = random.next(8);
        const std::u16string units = asUnits(bytes);
        SCOPED_TRACE("UTF-16LE " + hex(bytes));
        // Step 2 makes each rejected piece one unit.
        ASSERT_EQ(hex(utf16ToText(units)), hex(toGb18030.replacing(bytes, 2, replacementGb18030)));
        // When there is no zero unit, find gives npos, and substr then keeps the whole text.
        const std::string beforeZero = asBytes(units.substr(0, units.find(u'\0')));
        // These are the raw UTF-16LE bytes with no terminating zero unit; wideToText reads them
        // only up to the first zero unit.
        const Bytes wide(bytes.begin(), bytes.end());
        for (const int codePage : {936, 54936}) {
            ASSERT_EQ(hex(wideToText(wide, codePage)),
                      hex(toGb18030.replacing(beforeZero, 2, replacementGb18030)));
        }
        // Code page 65001 writes UTF-8, compared with iconv's UTF-16LE to UTF-8 conversion of the
        // same units.
        ASSERT_EQ(hex(wideToText(wide, 65001)),
                  hex(toUtf8.replacing(beforeZero, 2, replacementUtf8)));
    }
}

TEST(Conversions, Utf8AsIconvReadsIt) {
    // Whole characters (one without GB18030 bytes among them) and the bytes that break them:
    // overlong forms, encoded surrogates, numbers beyond U+10FFFF, stray continuation bytes.
    Pieces pieces({"a",
                   std::string(1, '\0'),
                   "\xC3\xA9",
                   "\xE8\xAE\xA1",
                   "\xEE\x9E\x8D",
                   "\xF0\x9F\x98\x80",
                   "\xF4\x8F\xBF\xBF",
                   "\xF4\x90\x80\x80",
                   "\xF5\x80\x80\x80",
                   "\xC0\x80",
                   "\xC1\xBF",
                   "\xE0\x80\x80",
                   "\xE0\x9F\xBF",
                   "\xED\xA0\x80",
                   "\xED\x9F\xBF",
                   "\xF0\x80\x80\x80",
                   "\xF0\x8F\xBF\xBF",
                   "\x80",
                   "\xBF",
                   "\xC3",
                   "\xE8\xAE",
                   "\xF0\x9F\x98",
                   "\xFE",
                   "\xFF",
                   "\xEF\xBB\xBF"},
                  777);
    // Step 1 replaces one UTF-8 byte per rejection on the iconv side, so a broken form such as C0
    // 80 is compared byte by byte.
    Iconv toGb18030("GB18030", "UTF-8");
    Iconv toUtf16("UTF-16LE", "UTF-8");
    for (int round = 0; round < rounds; ++round) {
        const std::string utf8 = pieces.next(6);
        SCOPED_TRACE("UTF-8 " + hex(utf8));
        ASSERT_EQ(hex(utf8ToText(utf8)), hex(toGb18030.replacing(utf8, 1, replacementGb18030)));
        const std::string beforeZero(utf8.c_str());
        // With 65001 the text is read as UTF-8, up to the first zero byte, followed by the
        // terminating zero unit.
        const Bytes wide = textToWide(utf8, 65001);
        ASSERT_EQ(hex(std::string(wide.begin(), wide.end())),
                  hex(toUtf16.replacing(beforeZero, 1, replacementUtf16) + std::string(2, '\0')));
    }
}

TEST(Conversions, EveryShortUtf8SequenceAsIconvReadsIt) {
    // Every first and second byte, with the continuations that complete the longer forms.
    Iconv toUtf16("UTF-16LE", "UTF-8");
    // 128 first bytes × 256 second bytes × 4 tails gives 131072 sequences. The tails either
    // complete three- and four-byte forms or break them.
    for (int first = 0x80; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second) {
            for (const char* rest : {"", "\x80", "\xBF\xBF", "\x80\x80"}) {
                const std::string utf8 =
                    std::string{static_cast<char>(first), static_cast<char>(second)} + rest;
                const std::u16string actual = unicode::utf8ToUtf16(utf8);
                const std::string expected = toUtf16.replacing(utf8, 1, replacementUtf16);
                if (asBytes(actual) != expected) {
                    // FAIL ends the test at the first mismatch instead of reporting every later
                    // one.
                    FAIL() << "UTF-8 " << hex(utf8) << ": " << hex(actual)
                           << " != " << hex(expected);
                }
            }
        }
    }
}

TEST(Conversions, OtherCodePagesConvertNothing) {
    // None of these is 936, 54936 or 65001. Each gives only the zero unit one way and empty text
    // the other.
    for (const int codePage : {0, 437, 1200, 1252, 20127, -1}) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(textToWide("abc", codePage), (Bytes{0, 0}));
        EXPECT_EQ(wideToText({0x41, 0x00}, codePage), "");
    }
}

}  // namespace
}  // namespace tavolin
