/*
 * Turns the session's state into what the roster window model shows. Each show function reads a
 * Session, converts its UTF-8 texts to UTF-16 and hands rows, lines, correction fields or status
 * texts to the model that window() returns. Selections survive a refresh: they are read before the
 * model's content is replaced and set again afterwards, members by id and list lines by index.
 * showEverything refreshes every pane in a fixed order, members first and texts last.
 */
#include "handlers/roster_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "roster/roster_view.h"
#include "shell/controls.h"
#include "web/unicode.h"

namespace tavolin {

namespace {

RosterWindowModel& window() {
    return rosterWindowModel();
}

std::u16string shown(const std::string& utf8) {
    return unicode::utf8ToUtf16(utf8);
}

// The five texts from memberRowTexts fill the row's cells index for index, each converted from
// UTF-8.
RosterMemberRow memberRow(const RosterMember& member) {
    const std::array<std::string, 5> texts = memberRowTexts(member);
    RosterMemberRow row;
    for (std::size_t i = 0; i < texts.size(); ++i) row[i] = shown(texts[i]);
    return row;
}

// The row is the member's offset in members(), taken by pointer subtraction from the vector's
// start; -1 when no member has the id.
int rowOf(const Session& s, int id) {
    const RosterMember* member = s.roster.find(id);
    return member == nullptr ? -1 : static_cast<int>(member - s.roster.members().data());
}

}  // namespace

// Never out of date before a list is read; afterwards any change to the box's text counts, even
// one blank added.
bool listOutOfDate(const Session& s) {
    return s.listRead && window().listText() != s.readText;
}

bool holdsNonBlank(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\u3000';
    });
}

RosterPreviewLine previewLine(const BatchLine& line) {
    const std::array<std::string, 4> texts = previewLineTexts(line);
    RosterPreviewLine shownLine;
    for (std::size_t i = 0; i < texts.size(); ++i) shownLine.cells[i] = shown(texts[i]);
    shownLine.marked = previewLineMarked(line);
    shownLine.dropped = line.dropped;
    return shownLine;
}

std::vector<int> selectedIds(const Session& s) {
    std::vector<int> ids;
    // Rows the window reports beyond the roster's end are skipped; the rest become ids, so the
    // choice survives a table rebuilt in another order.
    for (const int row : window().selectedMembers()) {
        if (row < static_cast<int>(s.roster.members().size()))
            ids.push_back(s.roster.members()[row].id);
    }
    return ids;
}

const BatchLine* chosenLine(const Session& s) {
    const int chosen = window().chosenLine();
    if (!s.listRead || chosen < 0 || static_cast<std::size_t>(chosen) >= s.list.lines.size())
        return nullptr;
    return &s.list.lines[chosen];
}

void showMembers(const Session& s) {
    const std::vector<int> selected = selectedIds(s);
    std::vector<RosterMemberRow> rows;
    rows.reserve(s.roster.members().size());
    for (const RosterMember& member : s.roster.members()) rows.push_back(memberRow(member));
    window().setMembers(std::move(rows));
    std::vector<int> stillThere;
    for (const int id : selected) {
        // Each id taken before setMembers is looked up again: if ids 7 and 9 were selected and
        // member 7 is gone, only 9's new row is reselected; with none left, the selection is not
        // set.
        if (const int row = rowOf(s, id); row >= 0) stillThere.push_back(row);
    }
    if (!stillThere.empty()) window().setSelectedMembers(std::move(stillThere));
}

void showMember(const Session& s, int id) {
    const int row = rowOf(s, id);
    // An id no longer in the roster changes nothing.
    if (row >= 0) window().setMember(row, memberRow(s.roster.members()[row]));
}

void showTexts(const Session& s) {
    std::string summary;
    // Three states: nothing read yet, the box edited since the read, or the read list's summary
    // with the term it was checked against.
    if (!s.listRead) {
        summary = "粘贴名单或打开文件，再点“读取名单”检查";
    } else if (listOutOfDate(s)) {
        summary = "名单已改动，请点“读取名单”重新检查";
    } else {
        summary = batchSummaryText(s.list) + "（" + textToUtf8(s.listTermName) + "）";
    }
    RosterProgress progress;
    progress.shown = s.batchShown;
    progress.running = s.engine.running();
    progress.done = s.engine.doneCount();
    progress.total = s.engine.totalCount();
    progress.textUtf8 = s.engine.progressText();
    if (s.batchCancelled) progress.textUtf8 = "已取消：" + progress.textUtf8;
    window().setTexts(rosterStatusText(s.roster), std::move(summary), std::move(progress));
}

void showCorrection(const Session& s) {
    const BatchLine* line = chosenLine(s);
    if (line == nullptr) {
        window().setCorrection(Text(), Text(), {});
        return;
    }
    // The classes it could be, else the term's whole class list to choose from.
    const TextList& suggestions =
        line->match.candidates.empty() ? s.classNames : line->match.candidates;
    window().setCorrection(line->member.name, line->member.typedClass, suggestions);
}

void showLines(const Session& s) {
    const int chosen = window().chosenLine();
    std::vector<RosterPreviewLine> lines;
    if (s.listRead) {
        lines.reserve(s.list.lines.size());
        for (const BatchLine& line : s.list.lines) lines.push_back(previewLine(line));
    }
    window().setLines(std::move(lines));
    if (chosen >= 0) window().setChosenLine(chosen);
}

void showEverything(const Session& s) {
    showMembers(s);
    showLines(s);
    showCorrection(s);
    showCommands(s);
    showTexts(s);
}

}  // namespace tavolin
