#include "web/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "web/ascii_case.h"
#include "web/gb18030.h"
#include "web/unicode.h"

namespace tavolin {

namespace {

bool isLeadByte(unsigned char byte) {
    return byte >= 0x80;
}

// Folding only moves bytes within 0x41..0x7A, so a folded copy keeps every character boundary of
// the original and positions found in it hold for the original too.
std::string foldedCopy(std::string_view text) {
    std::string folded(text);
    for (char& byte : folded) byte = lowerAsciiCase(byte);
    return folded;
}

// Finds the bytes of a sought text in a text, many times over the same text.
//
// Pages are split at markers that recur every hundred bytes or so, so the search is called very
// often: it keeps no set-up per call. Sixteen places are tried at once on the sought text's first
// and last byte, and only those that pass are compared in full. Should a text make that comparing
// costly (many places passing the filter and failing later), the rest of the work goes to a
// Boyer-Moore search, set up once for the sought text, whose cost for a first occurrence stays
// linear (the C library's memmem would do, but not every platform's C library has it).
class ByteSearch {
public:
    explicit ByteSearch(std::string_view sought) : sought_(sought) {}

    // Offset of the first occurrence that begins at or after `from`, or npos.
    std::size_t find(std::string_view text, std::size_t from) {
        const std::size_t size = sought_.size();
        if (size == 0 || from > text.size() || text.size() - from < size) {
            return std::string_view::npos;
        }
        const char* data = text.data();
        if (size == 1) {
            const void* hit = std::memchr(data + from, sought_[0], text.size() - from);
            return hit == nullptr ? std::string_view::npos
                                  : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        }
        const std::size_t lastStart = text.size() - size;
        std::size_t at = from;
#if defined(__SSE2__)
        if (!preferLinearSearch_) {
            const __m128i first = _mm_set1_epi8(sought_.front());
            const __m128i last = _mm_set1_epi8(sought_.back());
            for (; at + 16 <= lastStart + 1; at += 16) {
                const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
                const __m128i tails =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + size - 1));
                auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
                while (mask != 0) {
                    const std::size_t candidate =
                        at + static_cast<std::size_t>(__builtin_ctz(mask));
                    compared_ += size;
                    if (std::memcmp(data + candidate + 1, sought_.data() + 1, size - 2) == 0) {
                        return candidate;
                    }
                    mask &= mask - 1;
                }
                scanned_ += 16;
                if (compared_ > 8 * scanned_ + 4096) {
                    preferLinearSearch_ = true;
                    break;
                }
            }
            if (!preferLinearSearch_) {
                // Fewer than sixteen places are left.
                for (; at <= lastStart; ++at) {
                    if (data[at] == sought_.front() &&
                        std::memcmp(data + at + 1, sought_.data() + 1, size - 1) == 0) {
                        return at;
                    }
                }
                return std::string_view::npos;
            }
        }
#endif
        if (!linearSearch_) linearSearch_.emplace(sought_.data(), sought_.data() + size);
        const char* const end = data + text.size();
        const char* const hit = std::search(data + at, end, *linearSearch_);
        return hit == end ? std::string_view::npos : static_cast<std::size_t>(hit - data);
    }

private:
    std::string_view sought_;
    std::size_t scanned_ = 0;
    std::size_t compared_ = 0;
    bool preferLinearSearch_ = false;
    std::optional<std::boyer_moore_searcher<const char*>> linearSearch_;
};

// Finds occurrences of a sought text that begin on a character start, in one forward pass.
//
// Candidates come from a byte search, which is much faster than trying the sought text at every
// character. Whether a candidate begins a character is decided without walking every character
// before it: the byte after any byte below 0x80 always begins a character (that byte ends either a
// one-byte character or a two-byte one), so only the run of bytes of 0x80 and above right before a
// candidate needs looking at, and its length's parity tells the answer. The run is never scanned
// back past the last known character start, so the whole pass stays linear in the text.
class CharSearch {
public:
    // `base` is a character start: characters are counted from there.
    CharSearch(std::string_view text, std::string_view sought, std::size_t base)
        : text_(text), sought_(sought), bytes_(sought), from_(base), knownStart_(base) {}

    // Offset of the next occurrence at or after the resume point that begins on a character
    // start, or npos.
    std::size_t next() {
        while (from_ + sought_.size() <= text_.size()) {
            const std::size_t candidate = bytes_.find(text_, from_);
            if (candidate == std::string_view::npos) break;
            if (beginsCharacter(candidate)) {
                knownStart_ = candidate;
                from_ = candidate;
                return candidate;
            }
            // The candidate is the second byte of a character, so the byte after it begins one.
            knownStart_ = candidate + 1;
            from_ = candidate + 1;
        }
        from_ = text_.size();
        return std::string_view::npos;
    }

