/*
 * Binds the roster window, the schedule grid and the main window's fill-in and class-view actions
 * to one shared Session holding the roster, the grid adapter, the batch engine and the list being
 * checked. Window commands arrive through runCommand and inputs through takeInput; each handler
 * changes the session, then redraws what changed through the show functions, which read the
 * session and push rows, captions and texts into the window model. A list is read and checked by
 * readList, may be corrected, dropped or kept line by line, and is then started by
 * startListedBatch, which adds members to the roster and passes their ids to the engine. Handlers
 * that may let other handlers run keep a shared_ptr copy and redraw only if the session is still
 * the same one afterwards. Without a session, handlers return early or fall back to the shell's
 * plain actions.
 */
#include "roster/roster_handlers.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "export/save_workbook.h"
#include "roster/batch_engine.h"
#include "roster/heat_colours.h"
#include "roster/member_list.h"
#include "roster/roster_view.h"
#include "roster/slot_summary.h"
#include "shell/controls.h"
#include "site/handlers.h"
#include "web/unicode.h"
#include "web/week.h"

namespace tavolin {

namespace {

// Caption passed with every message and yes/no question this file shows.
constexpr const char* messageCaption = "信息：";
// A list of members is a few kilobytes; a file far beyond that was chosen by mistake.
constexpr std::uintmax_t largestListFile = 8 * 1024 * 1024;
// The cells named in a question before the rest are counted.
constexpr std::size_t cellsNamed = 5;

// The schedule grid's body, as the roster reads and writes it.
class ShellGridCells final : public TableCells {
public:
    // Each override forwards to the shell's grid functions, so the roster and the batch engine
    // reach the grid only through this TableCells interface.
    Text cellText(int row, int column) const override { return getCellText(row, column); }
    void setCellText(int row, int column, const Text& text) override {
        tavolin::setCellText(row, column, text);
    }
    // The cell's text is changed through one callback that receives the current text, so the name
    // is appended to whatever the cell holds at that moment rather than to an earlier copy.
    void appendName(int row, int column, const Text& name) override {
        changeCellText(row, column,
                       [name](const Text& text) { return appendMemberName(text, name); });
    }
};

// A class list's choice: its index and the item's text then.
struct ClassChoice {
    // -1 means no choice; the text is kept so that a later check can tell whether the same index
    // still shows the same class.
    int index = -1;
    Text text;
};

// Only one Session exists at a time, owned by the global shared_ptr below; handlers that may let
// other handlers run hold their own copy while they work.
struct Session {
    Roster roster;
    ShellGridCells grid;
    // Members are built in declaration order, so roster and grid exist before the engine takes
    // them; they are destroyed in reverse order, so the engine goes before the objects it was
    // given.
    BatchEngine engine{roster, grid, &postToUiThread};
    bool batchShown = false;  // a batch has run in this session: its progress stays shown
    // Set by cancelBatch and cleared when runBatch starts a new batch; showTexts uses it to prefix
    // the progress text.
    bool batchCancelled = false;

    // The list being checked, against the classes of the term chosen when it was read.
    bool listRead = false;
    // Compared with the list box's current text to tell whether the list was edited after it was
    // read.
    Text readText;  // the list box's text that was read
    BatchList list;
    Text listTermCode;
    Text listTermName;
    TextList classNames;
    // Rebuilt by readList from classNames each time a list is read; correctLine needs it, and it
    // stays null until the first read.
    std::unique_ptr<ClassIndex> classes;

