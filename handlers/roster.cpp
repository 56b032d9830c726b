#include "handlers/roster.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "handlers/batch.h"
#include "handlers/roster_window.h"
#include "handlers/session.h"
#include "handlers/shared.h"
#include "shell/controls.h"

namespace tavolin {

namespace {

// The cells named in a question before the rest are counted.
constexpr std::size_t cellsNamed = 5;

RosterWindowModel& window() {
    return rosterWindowModel();
}

// Asks before the table is written anew from the roster, when that loses text the roster did
// not write; true to go on.
bool mayRewriteTable(const Session& s, const char* whatUtf8) {
    const std::vector<SlotPosition> lost = s.roster.cellsLostByRebuild(s.grid);
    if (lost.empty()) return true;
    std::string cells;
    for (std::size_t i = 0; i < lost.size() && i < cellsNamed; ++i) {
        if (i > 0) cells += "、";
        cells += slotName(lost[i]);
    }
    if (lost.size() > cellsNamed) cells += " 等 " + std::to_string(lost.size()) + " 格";
    return askYesNo(std::string("表格中有不是由成员名单填入的内容（") + cells + "），" + whatUtf8 +
                        "会把它们覆盖。是否继续？",
                    messageCaption);
}

void removeSelected(Session& s) {
    finishCellEditing();
    std::vector<SlotPosition> left;
    for (const int id : selectedIds(s)) {
        for (const SlotPosition slot : s.roster.remove(id, s.grid).cellsLeftAsTheyWere) {
            if (std::find(left.begin(), left.end(), slot) == left.end()) left.push_back(slot);
        }
    }
    std::sort(left.begin(), left.end(), [](SlotPosition a, SlotPosition b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    window().setSelectedMembers({});
    showMembers(s);
    showCommands(s);
    showTexts(s);
    if (!left.empty()) tell(cellsLeftMessage(left));
}

void retrySelected(Session& s) {
    std::vector<int> ids;
    for (const int id : selectedIds(s)) {
        if (s.roster.markInProgress(id)) ids.push_back(id);
    }
    runBatch(s, ids);
}

void refillAll(Session& s) {
    finishCellEditing();
    if (!mayRewriteTable(s, "全部重新填入")) return;
    runBatch(s, s.roster.clearForRefill(s.grid));
}

void rebuildTable(Session& s) {
    finishCellEditing();
    if (!mayRewriteTable(s, "重建表格")) return;
    s.roster.rebuild(s.grid);
}

void runCommand(RosterCommand command) {
    // Kept alive: a command may let other handlers run (a question, a dialog).
    const std::shared_ptr<Session> keep = currentSession();
    if (keep == nullptr) return;
    Session& s = *keep;
    switch (command) {
        case RosterCommand::Remove:
            removeSelected(s);
            break;
        case RosterCommand::Retry:
            retrySelected(s);
            break;
        case RosterCommand::RefillAll:
            refillAll(s);
            break;
        case RosterCommand::Rebuild:
            rebuildTable(s);
            break;
        case RosterCommand::ShowBatchPane:
            window().setPane(RosterPane::Batch);
            break;
        case RosterCommand::PasteList:
            pasteList(s);
            break;
        case RosterCommand::OpenListFile:
            openListFile(s);
            break;
        case RosterCommand::ReadList:
            readList(s);
            break;
        case RosterCommand::ApplyCorrection:
            applyCorrection(s);
            break;
        case RosterCommand::DropLine:
            dropLine(s);
            break;
        case RosterCommand::KeepRepeat:
            keepRepeat(s);
            break;
        case RosterCommand::DropProblemLines:
            dropProblemLines(s);
            break;
        case RosterCommand::StartBatch:
            startListedBatch(s);
            break;
        case RosterCommand::ShowMemberPane:
            window().setPane(RosterPane::Members);
            break;
        case RosterCommand::CancelBatch:
            cancelBatch(s);
            break;
    }
    if (currentSession() == keep) {
        showCommands(s);
        showTexts(s);
    }
}

void takeInput(RosterInput input) {
    const std::shared_ptr<Session> session = currentSession();
    if (session == nullptr) return;
    Session& s = *session;
    switch (input) {
        case RosterInput::MembersSelected:
        case RosterInput::CorrectionTyped:
            break;
        case RosterInput::LineChosen:
            showCorrection(s);
            break;
        case RosterInput::ListTyped:
            showTexts(s);
            break;
    }
    showCommands(s);
}

Text slotInspector(int row, int column) {
    const std::shared_ptr<Session> session = currentSession();
    if (session == nullptr) return {};
    return session->roster.slotInspectorText(row, column, session->grid);
}

}  // namespace

void startRosterSession() {
    endRosterSession();
    setCurrentSession(std::make_shared<Session>());
    window().setCommandHandler(&runCommand);
    window().setInputHandler(&takeInput);
    setCellTipSource(&slotInspector);
    showEverything(*currentSession());
}

void endRosterSession() {
    window().setCommandHandler(nullptr);
    window().setInputHandler(nullptr);
    setCellTipSource(nullptr);
    // The engine cancels a batch under way as it goes; posted steps find nothing to apply.
    setCurrentSession(nullptr);
}

}  // namespace tavolin