    // Continue after a match that ends at `offset`; the byte there is taken as a character start.
    void resumeAt(std::size_t offset) {
        from_ = offset;
        knownStart_ = offset;
    }

private:
    bool beginsCharacter(std::size_t candidate) const {
        std::size_t runStart = candidate;
        while (runStart > knownStart_ &&
               isLeadByte(static_cast<unsigned char>(text_[runStart - 1]))) {
            --runStart;
        }
        return (candidate - runStart) % 2 == 0;
    }

    std::string_view text_;
    std::string_view sought_;
    ByteSearch bytes_;
    std::size_t from_;
    std::size_t knownStart_;
};

// Position arithmetic is done in a wider type so that no count or position overflows.
long long lengthOf(const Text& text) {
    return static_cast<long long>(text.size());
}

}  // namespace

// --- Searching, splitting, cutting -----------------------------------------------------------

int findText(const Text& text, const Text& sought, int start, bool ignoreCase) {
    const std::size_t base = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (base >= text.size()) return -1;
    if (sought.empty()) return 1;
    if (sought.size() > text.size() - base) return -1;

    std::size_t found;
    if (ignoreCase) {
        const std::string foldedText = foldedCopy(text);
        const std::string foldedSought = foldedCopy(sought);
        found = CharSearch(foldedText, foldedSought, base).next();
    } else {
        found = CharSearch(text, sought, base).next();
    }
    return found == std::string_view::npos ? -1 : static_cast<int>(found + 1);
}

TextList splitText(const Text& text, const Text& separator) {
    TextList pieces;
    if (text.empty()) return pieces;
    // An empty separator never ends a piece: the whole text is the one piece.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }

    CharSearch search(text, separator, 0);
    std::size_t pieceStart = 0;
    for (;;) {
        const std::size_t found = search.next();
        if (found == std::string_view::npos) break;
        // A lead byte that is the last byte ends the scan without matching.
        if (found + 1 == text.size() && isLeadByte(static_cast<unsigned char>(text[found]))) break;
        pieces.emplace_back(text, pieceStart, found - pieceStart);
        pieceStart = found + separator.size();
        search.resumeAt(pieceStart);
    }
    if (pieceStart < text.size()) pieces.emplace_back(text, pieceStart);
    return pieces;
}

Text leftText(const Text& text, int n) {
    if (n <= 0) return {};
    return text.substr(0, std::min(static_cast<std::size_t>(n), text.size()));
}

Text rightText(const Text& text, int n) {
    if (n <= 0) return {};
    const std::size_t count = std::min(static_cast<std::size_t>(n), text.size());
    return text.substr(text.size() - count);
}

Text midText(const Text& text, int start, int n) {
    if (start < 1 || static_cast<long long>(start) > lengthOf(text) || n <= 0) return {};
    return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n));
}

Text trimText(const Text& text) {
    // Blanks are characters: an A1 byte that ends a two-byte character is not half of a
    // full-width space, so the text is walked by character from the front in both directions.
    const auto blankAt = [&text](std::size_t i, std::size_t& width) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x20) {
            width = 1;
            return true;
        }
        if (isLeadByte(byte) && i + 1 < text.size()) {
            width = 2;
            return byte == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1;
        }
        width = 1;
        return false;
    };

    std::size_t i = 0;
    std::size_t width = 0;
    while (i < text.size() && blankAt(i, width)) i += width;
    const std::size_t begin = i;
    std::size_t end = begin;
    while (i < text.size()) {
        const bool blank = blankAt(i, width);
        i += width;
        if (!blank) end = i;
    }
    return text.substr(begin, end - begin);
}

Text replaceText(const Text& text, const Text& sought, const Text& replacement, int count,
                 bool matchCase) {
    if (text.empty() || sought.empty() || count == 0) return text;

    std::string foldedText;
    std::string foldedSought;
    std::string_view haystack = text;
    std::string_view needle = sought;
    if (!matchCase) {
        foldedText = foldedCopy(text);
        foldedSought = foldedCopy(sought);
        haystack = foldedText;
        needle = foldedSought;
    }

    Text result;
    CharSearch search(haystack, needle, 0);
    std::size_t copied = 0;
    int replaced = 0;
    while (count < 0 || replaced < count) {
        const std::size_t found = search.next();
        if (found == std::string_view::npos) break;
        result.append(text, copied, found - copied);
        result += replacement;
        copied = found + sought.size();
        search.resumeAt(copied);
        ++replaced;
    }
    result.append(text, copied);
    return result;
}