    // Empty until a file has been chosen once; openListFile then opens in the current directory
    // instead.
    std::filesystem::path listFolder;  // where the open dialog opens next
    ClassChoice classShownBefore;      // the class list's choice when the grid last took a class
};

// Null before startRosterSession and after endRosterSession; every handler checks it before use.
std::shared_ptr<Session> session;
// Returned by sessionRoster while there is no session, so callers always get a roster to read.
const Roster noRoster;

RosterWindowModel& window() {
    return rosterWindowModel();
}

void tell(const std::string& text, MessageIcon icon = MessageIcon::Information) {
    showMessage(text, messageCaption, icon);
}

std::u16string shown(const std::string& utf8) {
    return unicode::utf8ToUtf16(utf8);
}

// Fills code and name only when the term list has a choice that also has an entry in termCodes;
// otherwise leaves both as they were and returns false.
bool chosenTerm(Text& code, Text& name) {
    const int chosen = chosenIndex(ListRole::TermList);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= termCodes.size()) return false;
    code = termCodes[chosen];
    name = itemText(ListRole::TermList, chosen);
    return true;
}

// True when any character is not a space, TAB, CR, LF or U+3000; for example a text of only line
// breaks and U+3000 gives false.
bool holdsNonBlank(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\u3000';
    });
}

// u8string holds char8_t, so its bytes are copied one by one into a std::string for the message
// texts.
std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// ---- What the window shows ---------------------------------------------------------------------

RosterMemberRow memberRow(const RosterMember& member) {
    // Each UTF-8 text from the view helpers is converted to UTF-16 for the window.
    const std::array<std::string, 5> texts = memberRowTexts(member);
    RosterMemberRow row;
    for (std::size_t i = 0; i < texts.size(); ++i) row[i] = shown(texts[i]);
    return row;
}

// marked and dropped are passed on beside the texts so the window can style the row.
RosterPreviewLine previewLine(const BatchLine& line) {
    const std::array<std::string, 4> texts = previewLineTexts(line);
    RosterPreviewLine shownLine;
    for (std::size_t i = 0; i < texts.size(); ++i) shownLine.cells[i] = shown(texts[i]);
    shownLine.marked = previewLineMarked(line);
    shownLine.dropped = line.dropped;
    return shownLine;
}

int rowOf(const Session& s, int id) {
    const RosterMember* member = s.roster.find(id);
    // The row is the member's offset in members(); this takes find's pointer to point into that
    // same contiguous storage, and gives -1 for an unknown id.
    return member == nullptr ? -1 : static_cast<int>(member - s.roster.members().data());
}

std::vector<int> selectedIds(const Session& s) {
    std::vector<int> ids;
    for (const int row : window().selectedMembers()) {
        // Rows at or past the roster's end are skipped, so a table drawn before members were
        // removed yields only ids that still exist.
        if (row < static_cast<int>(s.roster.members().size()))
            ids.push_back(s.roster.members()[row].id);
    }
    return ids;
}

// The whole member table; the members selected before stay selected.
void showMembers(const Session& s) {
    // Selection is saved as ids, not rows, because rows shift when members are removed; after the
    // table is replaced the ids are mapped back to their new rows.
    const std::vector<int> selected = selectedIds(s);
    std::vector<RosterMemberRow> rows;
    rows.reserve(s.roster.members().size());
    for (const RosterMember& member : s.roster.members()) rows.push_back(memberRow(member));
    window().setMembers(std::move(rows));
    std::vector<int> stillThere;
    for (const int id : selected) {
        if (const int row = rowOf(s, id); row >= 0) stillThere.push_back(row);
    }
    // When no selected member remains, the selection is left as setMembers left it.
    if (!stillThere.empty()) window().setSelectedMembers(std::move(stillThere));
}

void showMember(const Session& s, int id) {
    const int row = rowOf(s, id);
    if (row >= 0) window().setMember(row, memberRow(s.roster.members()[row]));
}

bool listOutOfDate(const Session& s) {
    // False while no list has been read, so an untouched box never counts as out of date.
    return s.listRead && window().listText() != s.readText;
}

const BatchLine* chosenLine(const Session& s) {
    // Null when no list is read or the chosen index lies outside the read list's lines.
    const int chosen = window().chosenLine();
    if (!s.listRead || chosen < 0 || static_cast<std::size_t>(chosen) >= s.list.lines.size())
        return nullptr;
    return &s.list.lines[chosen];
}

