#include "roster/member_list.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "web/unicode.h"

namespace tavolin {

namespace {

// --- Decoding a file ------------------------------------------------------------------------

bool isWellFormedUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = unicode::decodeUtf8(bytes, codePoint);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::u16string utf16Units(std::string_view bytes, bool littleEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(
            static_cast<char16_t>(littleEndian ? first | second << 8 : first << 8 | second));
    }
    return units;
}

// Program text holds no zero byte; a NUL in a file is no part of any name.
Text withoutZeroBytes(Text text) {
    std::erase(text, '\0');
    return text;
}

// Whether UTF-16 units are text a list can hold: every surrogate paired, no control character but
// TAB and the line breaks, no noncharacter U+FFFE/U+FFFF. A zero unit passes; it is dropped later.
bool readsAsListText(std::u16string_view units) {
    while (!units.empty()) {
        char32_t c = 0;
        const std::size_t length = unicode::decodeUtf16(units, c);
        if (length == 0) return false;
        const bool control =
            (c < 0x20 && c != 0 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
        if (control || c == 0xFFFE || c == 0xFFFF) return false;
        units.remove_prefix(length);
    }
    return true;
}

struct ZeroBytes {
    std::size_t atEven = 0;
    std::size_t atOdd = 0;
};

ZeroBytes countZeroBytes(std::string_view bytes) {
    ZeroBytes zeros;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') ++(i % 2 ? zeros.atOdd : zeros.atEven);
    }
    return zeros;
}

// UTF-16 without a byte-order mark shows itself by the zero high bytes of its ASCII characters
// (line breaks, TABs, commas, digits): many of them, nearly all in the same half of the units. A
// stray zero byte or two in a GBK or UTF-8 file make no such pattern, so such a file is never
// taken for UTF-16.
std::optional<std::u16string> utf16IfItShows(std::string_view bytes) {
    const ZeroBytes zeros = countZeroBytes(bytes);
    // Zero high bytes at odd offsets: little-endian.
    const bool littleEndian = zeros.atOdd > zeros.atEven;
    const std::size_t lined = std::max(zeros.atOdd, zeros.atEven);
    const std::size_t across = std::min(zeros.atOdd, zeros.atEven);
    const std::size_t units = bytes.size() / 2;
    // At least a quarter of the units: a line of a name, a TAB, a class of CJK characters only
    // and CR LF, in a dozen units; stray zero bytes, even one at the end of every line, make
    // fewer.
    if (lined < 3 || lined <= across || lined * 4 < units) return std::nullopt;
    std::u16string decoded = utf16Units(bytes, littleEndian);
    if (!readsAsListText(decoded)) return std::nullopt;
    return decoded;
}

// How many units are what a Chinese list is made of: ASCII, CJK ideographs, CJK punctuation and
// full-width forms.
std::size_t commonUnits(std::u16string_view units) {
    return static_cast<std::size_t>(std::count_if(units.begin(), units.end(), [](char16_t unit) {
        return (unit >= 0x09 && unit < 0x7F) || (unit >= 0x3000 && unit <= 0x303F) ||
               (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xFF00 && unit <= 0xFFEF);
    }));
}

// The same for bytes of any length. An odd length means one stray byte, which shifts every unit
// after it. Taken out is the zero byte whose removal lines up the most zero bytes; where several
// do (the first zero byte of a file and its last line up the same number, in the two byte
// orders), the one after which the most units are common characters.
std::optional<std::u16string> guessUtf16(std::string_view bytes) {
    if (bytes.size() % 2 == 0) return utf16IfItShows(bytes);
    const ZeroBytes all = countZeroBytes(bytes);
    ZeroBytes before;
    std::vector<std::size_t> best;
    std::size_t bestLined = 0;
    constexpr std::size_t maxTries = 8;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\0') continue;
        // Taking out byte i keeps the parity of the zero bytes before it and flips the rest.
        const std::size_t evenAfter = all.atEven - before.atEven - (i % 2 ? 0 : 1);
        const std::size_t oddAfter = all.atOdd - before.atOdd - (i % 2 ? 1 : 0);
        const std::size_t lined = std::max(before.atOdd + evenAfter, before.atEven + oddAfter);
        if (lined > bestLined) {
            best.assign(1, i);
            bestLined = lined;
        } else if (lined == bestLined && !best.empty() && best.size() < maxTries) {
            best.push_back(i);
        }
        ++(i % 2 ? before.atOdd : before.atEven);
    }
    std::optional<std::u16string> chosen;
    std::size_t chosenCommon = 0;
    for (const std::size_t stray : best) {
        std::string aligned(bytes);
        aligned.erase(stray, 1);
        auto units = utf16IfItShows(aligned);
        if (!units) continue;
        const std::size_t common = commonUnits(*units);
        if (!chosen || common > chosenCommon) {
            chosenCommon = common;
            chosen = std::move(units);
        }
    }
    return chosen;
}