Text upperCaseText(const Text& text) {
    Text result = text;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(result[i]);
        if (isLeadByte(byte)) {
            ++i;  // both bytes of a two-byte character stay
        } else {
            result[i] = upperAsciiCase(result[i]);
        }
    }
    return result;
}

// --- Extraction and encoding -----------------------------------------------------------------

Text textBetween(const Text& text, const Text& leading, const Text& trailing, bool matchCase) {
    // "#引号" lets a marker literal spell a double quote in words.
    static const Text quoteWord = "#\xD2\xFD\xBA\xC5";  // #引号
    const Text lead = replaceText(leading, quoteWord, "\"", -1, true);
    const Text trail = replaceText(trailing, quoteWord, "\"", -1, true);

    const int leadAt = findText(text, lead, 1, !matchCase);
    if (leadAt == -1) return {};
    const Text rest =
        rightText(text, static_cast<int>(lengthOf(text) - leadAt - lengthOf(lead) + 1));
    const int trailAt = findText(rest, trail, 1, !matchCase);
    if (trailAt == -1) return {};
    return leftText(rest, trailAt - 1);
}

namespace {
std::atomic<EventPump> eventPump{nullptr};
}  // namespace

void setEventPump(EventPump pump) {
    eventPump.store(pump);
}

void pumpEvents() {
    if (EventPump pump = eventPump.load()) pump();
}

namespace {

// afterByte runs once after each byte is encoded.
template <typename AfterByte>
Text encodePercent(const Text& text, bool keepUnreserved, bool viaUtf8, AfterByte afterByte) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    const Text bytes = viaUtf8 ? localToUtf8(text) : text;
    Text result;
    result.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        const bool kept = (byte >= 0x2C && byte <= 0x39) || (byte >= 0x41 && byte <= 0x5A) ||
                          (byte >= 0x61 && byte <= 0x7A);
        if (keepUnreserved && kept) {
            result += ch;
        } else {
            result += '%';
            result += hexDigits[byte >> 4];
            result += hexDigits[byte & 0x0F];
        }
        afterByte();
    }
    return result;
}

}  // namespace

Text percentEncode(const Text& text, bool keepUnreserved, bool viaUtf8) {
    // Window events run after every byte: a click may be handled in the middle of an encoding.
    return encodePercent(text, keepUnreserved, viaUtf8, [] { pumpEvents(); });
}

Text percentEncodeQuiet(const Text& text, bool keepUnreserved, bool viaUtf8) {
    return encodePercent(text, keepUnreserved, viaUtf8, [] {});
}

Text localToUtf8(const Text& text) {
    return wideToText(textToWide(text, 936), 65001);
}

Bytes textToWide(const Text& text, int codePage) {
    // The text ends at its first zero byte, as a zero-terminated string does.
    const std::string_view source(text.c_str());
    std::u16string units;
    switch (codePage) {
        case 936:  // GBK is read as GB18030, its superset with the same bytes for every GBK text
        case 54936:
            units = gb18030::toUtf16(source);
            break;
        case 65001:
            units = unicode::utf8ToUtf16(source);
            break;
        default:  // no other code page has a table here: nothing converts
            break;
    }
    Bytes wide;
    wide.reserve(units.size() * 2 + 2);
    for (const char16_t unit : units) {
        wide.push_back(static_cast<unsigned char>(unit & 0xFF));
        wide.push_back(static_cast<unsigned char>(unit >> 8));
    }
    wide.push_back(0);
    wide.push_back(0);
    return wide;
}

Text wideToText(const Bytes& wide, int codePage) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
        const auto unit = static_cast<char16_t>(wide[i] | wide[i + 1] << 8);
        if (unit == 0) break;
        units += unit;
    }
    switch (codePage) {
        case 936:
        case 54936:
            return gb18030::fromUtf16(units);
        case 65001:
            return unicode::utf16ToUtf8(units);
        default:
            return {};
    }
}

std::u16string textToUtf16(const Text& text) {
    return gb18030::toUtf16(text);
}

Text utf16ToText(std::u16string_view utf16) {
    return gb18030::fromUtf16(utf16);
}

Text utf8ToText(std::string_view utf8) {
    return gb18030::fromUtf8(utf8);
}

std::string textToUtf8(const Text& text) {
    return gb18030::toUtf8(text);
}

}  // namespace tavolin
