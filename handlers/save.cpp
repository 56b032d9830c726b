/*
 * Saves the schedule grid and the roster to a workbook file. A save dialog opens with
 * checkSaveChoice as its callback, which uses decideSaveName to sort the confirmed path into a
 * refusal, a replace question or nothing. Once a path comes back, every grid cell is read into
 * WorkbookContent, and each row also goes to the clipboard. rosterSheets then adds the member and
 * free-count sheets, built from the roster and the grid's header row and day column.
 * writeWorkbook's outcome picks the message the user sees.
 */
#include "handlers/save.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "export/save_policy.h"
#include "export/write_workbook.h"
#include "handlers/session.h"
#include "handlers/shared.h"
#include "roster/heat_colours.h"
#include "roster/roster_view.h"
#include "roster/slot_summary.h"
#include "shell/controls.h"
#include "web/week.h"

namespace tavolin {

namespace {

// Cells are joined by TAB with none at either end: {"a", "", "b"} gives "a\t\tb".
Text rowLine(const std::array<Text, tableColumnCount>& cells) {
    Text line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += cells[i];
    }
    return line;
}

// The save dialog asks this about the path the user confirmed, while it is still open.
SaveChoiceCheck checkSaveChoice(const std::filesystem::path& chosen) {
    const SaveNameDecision decision = decideSaveName(chosen);
    SaveChoiceCheck check;
    check.finalPath = decision.fileName;
    // finalPath is always the decision's file name; only the two folder cases refuse, and only
    // Taken asks before replacing.
    switch (decision.check) {
        case SaveNameCheck::FolderMissing:
        case SaveNameCheck::IsFolder:
            check.refusalUtf8 = decision.message;
            break;
        case SaveNameCheck::Taken:
            check.replaceQuestionUtf8 = decision.message;
            break;
        case SaveNameCheck::Free:
            break;
    }
    return check;
}

// The roster's sheets: its members, and every slot's free members counted and shaded as the
// grid's heat map shades them.
RosterSheetsInput rosterSheets(const Roster& roster, const WorkbookContent& content) {
    RosterSheetsInput input;
    for (const RosterMember& member : roster.members()) {
        RosterSheetMember row;
        row.name = member.name;
        row.className = member.className;
        row.termName = member.termName;
        // The state text is the fourth of the member table's row texts, so the sheet reads as the
        // table does; only filled members get a free-slot count, the number of their cells.
        row.state = utf8ToText(memberRowTexts(member)[3]);
        // No member has adjusted hours yet: the column "调整" stays empty.
        if (member.state == MemberState::Filled)
            row.freeSlotCount = static_cast<int>(member.cells.size());
        input.members.push_back(std::move(row));
    }
    // Row 0 of the grid is the header, and day d's label is row d + 1, column 0.
    input.headerRow = content.table[0];
    const auto slots = summariseSlots(roster);
    for (int day = 0; day < dayCount; ++day) {
        input.dayColumn[day] = content.table[day + 1][0];
        for (int block = 0; block < periodBlockCount; ++block) {
            // Slots run day by day: with 6 blocks a day, day 1 block 2 is slot 8.
            const SlotSummary& slot = slots[day * periodBlockCount + block];
            input.freeCounts[day][block] = static_cast<int>(slot.free.size());
            const int step = slot.heatStep();
            // Heat step 0 leaves the slot unshaded; its free count is still written.
            if (step == 0) continue;
            const auto colour = [](Rgb rgb) { return xls::Rgb{rgb.red, rgb.green, rgb.blue}; };
            input.shades[day][block] = {true, colour(heatBackground(step)), colour(heatText(step))};
        }
    }
    return input;
}

// No reason for None and NoSpreadsheetProgram, which saveWorkbook reports without one.
std::string failureReason(const WorkbookOutcome& outcome) {
    switch (outcome.error) {
        case WorkbookError::NoWorkbook:
            return "无法创建工作簿";
        case WorkbookError::RosterSheets:
            return "无法写入成员名单";
        case WorkbookError::FileNotWritten:
            return outcome.fileReason;
        case WorkbookError::None:
        case WorkbookError::NoSpreadsheetProgram:
            break;
    }
    return {};
}

}  // namespace

void saveWorkbook() {
    SaveDialogRequest request;
    std::error_code noFolder;
    // The error_code overload gives an empty path instead of throwing when the working folder
    // cannot be read.
    request.initialFolder = std::filesystem::current_path(noFolder);
    request.checkChoice = &checkSaveChoice;
    const std::optional<std::filesystem::path> chosen = askSaveFilePath(request);
    // A cancelled dialog or an empty path ends the save before the grid is read.
    if (!chosen || chosen->empty()) return;
    const std::filesystem::path& target = *chosen;

    // The grid and the roster are read once the file name is chosen. The clipboard receives each
    // row as a line of TAB-separated cells, as the table is copied row by row.
    WorkbookContent content;
    for (int row = 0; row < tableRowCount; ++row) {
        for (int column = 0; column < tableColumnCount; ++column)
            content.table[row][column] = getCellText(row, column);
        setClipboardText(rowLine(content.table[row]));
    }
    // Without a session this is an empty roster.
    const Roster& roster = sessionRoster();
    content.roster = rosterSheets(roster, content);

    const WorkbookOutcome outcome = writeWorkbook(content, target);
    switch (outcome.error) {
        case WorkbookError::None:
            showMessage(saveDoneMessage(outcome.truncatedCells), "成功", MessageIcon::Information);
            return;
        case WorkbookError::NoSpreadsheetProgram:
            showMessage("你的计算机上没有 EXCEL 程序", messageCaption, MessageIcon::None);
            return;
        case WorkbookError::NoWorkbook:
        case WorkbookError::RosterSheets:
        case WorkbookError::FileNotWritten:
            tell(saveFailureMessage(target, failureReason(outcome)), MessageIcon::Warning);
            return;
    }
}

}  // namespace tavolin