void showCommands(const Session& s) {
    // Every command starts disabled with its standard caption; the set calls below turn on those
    // that apply now.
    std::array<bool, rosterCommandCount> on{};
    std::array<std::string, rosterCommandCount> captions = RosterWindowModel::standardCaptions();
    const auto set = [&on](RosterCommand command, bool enabled) {
        on[static_cast<int>(command)] = enabled;
    };
    const bool running = s.engine.running();
    bool retryable = false;
    // Retry is offered when at least one selected member failed or was cancelled and no batch is
    // running.
    for (const int id : selectedIds(s)) {
        const MemberState state = s.roster.find(id)->state;
        retryable = retryable || state == MemberState::Failed || state == MemberState::Cancelled;
    }
    set(RosterCommand::Remove, !window().selectedMembers().empty());
    set(RosterCommand::Retry, !running && retryable);
    set(RosterCommand::RefillAll, !running && !s.roster.empty());
    set(RosterCommand::Rebuild, !s.roster.empty());
    set(RosterCommand::ShowBatchPane, true);

    set(RosterCommand::PasteList, true);
    set(RosterCommand::OpenListFile, true);
    set(RosterCommand::ReadList, holdsNonBlank(window().listShown()));
    // Correction needs a chosen line that is not dropped; dropping and restoring both need only a
    // chosen line, and the caption tells which one it will do.
    const BatchLine* line = chosenLine(s);
    set(RosterCommand::ApplyCorrection, line != nullptr && !line->dropped);
    set(RosterCommand::DropLine, line != nullptr);
    // On a dropped line, the drop command's caption changes to the restore caption; the same
    // toggle is done for keeping a repeat.
    if (line != nullptr && line->dropped)
        captions[static_cast<int>(RosterCommand::DropLine)] = "恢复此行";
    set(RosterCommand::KeepRepeat, line != nullptr && lineProblem(*line) == LineProblem::Repeated);
    if (line != nullptr && line->keepRepeat)
        captions[static_cast<int>(RosterCommand::KeepRepeat)] = "不保留重复";
    // Dropping problem lines and starting need a list whose text has not changed since it was
    // read; starting also needs no blocking line and at least one member to fill.
    const bool current = s.listRead && !listOutOfDate(s);
    set(RosterCommand::DropProblemLines, current && !blockingLines(s.list).empty());
    set(RosterCommand::StartBatch,
        current && !running && blockingLines(s.list).empty() && membersToFill(s.list) > 0);
    set(RosterCommand::ShowMemberPane, true);
    set(RosterCommand::CancelBatch, running);
    window().setCommands(on, captions);
}

void showTexts(const Session& s) {
    std::string summary;
    // Three cases: no list read yet, list edited since it was read, or the batch summary with the
    // term it was checked against.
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
    // Progress stays shown after a batch ends, since batchShown stays true, and a cancelled batch
    // keeps the prefix until the next batch starts.
    if (s.batchCancelled) progress.textUtf8 = "已取消：" + progress.textUtf8;
    window().setTexts(rosterStatusText(s.roster), std::move(summary), std::move(progress));
}

