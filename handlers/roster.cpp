/*
 * Connects the roster window's buttons and inputs to the current Session. commandHandlers holds,
 * for each RosterCommand, the function that runs it and the test that enables it. A static_assert
 * keeps the rows in the enum's order, so indexing by a command's value finds its row.
 * startRosterSession installs runCommand, takeInput and the cell tip source, then shows
 * everything; endRosterSession removes them before dropping the session. Remove, refill and
 * rebuild first finish any cell edit, and refill and rebuild ask before overwriting grid text the
 * roster did not write.
 */
#include "handlers/roster.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "handlers/batch.h"
#include "handlers/roster_window.h"
#include "handlers/session.h"
#include "handlers/shared.h"
#include "roster/member_list.h"
#include "roster/roster_view.h"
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
    // cellsLostByRebuild lists the cells whose text the roster did not write; with none, nothing
    // is lost and no question is asked.
    const std::vector<SlotPosition> lost = s.roster.cellsLostByRebuild(s.grid);
    if (lost.empty()) return true;
    std::string cells;
    // Names at most cellsNamed cells. With 7 lost cells, the first five are joined by "、" and " 等
    // 7 格" is added; with 5 or fewer, only the names appear.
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
    // An edit under way is finished first so that its text is in the grid when each removal
    // decides which cells to leave as they were.
    finishCellEditing();
    std::vector<SlotPosition> left;
    for (const int id : selectedIds(s)) {
        for (const SlotPosition slot : s.roster.remove(id, s.grid).cellsLeftAsTheyWere) {
            // A cell left by several removed members is named only once.
            if (std::find(left.begin(), left.end(), slot) == left.end()) left.push_back(slot);
        }
    }
    // The cells are ordered by row, then column, for the message.
    std::sort(left.begin(), left.end(), [](SlotPosition a, SlotPosition b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // The selection is cleared because the selected members no longer exist.
    window().setSelectedMembers({});
    showMembers(s);
    showCommands(s);
    showTexts(s);
    if (!left.empty()) tell(cellsLeftMessage(left));
}

void retrySelected(Session& s) {
    std::vector<int> ids;
    for (const int id : selectedIds(s)) {
        // Only members that markInProgress accepts go to the engine; if none are accepted and the
        // engine refuses to start, nothing else changes.
        if (s.roster.markInProgress(id)) ids.push_back(id);
    }
    runBatch(s, ids);
}

void refillAll(Session& s) {
    finishCellEditing();
    if (!mayRewriteTable(s, "全部重新填入")) return;
    // Runs only after the question is answered yes, or when nothing would be lost; clearForRefill
    // gives the ids that runBatch fills in again.
    runBatch(s, s.roster.clearForRefill(s.grid));
}

void rebuildTable(Session& s) {
    finishCellEditing();
    if (!mayRewriteTable(s, "重建表格")) return;
    s.roster.rebuild(s.grid);
}

// Reads the window's selection; the session is not consulted.
bool anySelected(const Session&) {
    return !window().selectedMembers().empty();
}

bool retryable(const Session& s) {
    if (s.engine.running()) return false;
    const std::vector<int> ids = selectedIds(s);
    return std::any_of(ids.begin(), ids.end(), [&s](int id) {
        // Retry is on only while no batch runs and at least one selected member failed or was
        // cancelled.
        const MemberState state = s.roster.find(id)->state;
        return state == MemberState::Failed || state == MemberState::Cancelled;
    });
}

// The list must have been read and must still match the text it was read from.
bool listChecked(const Session& s) {
    return s.listRead && !listOutOfDate(s);
}

// What each button of the roster window does, and when it can: one row per RosterCommand, in its
// order.
struct CommandHandler {
    RosterCommand command;
    void (*run)(Session& s);
    bool (*enabled)(const Session& s);
};

constexpr CommandHandler commandHandlers[] = {
    {RosterCommand::Remove, &removeSelected, &anySelected},
    {RosterCommand::Retry, &retrySelected, &retryable},
    {RosterCommand::RefillAll, &refillAll,
     [](const Session& s) { return !s.engine.running() && !s.roster.empty(); }},
    {RosterCommand::Rebuild, &rebuildTable, [](const Session& s) { return !s.roster.empty(); }},
    {RosterCommand::ShowBatchPane, [](Session&) { window().setPane(RosterPane::Batch); },
     [](const Session&) { return true; }},
    {RosterCommand::PasteList, &pasteList, [](const Session&) { return true; }},
    {RosterCommand::OpenListFile, &openListFile, [](const Session&) { return true; }},
    {RosterCommand::ReadList, &readList,
     [](const Session&) { return holdsNonBlank(window().listShown()); }},
    {RosterCommand::ApplyCorrection, &applyCorrection,
     [](const Session& s) {
         // A correction needs a chosen line that is not dropped.
         const BatchLine* line = chosenLine(s);
         return line != nullptr && !line->dropped;
     }},
    {RosterCommand::DropLine, &dropLine, [](const Session& s) { return chosenLine(s) != nullptr; }},
    {RosterCommand::KeepRepeat, &keepRepeat,
     [](const Session& s) {
         const BatchLine* line = chosenLine(s);
         return line != nullptr && lineProblem(*line) == LineProblem::Repeated;
     }},
    {RosterCommand::DropProblemLines, &dropProblemLines,
     [](const Session& s) { return listChecked(s) && !blockingLines(s.list).empty(); }},
    {RosterCommand::StartBatch, &startListedBatch,
     [](const Session& s) {
         // Starting needs a checked list, an idle engine, no blocking line and at least one member
         // to fill.
         return listChecked(s) && !s.engine.running() && blockingLines(s.list).empty() &&
                membersToFill(s.list) > 0;
     }},
    {RosterCommand::ShowMemberPane, [](Session&) { window().setPane(RosterPane::Members); },
     [](const Session&) { return true; }},
    {RosterCommand::CancelBatch, &cancelBatch, [](const Session& s) { return s.engine.running(); }},
};

// Counts from 0 through the rows; any row whose command differs from the count fails, and the
// count must end at rosterCommandCount. For example, Remove followed by RefillAll fails at the
// second row, because RefillAll's value is 2, not 1.
constexpr bool everyCommandInOrder() {
    int next = 0;
    for (const CommandHandler& handler : commandHandlers) {
        if (static_cast<int>(handler.command) != next++) return false;
    }
    return next == rosterCommandCount;
}
static_assert(everyCommandInOrder(), "one row per RosterCommand, in its order");

void runCommand(RosterCommand command) {
    // Kept alive: a command may let other handlers run (a question, a dialog).
    const std::shared_ptr<Session> keep = currentSession();
    if (keep == nullptr) return;
    Session& s = *keep;
    // Indexing by the command's value is sound only because the static_assert holds.
    commandHandlers[static_cast<std::size_t>(command)].run(s);
    // A question or dialog may have ended or replaced the session, so only a session that is still
    // current is redrawn.
    if (currentSession() == keep) {
        showCommands(s);
        showTexts(s);
    }
}

void takeInput(RosterInput input) {
    const std::shared_ptr<Session> session = currentSession();
    if (session == nullptr) return;
    Session& s = *session;
    // Choosing a line also refills the correction boxes, and typing in the list redraws the texts.
    // Every input then redraws the commands, whose enabled state depends on the selection, the
    // chosen line and the text.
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
    // With no session, the cell tip is empty.
    if (session == nullptr) return {};
    return session->roster.slotInspectorText(row, column, session->grid);
}

}  // namespace

