#include "site/pages.h"

#include <string_view>

#include "site/markers.h"

namespace tavolin {

namespace {

const Text memberSeparator = "-";

// Every cut on the site's pages searches from the start and matches case.
Text between(const Text& text, const Text& leading, const Text& trailing) {
    return textBetween(text, leading, trailing, true);
}

// A term code is the site's own text and usually letters and digits, sent as they are. Only the
// bytes that would break the query are escaped: '#' would end it, a space end the request line,
// '&' begin another key, '%' begin an escape, '+' read as a space where queries are decoded
// form-style; control bytes and bytes of 0x80 and above cannot go on the wire raw.
Text termCodeQuery(const Text& termCode) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    Text query;
    query.reserve(termCode.size());
    for (const char ch : termCode) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool escaped = byte < 0x20 || byte == 0x7F || byte >= 0x80 || ch == '#' ||
                             ch == ' ' || ch == '&' || ch == '%' || ch == '+';
        if (escaped) {
            query += '%';
            query += hexDigits[byte >> 4];
            query += hexDigits[byte & 0x0F];
        } else {
            query += ch;
        }
    }
    return query;
}

constexpr const char* layoutBlanks = " \t\r\n";

}  // namespace

Text termListAddress() {
    return siteBaseAddress + termListPath;
}

Text classListAddress(const Text& termCode) {
    return siteBaseAddress + classListPath + termCodeQuery(termCode) + classListSuffix;
}

Text classTimetableAddress(const Text& termCode, const Text& classNameQuery) {
    return siteBaseAddress + classTimetablePath + termCodeQuery(termCode) + classNameKey +
           classNameQuery;
}

std::vector<TermEntry> cutTermList(const Text& page) {
    const TextList pieces = splitText(page, termRowMarker);
    std::vector<TermEntry> terms;
    // The first piece is the page head before the first term row.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        terms.push_back({between(pieces[i], termNameStart, termNameEnd),
                         between(pieces[i], termCodeStart, termNameStart)});
    }
    return terms;
}

Text cutClassChunk(const Text& page, const Text& termCode) {
    // The end marker carries the term code, so a page served for another term yields nothing.
    return between(page, classListStart, classListEndHead + termCode + classListEndTail);
}

TextList cutClassNames(const Text& classChunk) {
    TextList names = splitText(classChunk, optionSeparator);
    for (Text& piece : names) piece = between(piece, optionValueStart, optionValueEnd);
    return names;
}

bool hasEmptyClassList(const Text& page, const Text& termCode) {
    const int start = findText(page, classListStart);
    if (start < 1) return false;
    // The end marker opens with the last option's "</option>" and the blanks that lead to the
    // list's end; an empty list has neither option nor "</option>", only (maybe) the blanks.
    Text listEnd = classListEndHead.substr(optionSeparator.size());
    listEnd.erase(0, listEnd.find_first_not_of(layoutBlanks));
    const std::size_t at = page.find_first_not_of(
        layoutBlanks, static_cast<std::size_t>(start - 1) + classListStart.size());
    return at != Text::npos &&
           std::string_view(page).substr(at).starts_with(listEnd + termCode + classListEndTail);
}

ClassTimetable cutClassTimetable(const Text& page) {
    ClassTimetable timetable;
    const Text table = between(page, timetableStart, timetableEnd);
    const TextList dayRows = splitText(table, dayRowMarker);
    bool complete = dayRows.size() >= dayCount;
    for (std::size_t day = 0; day < dayCount && day < dayRows.size(); ++day) {
        // Piece 0 is the row's heading column.
        const TextList pieces = splitText(dayRows[day], periodCellMarker);
        if (pieces.size() < periodBlockCount + 1) complete = false;
        for (std::size_t block = 0; block < periodBlockCount && block + 1 < pieces.size();
             ++block) {
            timetable.cells[day][block] = pieces[block + 1];
        }
    }
    if (page.empty()) {
        timetable.reading = PageReading::NoPage;
    } else {
        timetable.reading = complete ? PageReading::Complete : PageReading::UnexpectedShape;
    }
    return timetable;
}

bool isFreeSlot(const Text& cell) {
    return cell == emptyCellText;
}

Text appendMemberName(const Text& cellText, const Text& memberName) {
    if (cellText.empty()) return memberName;
    return cellText + memberSeparator + memberName;
}

}  // namespace tavolin
