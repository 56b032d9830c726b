/*
 * Carries out the list pane's commands on the Session. A list's text is read into a checked
 * BatchList against an index of the chosen term's class names. Its lines can then be corrected,
 * dropped or kept as repeats. Starting adds each line that fills a member to the roster and hands
 * their ids to the batch engine. Reading stores the term code and name with the list, and starting
 * refuses when the main window's term has changed since. Each change to a line ends by redrawing
 * the lines, the correction boxes, the commands and the texts.
 */
#include "handlers/batch.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "handlers/roster_window.h"
#include "handlers/shared.h"
#include "roster/batch_checks.h"
#include "roster/member_list.h"
#include "roster/roster_view.h"
#include "shell/controls.h"

namespace tavolin {

namespace {

RosterWindowModel& window() {
    return rosterWindowModel();
}

void afterLineChange(Session& s) {
    showLines(s);
    showCorrection(s);
    showCommands(s);
    showTexts(s);
}

// chosenLine gives a const pointer into s.list.lines; the handlers here hold the session mutably,
// so the const is cast away to change the line in place. It is null when no line is chosen.
BatchLine* chosenLineToChange(Session& s) {
    return const_cast<BatchLine*>(chosenLine(s));
}

}  // namespace

void runBatch(Session& s, const std::vector<int>& ids) {
    // The callbacks hold s by reference. Each applied member redraws only its own row; the end of
    // the batch redraws the commands, since several are enabled only while the engine runs.
    s.engine.onMemberApplied = [&s](int id) {
        showMember(s, id);
        showTexts(s);
    };
    s.engine.onFinished = [&s] {
        showCommands(s);
        showTexts(s);
    };
    // When the engine refuses to start, batchShown, batchCancelled and the pane stay as they were.
    if (!s.engine.start(ids)) return;
    s.batchShown = true;
    s.batchCancelled = false;
    showMembers(s);
    showCommands(s);
    showTexts(s);
}

void readList(Session& s) {
    Text termCode;
    Text termName;
    if (!chosenTerm(termCode, termName)) {
        tell("请先在主窗口选择学期");
        return;
    }
    // The class names are taken from the main window's class list as it stands now; an empty list
    // means the term's classes are not there to check against.
    TextList classNames;
    for (int i = 0; i < itemCount(ListRole::ClassList); ++i)
        classNames.push_back(itemText(ListRole::ClassList, i));
    if (classNames.empty()) {
        tell("所选学期的班级列表是空的，请重新选择学期");
        return;
    }
    s.readText = window().listText();
    s.classNames = std::move(classNames);
    // The index is built over the session's own copy of the names, which is kept beside it.
    s.classes = std::make_unique<ClassIndex>(s.classNames);
    // The term code and name are stored with the list so that startListedBatch can tell whether
    // the chosen term changed, and corrections check against the same term.
    s.list = prepareBatch(s.readText, *s.classes, s.roster, termCode);
    s.listTermCode = termCode;
    s.listTermName = termName;
    s.listRead = true;
    // No line is chosen while the lines are shown anew, so a stale index cannot point into the new
    // list.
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
    const Text text = clipboardText();
    // Text made only of blanks counts as empty, and the list box keeps what it held.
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
    // With no folder remembered, the dialog opens in the current directory; if that cannot be had,
    // noFolder takes the error and the path is empty instead of an exception.
    request.initialFolder =
        s.listFolder.empty() ? std::filesystem::current_path(noFolder) : s.listFolder;
    const std::optional<std::filesystem::path> chosen = askOpenFilePath(request);
    if (!chosen || chosen->empty()) return;
    // The folder is remembered even when the file then turns out unreadable or too large.
    s.listFolder = chosen->parent_path();
    const ListFile file = readListFile(*chosen);
    // The file name is copied byte for byte from its UTF-8 form into the message text.
    const std::u8string name8 = chosen->filename().u8string();
    const std::string name(name8.begin(), name8.end());
    switch (file.problem) {
        case ListFileProblem::None:
            break;
        case ListFileProblem::Unreadable:
            tell("无法读取文件“" + name + "”", MessageIcon::Warning);
            return;
        case ListFileProblem::TooLarge:
            tell("文件“" + name + "”太大（超过 8 MB），不是成员名单", MessageIcon::Warning);
            return;
    }
    window().setListText(file.text);
    readList(s);
}

void applyCorrection(Session& s) {
    if (chosenLineToChange(s) == nullptr) return;
    // correctLine rechecks the chosen line with the typed name and class against the same index,
    // roster and term code the list was read with.
    correctLine(s.list, static_cast<std::size_t>(window().chosenLine()), window().correctionName(),
                window().correctionClass(), *s.classes, s.roster, s.listTermCode);
    afterLineChange(s);
}

void dropLine(Session& s) {
    BatchLine* line = chosenLineToChange(s);
    if (line == nullptr) return;
    line->dropped = !line->dropped;
    // Repeats are marked again because dropping or restoring a line can change which other lines
    // repeat.
    markRepeats(s.list, s.roster, s.listTermCode);
    afterLineChange(s);
}

void keepRepeat(Session& s) {
    BatchLine* line = chosenLineToChange(s);
    if (line == nullptr) return;
    line->keepRepeat = !line->keepRepeat;
    // Keeping a repeat changes no other line, so only this line's row is redrawn.
    window().setLine(window().chosenLine(), previewLine(*line));
    showCommands(s);
    showTexts(s);
}

void dropProblemLines(Session& s) {
    // Every blocking line is dropped first, and repeats are then marked once for the whole list.
    for (const std::size_t index : blockingLines(s.list)) s.list.lines[index].dropped = true;
    markRepeats(s.list, s.roster, s.listTermCode);
    afterLineChange(s);
}

void startListedBatch(Session& s) {
    Text termCode;
    Text termName;
    if (!chosenTerm(termCode, termName) || termCode != s.listTermCode) {
        tell("主窗口所选的学期已改变，请点“读取名单”按新学期重新检查");
        return;
    }
    // Members filled in or removed since the list was read change what repeats.
    std::vector<bool> filledBefore;
    // Each line's answer is saved before the recheck; any line whose answer changes stops the
    // start so the user can look again.
    for (const BatchLine& line : s.list.lines) filledBefore.push_back(fillsMember(line));
    markRepeats(s.list, s.roster, s.listTermCode);
    for (std::size_t i = 0; i < s.list.lines.size(); ++i) {
        if (fillsMember(s.list.lines[i]) != filledBefore[i]) {
            afterLineChange(s);
            tell("成员名单在读取名单后有了变化，请再核对一遍重复的成员");
            return;
        }
    }
    std::vector<int> ids;
    for (const BatchLine& line : s.list.lines) {
        if (!fillsMember(line)) continue;
        // The class added is the one the line matched, not the text as typed; add returns the id
        // the engine works on.
        ids.push_back(
            s.roster.add(line.member.name, line.match.className, s.listTermCode, s.listTermName));
    }
    // The list is taken: it cannot be started twice.
    s.listRead = false;
    s.list = BatchList();
    s.readText.clear();
    window().setListText(Text());
    window().setPane(RosterPane::Members);
    showLines(s);
    showCorrection(s);
    runBatch(s, ids);
}

void cancelBatch(Session& s) {
    // Does nothing when no batch runs. The flag is set after the engine is told to cancel, before
    // the members and commands are redrawn.
    if (!s.engine.running()) return;
    s.engine.cancel();
    s.batchCancelled = true;
    showMembers(s);
    showCommands(s);
    showTexts(s);
}

}  // namespace tavolin