// --- Cutting lines and fields -----------------------------------------------------------------

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Text steps by character: a byte of 0x80 or above begins a two-byte one. Every byte that the
// reader looks for below 0x40 (quote, comma, TAB, space, line breaks) is never the second byte
// of a GBK or GB18030 character, so only the full-width forms need this. A damaged file may hold
// a lead byte right before a line break or a TAB: that byte stands alone, so the break still
// ends the line and the TAB still separates.
std::size_t characterLength(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() &&
                   !isControl(text[at + 1])
               ? 2
               : 1;
}

constexpr std::string_view fullWidthSpace = "\xA1\xA1";  // "　"
constexpr std::string_view fullWidthComma = "\xA3\xAC";  // "，"

bool startsAt(std::string_view text, std::size_t at, std::string_view sought) {
    return text.substr(at, sought.size()) == sought;
}

// The length of a blank (ASCII space, TAB or full-width space) at a character boundary, or 0.
std::size_t blankAt(std::string_view text, std::size_t at) {
    if (text[at] == ' ' || text[at] == '\t') return 1;
    return startsAt(text, at, fullWidthSpace) ? fullWidthSpace.size() : 0;
}

std::size_t commaAt(std::string_view text, std::size_t at) {
    if (text[at] == ',') return 1;
    return startsAt(text, at, fullWidthComma) ? fullWidthComma.size() : 0;
}

std::size_t tabAt(std::string_view text, std::size_t at) {
    return text[at] == '\t' ? 1 : 0;
}

using SeparatorAt = std::size_t (*)(std::string_view, std::size_t);

// The fields of one line (which holds line breaks only inside quotes), split at the separator;
// once maxFields - 1 fields are cut, the rest of the line is the last field, separators and all.
std::vector<Text> splitFields(std::string_view line, SeparatorAt separatorAt,
                              std::size_t maxFields) {
    std::vector<Text> fields;
    std::size_t at = 0;
    while (true) {
        const bool last = fields.size() + 1 >= maxFields;
        // Spaces before a quote still let it open a quoted field.
        std::size_t start = at;
        while (start < line.size() && line[start] != '\t' && blankAt(line, start) > 0)
            start += blankAt(line, start);
        Text raw;
        if (start < line.size() && line[start] == '"' &&
            line.find('"', start + 1) != std::string_view::npos) {
            at = start + 1;
            while (at < line.size()) {
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        raw += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                const std::size_t length = characterLength(line, at);
                raw.append(line.substr(at, length));
                at += length;
            }
        }
        // Whatever follows a closing quote up to the separator belongs to the field too; an
        // unquoted field runs to the separator.
        std::size_t separator = 0;
        std::size_t end = at;
        while (end < line.size()) {
            if (!last && (separator = separatorAt(line, end)) > 0) break;
            end += characterLength(line, end);
        }
        raw.append(line.substr(at, end - at));
        fields.push_back(std::move(raw));
        if (end >= line.size()) break;
        at = end + separator;
        if (at >= line.size()) {
            fields.emplace_back();
            break;
        }
    }
    return fields;
}

// Whether the line holds the separator outside quoted fields with something after it: a
// trailing empty field (a stray TAB after "张三,一班", a spreadsheet's empty last column) decides
// nothing.
bool holdsSeparator(std::string_view line, SeparatorAt separatorAt) {
    std::vector<Text> fields = splitFields(line, separatorAt, std::string_view::npos);
    while (fields.size() > 1 && cleanField(fields.back()).empty()) fields.pop_back();
    return fields.size() > 1;
}

// The line without its trailing TABs, commas and blanks.
std::string_view withoutTrailingSeparators(std::string_view line) {
    std::size_t end = 0;
    for (std::size_t at = 0; at < line.size();) {
        if (const std::size_t skipped = std::max(blankAt(line, at), commaAt(line, at))) {
            at += skipped;
            continue;
        }
        at += characterLength(line, at);
        end = at;
    }
    return line.substr(0, end);
}

// A spreadsheet's column headings, GBK.
constexpr std::string_view nameHeading = "\xD0\xD5\xC3\xFB";   // 姓名
constexpr std::string_view classHeading = "\xB0\xE0\xBC\xB6";  // 班级

}  // namespace

// A name goes into cells, lines of the slot inspector and workbook cells, where no line break or
// TAB belongs.
Text cleanField(std::string_view field) {
    Text cleaned;
    cleaned.reserve(field.size());
    // The first and the end of the last character that is no blank, in `cleaned`. Found while the
    // field's own characters are stepped through: in the cleaned text a damaged lead byte before
    // a control character would take the space that replaces it for its second byte.
    std::size_t begin = Text::npos;
    std::size_t end = 0;
    bool inControlRun = false;
    for (std::size_t at = 0; at < field.size();) {
        if (isControl(field[at])) {
            if (!inControlRun) cleaned += ' ';
            inControlRun = true;
            ++at;
            continue;
        }
        inControlRun = false;
        const std::size_t blank = blankAt(field, at);
        const std::size_t length = blank > 0 ? blank : characterLength(field, at);
        if (blank == 0) {
            if (begin == Text::npos) begin = cleaned.size();
            end = cleaned.size() + length;
        }
        cleaned.append(field.substr(at, length));
        at += length;
    }
    return begin == Text::npos ? Text() : cleaned.substr(begin, end - begin);
}

