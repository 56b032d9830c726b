/*
 * Builds the two roster sheets that follow the free-period table in a saved workbook.
 * addRosterSheets checks the workbook, adds a member-list sheet and then a free-count sheet, names
 * them, and only then fills each. fillMemberList writes a header row and one row per member, then
 * sets column widths, centring and thin borders. fillFreeCounts copies the table's header row and
 * weekday column and puts a count, with optional shading, into each slot. Cells are reached by
 * zero-based row and column numbers turned into addresses.
 */
#include "export/roster_sheets.h"

#include <algorithm>
#include <string>

#include "export/sheet_layout.h"

namespace tavolin {

namespace {

constexpr int memberListColumns = 6;
// 姓名, 班级, 学期, 状态, 空闲时段数, 调整, in characters: room for a long class or term name, a
// failure reason and a few adjusted slots on one line.
constexpr double memberListWidths[memberListColumns] = {12, 20, 24, 40, 12, 40};

std::string address(std::uint32_t row, std::uint16_t column) {
    return xls::cellAddress({static_cast<std::uint16_t>(row), column});
}

std::string areaAddress(std::uint32_t lastRow, std::uint16_t lastColumn) {
    std::string area = "A1:";
    area += address(lastRow, lastColumn);
    return area;
}

bool hasSheetNamed(excel::Workbook& workbook, const Text& name) {
    // Sheets are numbered from 1 to Count(), so the loop includes the last one.
    for (int i = 1; i <= workbook.Sheets().Count(); ++i) {
        if (workbook.Sheets().Item(i)->Name() == name) return true;
    }
    return false;
}

void fillMemberList(excel::Worksheet& sheet, const std::vector<RosterSheetMember>& members) {
    sheet.Range("A1").PasteSpecial({utf8ToText("姓名"), utf8ToText("班级"), utf8ToText("学期"),
                                    utf8ToText("状态"), utf8ToText("空闲时段数"),
                                    utf8ToText("调整")});
    // A sheet ends at row 65536: a roster never comes near it, but the rows stop there.
    const std::size_t rows = std::min<std::size_t>(members.size(), xls::maxRows - 1);
    // The cap keeps one row for the header: members fill rows 1 up to maxRows - 1.
    for (std::size_t i = 0; i < rows; ++i) {
        const RosterSheetMember& member = members[i];
        const auto row = static_cast<std::uint32_t>(i + 1);
        sheet.Range(address(row, 0))
            .PasteSpecial({member.name, member.className, member.termName, member.state});
        // Columns 0 to 3 go in as text together; the count goes in as a number so the spreadsheet
        // can calculate with it, and stays empty when unknown.
        if (member.freeSlotCount.has_value()) {
            sheet.Range(address(row, 4)).setValue(*member.freeSlotCount);
        }
        if (!member.adjustments.empty())
            sheet.Range(address(row, 5)).PasteSpecial({member.adjustments});
    }
    for (std::uint16_t column = 0; column < memberListColumns; ++column) {
        // Each column's width is set through its header cell.
        sheet.Range(address(0, column)).setColumnWidth(memberListWidths[column]);
    }
    // The framed area covers the header and every member row across all six columns: with 3
    // members, rows 0 to 3 and columns 0 to 5.
    const excel::Range all =
        sheet.Range(areaAddress(static_cast<std::uint32_t>(rows), memberListColumns - 1));
    all.Columns().setHorizontalAlignment(excel::xlHAlignCenterValue);
    all.borders().setWeight(excel::xlThin);
}

void fillFreeCounts(excel::Worksheet& sheet, const RosterSheetsInput& input) {
    sheet.Range("A1").PasteSpecial(TextList(input.headerRow.begin(), input.headerRow.end()));
    for (int day = 0; day < dayCount; ++day) {
        const auto row = static_cast<std::uint32_t>(day + 1);
        sheet.Range(address(row, 0)).PasteSpecial({input.dayColumn[day]});
        for (int block = 0; block < periodBlockCount; ++block) {
            // Day d, block b lands on row d + 1, column b + 1, leaving row 0 for the header and
            // column 0 for the weekday.
            excel::Range slot = sheet.Range(address(row, static_cast<std::uint16_t>(block + 1)));
            slot.setValue(input.freeCounts[day][block]);
            const SlotShade& shade = input.shades[day][block];
            if (!shade.shaded) continue;
            const auto color = [](xls::Rgb rgb) {
                return excel::rgbColor(rgb.red, rgb.green, rgb.blue);
            };
            slot.interior().setColor(color(shade.background));
            slot.font().setColor(color(shade.text));
        }
    }
    formatWorksheet(sheet);
}

}  // namespace

Text memberListSheetName() {
    return utf8ToText("成员名单");
}

Text freeCountSheetName() {
    return utf8ToText("空闲人数");
}

bool addRosterSheets(excel::Workbook& workbook, const RosterSheetsInput& input) {
    excel::Worksheet* table = workbook.Sheets().Item(1);
    if (table == nullptr) return false;
    // An empty roster counts as success with nothing added.
    if (input.members.empty()) return true;
    // Both names are checked before any sheet is added.
    if (hasSheetNamed(workbook, memberListSheetName()) ||
        hasSheetNamed(workbook, freeCountSheetName())) {
        return false;
    }
    // Adding after the table, then after the member list, gives the order table, member list, free
    // counts.
    excel::Worksheet* memberList = workbook.Sheets().Add(table);
    excel::Worksheet* freeCounts =
        memberList != nullptr ? workbook.Sheets().Add(memberList) : nullptr;
    if (freeCounts == nullptr || !memberList->setName(memberListSheetName()) ||
        !freeCounts->setName(freeCountSheetName())) {
        return false;
    }
    // Filling starts only once both sheets exist and carry their names.
    fillMemberList(*memberList, input.members);
    fillFreeCounts(*freeCounts, input);
    return true;
}

}  // namespace tavolin
