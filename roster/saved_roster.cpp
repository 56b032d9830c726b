/*
 * Reads a saved workbook's member sheet back into SavedRoster entries of name, class, term and
 * adjustments. A workbook the reader reports a problem with, a missing member sheet or a missing
 * name header gives a failure text instead of members. Each cell is turned into the text a
 * spreadsheet would show and trimmed of blanks at both ends; the header row fixes which column
 * holds each field, and each later row with any non-empty field becomes one member.
 */
#include "roster/saved_roster.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace tavolin {

namespace {

// NotAWorkbook, None and any other value fall through to the general message that the file is not
// such a workbook.
const char* problemReason(WorkbookProblem problem) {
    switch (problem) {
        case WorkbookProblem::NewerFormat:
            return "文件是 Excel 2007 或更高版本的工作簿（.xlsx），请先另存为 Excel 97-2003 "
                   "工作簿（.xls）";
        case WorkbookProblem::OlderFormat:
            return "文件是 Excel 95 或更早版本的工作簿，请先另存为 Excel 97-2003 工作簿（.xls）";
        case WorkbookProblem::Encrypted:
            return "工作簿设有打开密码，请先取消密码再保存";
        case WorkbookProblem::Damaged:
            return "文件已损坏";
        case WorkbookProblem::None:
        case WorkbookProblem::NotAWorkbook:
            break;
    }
    return "文件不是 Excel 97-2003 工作簿（.xls）";
}

std::string refusal(const char* reason) {
    return std::string("无法读取该表格：") + reason;
}

bool blankAt(const Text& text, std::size_t at, std::size_t& width) {
    // A byte at or above 0x80 with a byte after it is taken as the first of a two-byte character
    // and is blank only when both bytes match; one at the very end is taken alone and is not
    // blank.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 && at + 1 < text.size()) {
        width = 2;
        return byte == 0xA1 && static_cast<unsigned char>(text[at + 1]) == 0xA1;
    }
    width = 1;
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// Blanks (spaces, full-width spaces, TABs, line breaks) off both ends; the text is walked by
// character from the front, since an A1 byte may end a two-byte character.
Text trimmed(const Text& text) {
    // Leading blanks are skipped first; afterwards, end moves only past non-blank characters, so
    // trailing blanks fall outside the substring.
    std::size_t at = 0;
    std::size_t width = 0;
    while (at < text.size() && blankAt(text, at, width)) at += width;
    const std::size_t begin = at;
    std::size_t end = begin;
    while (at < text.size()) {
        const bool blank = blankAt(text, at, width);
        at += width;
        if (!blank) end = at;
    }
    return text.substr(begin, end - begin);
}

Text cellText(const WorkbookSheet& sheet, std::uint16_t row, std::optional<std::uint16_t> column) {
    // A field whose header was not found reads as empty on every row.
    if (!column) return {};
    const CellValue* value = sheet.cell(row, *column);
    return value == nullptr ? Text{} : trimmed(shownCellText(*value));
}

}  // namespace

Text shownCellText(const CellValue& value) {
    switch (value.kind) {
        case CellValue::Kind::Text:
            return value.text;
        case CellValue::Kind::Boolean:
            // Booleans and error codes take fixed spellings; any error code not listed shows as
            // "#N/A".
            return value.boolean ? "TRUE" : "FALSE";
        case CellValue::Kind::Error:
            switch (value.error) {
                case 0x00:
                    return "#NULL!";
                case 0x07:
                    return "#DIV/0!";
                case 0x0F:
                    return "#VALUE!";
                case 0x17:
                    return "#REF!";
                case 0x1D:
                    return "#NAME?";
                case 0x24:
                    return "#NUM!";
                default:
                    return "#N/A";
            }
        case CellValue::Kind::Number:
            break;
    }
    const double number = value.number;
    // Infinity and NaN both show as "#NUM!".
    if (!std::isfinite(number)) return "#NUM!";
    std::array<char, 64> digits{};
    // A whole number shows without a decimal point (a class "12", not "12.0"); others in the
    // fewest digits that give the same number back.
    const auto written = std::abs(number) < 1e15 && number == std::trunc(number)
                             ? std::to_chars(digits.data(), digits.data() + digits.size(),
                                             static_cast<long long>(number))
                             : std::to_chars(digits.data(), digits.data() + digits.size(), number);
    // For example, 12.0 gives "12", -3.0 gives "-3", 2.5 gives "2.5" and 1e20 gives "1e+20" here,
    // changed below to "1E+20".
    Text shown(digits.data(), written.ptr);
    // As spreadsheet programs write an exponent: 1E+20.
    for (char& c : shown) c = c == 'e' ? 'E' : c;
    return shown;
}