DecodedList decodeListFile(std::string_view bytes) {
    DecodedList decoded;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        decoded.encoding = ListEncoding::Utf8;
        decoded.text = utf8ToText(withoutZeroBytes(Text(bytes.substr(3))));
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        decoded.encoding = ListEncoding::Utf16;
        decoded.text =
            withoutZeroBytes(utf16ToText(utf16Units(bytes.substr(2), bytes[0] == '\xFF')));
    } else if (const auto units =
                   bytes.find('\0') != std::string_view::npos ? guessUtf16(bytes) : std::nullopt) {
        decoded.encoding = ListEncoding::Utf16;
        decoded.text = withoutZeroBytes(utf16ToText(*units));
    } else {
        // Stray zero bytes go before the encoding is judged: one inside a UTF-8 character would
        // otherwise make the whole file GBK.
        const Text withoutZeros = withoutZeroBytes(Text(bytes));
        if (isWellFormedUtf8(withoutZeros)) {
            decoded.encoding = ListEncoding::Utf8;
            decoded.text = utf8ToText(withoutZeros);
        } else {
            decoded.encoding = ListEncoding::Gb18030;
            decoded.text = withoutZeros;
        }
    }
    return decoded;
}

ListFile readListFile(const std::filesystem::path& path) {
    ListFile file;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        file.problem = ListFileProblem::Unreadable;
        return file;
    }
    if (size > largestListFile) {
        file.problem = ListFileProblem::TooLarge;
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        file.problem = ListFileProblem::Unreadable;
        return file;
    }
    file.text = decodeListFile(bytes).text;
    return file;
}

ParsedList parseMemberList(const Text& text) {
    ParsedList parsed;
    const std::string_view all = text;
    std::size_t at = 0;
    int lineNumber = 1;
    bool first = true;
    const std::size_t lastQuote = all.rfind('"');
    while (at < all.size()) {
        // One line, whose quoted fields may run over line breaks.
        const std::size_t start = at;
        const int startLine = lineNumber;
        bool inQuotes = false;
        bool fieldStart = true;
        std::size_t end = all.size();
        while (at < all.size()) {
            const char c = all[at];
            if (inQuotes) {
                if (c == '"') {
                    if (at + 1 < all.size() && all[at + 1] == '"') {
                        at += 2;
                        continue;
                    }
                    inQuotes = false;
                } else if (c == '\n' ||
                           (c == '\r' && (at + 1 >= all.size() || all[at + 1] != '\n'))) {
                    ++lineNumber;
                }
                at += characterLength(all, at);
                continue;
            }
            if (c == '\r' || c == '\n') {
                end = at;
                at += c == '\r' && at + 1 < all.size() && all[at + 1] == '\n' ? 2 : 1;
                ++lineNumber;
                break;
            }
            // A quote opens a quoted field only at the field's start and only when it is closed
            // somewhere: a stray quote inside a name is a character of the name.
            if (c == '"' && fieldStart && lastQuote != std::string_view::npos && lastQuote > at) {
                inQuotes = true;
                ++at;
                continue;
            }
            // A field begins after a TAB or a comma, blanks before its quote allowed; a quote
            // after a space inside a name ("张 \"小\" 三") is a character.
            const std::size_t separator = std::max(commaAt(all, at), tabAt(all, at));
            const std::size_t blank = blankAt(all, at);
            if (separator > 0) {
                fieldStart = true;
                at += separator;
            } else if (blank > 0) {
                at += blank;
            } else {
                fieldStart = false;
                at += characterLength(all, at);
            }
        }
        std::string_view line = all.substr(start, end - start);

        std::vector<Text> fields;
        if (holdsSeparator(line, tabAt)) {
            fields = splitFields(line, tabAt, std::string_view::npos);
        } else if (holdsSeparator(line, commaAt)) {
            fields = splitFields(line, commaAt, std::string_view::npos);
        } else {
            // Blanks before the name are no empty name here, and a trailing separator that
            // decided nothing is no part of the class.
            line = withoutTrailingSeparators(line);
            while (!line.empty() && blankAt(line, 0) > 0) line.remove_prefix(blankAt(line, 0));
            fields = splitFields(line, blankAt, 2);
        }
        ListedMember member;
        member.lineNumber = startLine;
        member.name = fields.empty() ? Text() : cleanField(fields[0]);
        member.typedClass = fields.size() < 2 ? Text() : cleanField(fields[1]);
        if (member.name.empty() && member.typedClass.empty()) continue;
        if (first && member.name == nameHeading && member.typedClass == classHeading) {
            parsed.headingSkipped = true;
            first = false;
            continue;
        }
        first = false;
        parsed.members.push_back(std::move(member));
    }
    return parsed;
}

}  // namespace tavolin