void showCorrection(const Session& s) {
    // Without a chosen line the correction fields are cleared.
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

// The whole preview; the chosen line stays chosen.
void showLines(const Session& s) {
    // The chosen index is read before setLines replaces the rows and then restored, so the same
    // position stays chosen; readList sets it to -1 first when a new list replaces the old.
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

// ---- The batch ---------------------------------------------------------------------------------

void runBatch(Session& s, const std::vector<int>& ids) {
    // The callbacks capture the session by reference; they are members of its engine, so they are
    // destroyed with it. They are set before start so the first result already reaches the view.
    s.engine.onMemberApplied = [&s](int id) {
        showMember(s, id);
        showTexts(s);
    };
    s.engine.onFinished = [&s] {
        showCommands(s);
        showTexts(s);
    };
    // When the engine refuses to start, nothing in the session or the view changes.
    if (!s.engine.start(ids)) return;
    s.batchShown = true;
    s.batchCancelled = false;
    showMembers(s);
    showCommands(s);
    showTexts(s);
}

// Asks before the table is written anew from the roster, when that loses text the roster did
// not write; true to go on.
bool mayRewriteTable(const Session& s, const char* whatUtf8) {
    // For example, with 7 lost cells the question names the first 5 joined by the list separator
    // and adds the total of 7.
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
    // An edit still open in a cell is committed first, so the roster sees the text the user typed.
    finishCellEditing();
    std::vector<SlotPosition> left;
    for (const int id : selectedIds(s)) {
        // Each removal reports cells it left unchanged; they are collected without duplicates
        // across all the removed members.
        for (const SlotPosition slot : s.roster.remove(id, s.grid).cellsLeftAsTheyWere) {
            if (std::find(left.begin(), left.end(), slot) == left.end()) left.push_back(slot);
        }
    }
    // Sorted by row, then column: (2,3), (1,5), (2,1) become (1,5), (2,1), (2,3).
    std::sort(left.begin(), left.end(), [](SlotPosition a, SlotPosition b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // The removed rows are gone, so the selection is cleared before the table is redrawn.
    window().setSelectedMembers({});
    showMembers(s);
    showCommands(s);
    showTexts(s);
    if (!left.empty()) tell(cellsLeftMessage(left));
}

void retrySelected(Session& s) {
    std::vector<int> ids;
    // Only members that markInProgress accepts are passed to the batch.
    for (const int id : selectedIds(s)) {
        if (s.roster.markInProgress(id)) ids.push_back(id);
    }
    runBatch(s, ids);
}

void refillAll(Session& s) {
    finishCellEditing();
    // The rewrite goes ahead only when no text would be lost or the user agrees; clearForRefill
    // returns the ids to fill again.
    if (!mayRewriteTable(s, "全部重新填入")) return;
    runBatch(s, s.roster.clearForRefill(s.grid));
}

void rebuildTable(Session& s) {
    finishCellEditing();
    if (!mayRewriteTable(s, "重建表格")) return;
    // Rebuild rewrites the grid from the roster alone, without running a batch.
    s.roster.rebuild(s.grid);
}

// ---- The list ----------------------------------------------------------------------------------

void readList(Session& s) {
    Text termCode;
    Text termName;
    // The term and the class list are read from the main window now; the list is checked against
    // them and they are kept for starting the batch.
    if (!chosenTerm(termCode, termName)) {
        tell("请先在主窗口选择学期");
        return;
    }
    TextList classNames;
    // Every item of the main window's class list at this moment is copied; an empty list stops the
    // read and leaves the previous list in place.
    for (int i = 0; i < itemCount(ListRole::ClassList); ++i)
        classNames.push_back(itemText(ListRole::ClassList, i));
    if (classNames.empty()) {
        tell("所选学期的班级列表是空的，请重新选择学期");
        return;
    }
    // The box's text at read time, so listOutOfDate can later spot edits.
    s.readText = window().listText();
    s.classNames = std::move(classNames);
    // Built from the session's own copy of the class names, which stays with the session until the
    // next read.
    s.classes = std::make_unique<ClassIndex>(s.classNames);
    s.list = prepareBatch(s.readText, *s.classes, s.roster, termCode);
    s.listTermCode = termCode;
    s.listTermName = termName;
    s.listRead = true;
    // The old chosen index refers to the previous list, so it is cleared before the preview is
    // drawn.
    window().setChosenLine(-1);
    showLines(s);
    // The first line that waits for the user, ready to be corrected.
    for (std::size_t i = 0; i < s.list.lines.size(); ++i) {
        if (previewLineMarked(s.list.lines[i])) {
            window().setChosenLine(static_cast<int>(i));
            break;
        }
    }
    showCorrection(s);
    showCommands(s);
    showTexts(s);
}

void pasteList(Session& s) {
    // A clipboard without non-blank text is refused before the box is touched, so the text already
    // there stays.
    const Text text = clipboardText();
    if (!holdsNonBlank(textToUtf16(text))) {
        tell("剪贴板中没有文字");
        return;
    }
    window().setListText(text);
    readList(s);
}

void openListFile(Session& s) {
    OpenDialogRequest request;
    std::error_code noFolder;
    // When the current directory cannot be found, the error code is set and the initial folder is
    // left empty.
    request.initialFolder =
        s.listFolder.empty() ? std::filesystem::current_path(noFolder) : s.listFolder;
    const std::optional<std::filesystem::path> chosen = askOpenFilePath(request);
    // A cancelled dialog or an empty path does nothing; otherwise the next dialog opens in the
    // chosen file's folder.
    if (!chosen || chosen->empty()) return;
    s.listFolder = chosen->parent_path();
    const std::string name = utf8Of(chosen->filename());
    std::error_code error;
    // The size is checked before reading so that a huge file is refused before its bytes are
    // allocated.
    const std::uintmax_t size = std::filesystem::file_size(*chosen, error);
    if (error) {
        tell("无法读取文件“" + name + "”", MessageIcon::Warning);
        return;
    }
    if (size > largestListFile) {
        tell("文件“" + name + "”太大（超过 8 MB），不是成员名单", MessageIcon::Warning);
        return;
    }
    std::ifstream in(*chosen, std::ios::binary);
    // The buffer holds exactly the reported size; if the file yields fewer bytes, the read fails
    // and the warning is shown.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        tell("无法读取文件“" + name + "”", MessageIcon::Warning);
        return;
    }
    // The raw bytes are decoded into text, put into the list box and checked at once.
    window().setListText(decodeListFile(bytes).text);
    readList(s);
}

BatchLine* chosenLineToChange(Session& s) {
    // The session is not const here, so the line may be changed through this pointer.
    return const_cast<BatchLine*>(chosenLine(s));
}

void afterLineChange(Session& s) {
    showLines(s);
    showCorrection(s);
    showCommands(s);
    showTexts(s);
}

void applyCorrection(Session& s) {
    if (chosenLineToChange(s) == nullptr) return;
    correctLine(s.list, static_cast<std::size_t>(window().chosenLine()), window().correctionName(),
                window().correctionClass(), *s.classes, s.roster, s.listTermCode);
    afterLineChange(s);
}

void dropLine(Session& s) {
    BatchLine* line = chosenLineToChange(s);
    if (line == nullptr) return;
    // A second call restores the line. Repeats are marked again because dropping or restoring a
    // line changes which lines repeat each other.
    line->dropped = !line->dropped;
    markRepeats(s.list, s.roster, s.listTermCode);
    afterLineChange(s);
}

void keepRepeat(Session& s) {
    BatchLine* line = chosenLineToChange(s);
    if (line == nullptr) return;
    line->keepRepeat = !line->keepRepeat;
    // Keeping a repeat changes only this line's note and mark, so only its row is redrawn.
    window().setLine(window().chosenLine(), previewLine(*line));
    showCommands(s);
    showTexts(s);
}

void dropProblemLines(Session& s) {
    // Every line that blocks the batch is dropped at once, then repeats are marked again over what
    // remains.
    for (const std::size_t index : blockingLines(s.list)) s.list.lines[index].dropped = true;
    markRepeats(s.list, s.roster, s.listTermCode);
    afterLineChange(s);
}

void startListedBatch(Session& s) {
    Text termCode;
    Text termName;
    // The batch is started only for the term the list was checked against; a changed or missing
    // term asks for a new read.
    if (!chosenTerm(termCode, termName) || termCode != s.listTermCode) {
        tell("主窗口所选的学期已改变，请点“读取名单”按新学期重新检查");
        return;
    }
    // Members filled in or removed since the list was read change what repeats.
    std::vector<bool> filledBefore;
    // Each line's fill decision is saved before marking repeats again against the roster as it is
    // now.
    for (const BatchLine& line : s.list.lines) filledBefore.push_back(fillsMember(line));
    markRepeats(s.list, s.roster, s.listTermCode);
    for (std::size_t i = 0; i < s.list.lines.size(); ++i) {
        // If any line's decision changed, the preview is redrawn and the batch is not started, so
        // the user sees the new repeats first.
        if (fillsMember(s.list.lines[i]) != filledBefore[i]) {
            afterLineChange(s);
            tell("成员名单在读取名单后有了变化，请再核对一遍重复的成员");
            return;
        }
    }
    std::vector<int> ids;
    // Members are added in list order, each given a new id, and those ids form the batch.
    for (const BatchLine& line : s.list.lines) {
        if (!fillsMember(line)) continue;
        ids.push_back(
            s.roster.add(line.member.name, line.match.className, s.listTermCode, s.listTermName));
    }
    // The list is taken: it cannot be started twice.
    s.listRead = false;
    // List, read text and box are emptied together, so the start command turns off and a list is
    // not started twice.
    s.list = BatchList();
    s.readText.clear();
    window().setListText(Text());
    window().setPane(RosterPane::Members);
    showLines(s);
    showCorrection(s);
    runBatch(s, ids);
}

void cancelBatch(Session& s) {
    // Does nothing when no batch is running, so batchCancelled is set only for a batch that was
    // actually under way.
    if (!s.engine.running()) return;
    s.engine.cancel();
    s.batchCancelled = true;
    showMembers(s);
    showCommands(s);
    showTexts(s);
}

// ---- The window's commands and input -----------------------------------------------------------

void runCommand(RosterCommand command) {
    // Kept alive: a command may let other handlers run (a question, a dialog).
    const std::shared_ptr<Session> keep = session;
    // When session is null (before start or after end), commands are ignored.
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
    // If the command ended or replaced the session while other handlers ran, the old session is
    // not redrawn.
    if (session == keep) {
        showCommands(s);
        showTexts(s);
    }
}

void takeInput(RosterInput input) {
    // Unlike runCommand, no copy is kept; these inputs only redraw and do not let other handlers
    // run.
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
    // Every input can change what is enabled, so commands are redrawn after any of them.
    showCommands(s);
}

Text slotInspector(int row, int column) {
    if (session == nullptr) return {};
    // Used as the grid's cell tip; without a session cells show no tip.
    return session->roster.slotInspectorText(row, column, session->grid);
}

// The class list's choice now.
ClassChoice classChoice() {
    const int index = chosenIndex(ListRole::ClassList);
    // Index and text are read together so a later check can compare both.
    return {index, itemText(ListRole::ClassList, index)};
}

}  // namespace

void startRosterSession() {
    // A previous session is ended first, so its handlers and batch go before the new session is
    // bound.
    endRosterSession();
    session = std::make_shared<Session>();
    // Plain function pointers are bound; the handlers find the session through the global.
    window().setCommandHandler(&runCommand);
    window().setInputHandler(&takeInput);
    setCellTipSource(&slotInspector);
    showEverything(*session);
}

void endRosterSession() {
    // Handlers are unbound before the session is freed, so no later command or tip reaches a
    // destroyed session.
    window().setCommandHandler(nullptr);
    window().setInputHandler(nullptr);
    setCellTipSource(nullptr);
    // The engine cancels a batch under way as it goes; posted steps find nothing to apply.
    session.reset();
}

const Roster& sessionRoster() {
    // Returns a reference into the session; it stays valid only until the session ends.
    return session != nullptr ? session->roster : noRoster;
}

void saveWorkbookWithRoster() {
    // The callback builds the sheet input from the roster of the moment saveWorkbook calls it.
    saveWorkbook([] {
        RosterSheetsInput input;
        const Roster& roster = sessionRoster();
        for (const RosterMember& member : roster.members()) {
            RosterSheetMember row;
            row.name = member.name;
            row.className = member.className;
            row.termName = member.termName;
            // The state column repeats the member table's state text, including a failed member's
            // reason.
            row.state = utf8ToText(memberRowTexts(member)[3]);
            // No member has adjusted hours yet: the column "调整" stays empty.
            if (member.state == MemberState::Filled)
                row.freeSlotCount = static_cast<int>(member.cells.size());
            input.members.push_back(std::move(row));
        }
        // The header row is copied from grid row 0; day names come from column 0 of rows 1 to
        // dayCount.
        for (int column = 0; column < tableColumnCount; ++column)
            input.headerRow[column] = getCellText(0, column);
        const auto slots = summariseSlots(roster);
        for (int day = 0; day < dayCount; ++day) {
            input.dayColumn[day] = getCellText(day + 1, 0);
            for (int block = 0; block < periodBlockCount; ++block) {
                // The summary is stored day by day: day d, block b sits at index d times
                // periodBlockCount plus b.
                const SlotSummary& slot = slots[day * periodBlockCount + block];
                input.freeCounts[day][block] = static_cast<int>(slot.free.size());
                const int step = slot.heatStep();
                // A step of zero leaves the slot unshaded; otherwise background and text colours
                // come from the heat scale.
                if (step == 0) continue;
                const auto colour = [](Rgb rgb) { return xls::Rgb{rgb.red, rgb.green, rgb.blue}; };
                input.shades[day][block] = {true, colour(heatBackground(step)),
                                            colour(heatText(step))};
            }
        }
        return input;
    });
}

void fillInMemberToRoster() {
    const std::shared_ptr<Session> keep = session;
    // Without a session the plain fill-in runs and nothing joins a roster.
    if (keep == nullptr) {
        fillInMember();
        return;
    }
    Session& s = *keep;
    // Everything is read before the class name is encoded: encoding lets other handlers run.
    const std::optional<MemberToFill> member = memberToFill();
    if (!member) return;
    // The member is added and shown before the timetable is fetched, so its row appears while the
    // request runs.
    const int id =
        s.roster.add(member->name, member->className, member->termCode, member->termName);
    showMembers(s);
    showTexts(s);
    const ClassTimetable timetable = fetchClassTimetable(member->termCode, member->className);
    // Each cell is read and written in one step, so names that a handler run during the request
    // wrote are kept. A member removed meanwhile is not written.
    s.roster.applyTimetable(id, timetable, s.grid);
    // The view is refreshed only if the session was not replaced during the request; a failure is
    // reported in either case.
    if (session == keep) {
        showMember(s, id);
        showCommands(s);
        showTexts(s);
    }
    tellTimetableFailure(timetable);
}

void showClassTimetableAfterAsking() {
    const std::shared_ptr<Session> keep = session;
    if (keep == nullptr) {
        showClassTimetable();
        return;
    }
    Session& s = *keep;
    // The class list's choice is captured before fetching, since it is stored as the class shown
    // once the view is accepted.
    const ClassChoice choice = classChoice();
    // Without a term or a page there is nothing to show, nor to ask about.
    const std::optional<ClassTimetable> timetable = fetchChosenClassTimetable();
    if (!timetable) return;
    // An edit begun while the page came is text the view would overwrite.
    finishCellEditing();
    if (s.roster.holdsTextBeyondClassView(s.grid) &&
        !askYesNo("显示班级课表会覆盖已填入的空闲表，是否继续？", messageCaption)) {
        // The list shows again the class it showed before the choice.
        const ClassChoice before = s.classShownBefore;
        // The earlier choice is restored only if the same index still holds the same text;
        // otherwise the list's choice is cleared.
        const bool stillThere = before.index >= 0 &&
                                before.index < itemCount(ListRole::ClassList) &&
                                itemText(ListRole::ClassList, before.index) == before.text;
        chooseItem(ListRole::ClassList, stillThere ? before.index : -1);
        return;
    }
    // The class view is drawn over the grid, and the roster is then told that it owns the grid's
    // text.
    showTimetableInGrid(*timetable);
    s.roster.classViewShown(s.grid);
    s.classShownBefore = choice;
}

}  // namespace tavolin