SavedRoster readSavedRoster(std::string_view file) {
    return savedRosterOf(readWorkbook(file));
}

SavedRoster savedRosterOf(const ReadWorkbook& workbook) {
    SavedRoster roster;
    if (workbook.problem != WorkbookProblem::None) {
        roster.failure = refusal(problemReason(workbook.problem));
        return roster;
    }
    // Only a sheet with exactly this name is read; the first such sheet wins.
    const Text sheetName = utf8ToText("成员名单");
    const WorkbookSheet* sheet = nullptr;
    for (const WorkbookSheet& candidate : workbook.sheets) {
        if (candidate.name == sheetName) {
            sheet = &candidate;
            break;
        }
    }
    if (sheet == nullptr) {
        roster.failure = refusal("工作簿中没有“成员名单”工作表");
        return roster;
    }

    // The header row is the first with a cell "姓名"; each column is the first under its header.
    const std::array<Text, 4> headers = {utf8ToText("姓名"), utf8ToText("班级"), utf8ToText("学期"),
                                         utf8ToText("调整")};
    std::optional<std::uint16_t> headerRow;
    // Cells are visited in the map's order, row by row, so the header row is the first row, from
    // the top, holding a name header.
    for (const auto& [at, value] : sheet->cells) {
        if (trimmed(shownCellText(value)) == headers[0]) {
            headerRow = at.row;
            break;
        }
    }
    if (!headerRow) {
        roster.failure = refusal("“成员名单”工作表中没有“姓名”列");
        return roster;
    }
    std::array<std::optional<std::uint16_t>, 4> columns;
    // Only cells of the header row are scanned; a header found twice keeps its leftmost column,
    // and headers not found leave their field empty.
    for (auto at = sheet->cells.lower_bound(CellAt{*headerRow, 0});
         at != sheet->cells.end() && at->first.row == *headerRow; ++at) {
        const Text text = trimmed(shownCellText(at->second));
        for (std::size_t i = 0; i < headers.size(); ++i) {
            if (text == headers[i] && !columns[i]) columns[i] = at->first.column;
        }
    }

    // Starts at the first cell after the header row; each pass reads one row, then jumps to the
    // first cell of the next row.
    for (auto at = sheet->cells.upper_bound(CellAt{*headerRow, 0xFFFF});
         at != sheet->cells.end();) {
        const std::uint16_t row = at->first.row;
        SavedMember member;
        // Rows are counted from 0 in the sheet and from 1 in the member, so sheet row 4 becomes
        // row 5.
        member.row = row + 1;
        member.name = cellText(*sheet, row, columns[0]);
        member.className = cellText(*sheet, row, columns[1]);
        member.termName = cellText(*sheet, row, columns[2]);
        member.adjustments = cellText(*sheet, row, columns[3]);
        // A row whose four fields are all empty, such as one holding only other columns, adds no
        // member.
        if (!member.name.empty() || !member.className.empty() || !member.termName.empty() ||
            !member.adjustments.empty())
            roster.members.push_back(std::move(member));
        // The last possible row stops here, because row + 1 would wrap to 0 and start the scan
        // over.
        if (row == 0xFFFF) break;
        at = sheet->cells.lower_bound(CellAt{static_cast<std::uint16_t>(row + 1), 0});
    }
    return roster;
}

}  // namespace tavolin