void showCommands(const Session& s) {
    // Each command's enabled test runs against the session. The captions start from the standard
    // ones, and two are swapped to match the chosen line's dropped and keepRepeat flags.
    std::array<bool, rosterCommandCount> on{};
    for (const CommandHandler& handler : commandHandlers)
        on[static_cast<std::size_t>(handler.command)] = handler.enabled(s);
    std::array<std::string, rosterCommandCount> captions = RosterWindowModel::standardCaptions();
    const BatchLine* line = chosenLine(s);
    if (line != nullptr && line->dropped)
        captions[static_cast<std::size_t>(RosterCommand::DropLine)] = "恢复此行";
    if (line != nullptr && line->keepRepeat)
        captions[static_cast<std::size_t>(RosterCommand::KeepRepeat)] = "不保留重复";
    window().setCommands(on, captions);
}

void startRosterSession() {
    // Any earlier session is ended first, so its handlers are detached before the new session
    // replaces it.
    endRosterSession();
    setCurrentSession(std::make_shared<Session>());
    window().setCommandHandler(&runCommand);
    window().setInputHandler(&takeInput);
    setCellTipSource(&slotInspector);
    showEverything(*currentSession());
}

void endRosterSession() {
    // The window and grid handlers are detached before the session is dropped, so no input reaches
    // a session that is going away.
    window().setCommandHandler(nullptr);
    window().setInputHandler(nullptr);
    setCellTipSource(nullptr);
    // The engine cancels a batch under way as it goes; posted steps find nothing to apply.
    setCurrentSession(nullptr);
}

}  // namespace tavolin
