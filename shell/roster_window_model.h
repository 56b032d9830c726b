#pragma once
// The roster window "成员名单" as every front-end shows it. One window with two panes in the same
// place: the member table with the actions on the members, and the batch pane, where a pasted or
// opened list is read, checked line by line and corrected before anything is fetched. Under both
// panes, the progress of a batch fill-in and its cancel button.
//
// The model holds what the controls show and takes what the user does; the program (the roster's
// handlers) fills it and runs the commands. A front-end paints it and forwards the input:
// - the two tables are read row by row (a virtual list: a list of 10 000 lines is never copied
//   into the control), following Members/Member and Lines/Line;
// - a click on a button calls command(); a disabled command does nothing;
// - the user's selection in the member table calls selectMembers(), a click on a preview row
//   chooseLine();
// - every edit of the list box and of the two correction fields reports the whole text
//   (listTyped, correctionNameTyped, correctionClassTyped); the program reads them as program
//   text, byte for byte while the user has not changed them.
// A front-end's window is a RosterWindowView: the model tells it which part to show anew.
// Nothing here calls the program back while the program sets the model.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/layout.h"
#include "shell/stored_text.h"

namespace tavolin {

enum class RosterPane { Members, Batch };

// What changed, for the front-end to show; index for Member and Line.
enum class RosterWindowChange {
    Members,     // the member table anew (rows added or removed); the selection is empty
    Member,      // one row of the member table
    Lines,       // the preview table anew; no line is chosen
    Line,        // one row of the preview table
    Selection,   // the program selected members or chose a line
    Commands,    // which commands are enabled, and the captions of the buttons
    Texts,       // the status line, the batch summary, the progress
    Pane,        // the pane shown
    ListText,    // the program set the list box's text
    Correction,  // the program set the correction fields and the suggested classes
};

// What the user did, for the program: the selection, the chosen line, a typed text.
enum class RosterInput { MembersSelected, LineChosen, ListTyped, CorrectionTyped };

using RosterMemberRow = std::array<std::u16string, 5>;  // 姓名, 班级, 学期, 状态, 空闲时段

struct RosterPreviewLine {
    std::array<std::u16string, 4> cells;  // 行, 姓名, 班级, 说明
    // The line needs the user's word (a problem to correct, or a repeated member): shown marked.
    bool marked = false;
    // Taken out of the list by the user: shown greyed out and struck out.
    bool dropped = false;

    // A dropped line asks for nothing more, whatever it lacks: it is shown dropped only.
    bool looksMarked() const { return marked && !dropped; }
    bool looksDropped() const { return dropped; }
};

struct RosterProgress {
    bool shown = false;  // from the first batch on
    bool running = false;
    int done = 0;
    int total = 0;
    std::string textUtf8;  // "已完成 12 / 50"
    friend bool operator==(const RosterProgress&, const RosterProgress&) = default;

    // The progress bar's end: a batch of no members shows an empty bar, not a full one.
    int barMaximum() const { return total > 1 ? total : 1; }
};

// A front-end's roster window, shown part by part as the model changes.
class RosterWindowView {
public:
    virtual ~RosterWindowView() = default;
    virtual void showMembers() = 0;  // the member table anew, none selected
    virtual void showMember(int row) = 0;
    virtual void showLines() = 0;  // the preview table anew, none chosen
    virtual void showLine(int row) = 0;
    virtual void showSelection() = 0;   // selectedMembers(), chosenLine()
    virtual void showCommands() = 0;    // enabled(), caption()
    virtual void showTexts() = 0;       // statusText(), summaryText(), progress()
    virtual void showPane() = 0;        // pane()
    virtual void showListText() = 0;    // listShown()
    virtual void showCorrection() = 0;  // the correction fields and classSuggestions()
};

class RosterWindowModel {
public:
    static constexpr std::array<const char*, 5> memberHeadings = {"姓名", "班级", "学期", "状态",
                                                                  "空闲时段"};
    static constexpr std::array<const char*, 4> lineHeadings = {"行", "姓名", "班级", "说明"};
    static constexpr const char* title = "成员名单";

    RosterWindowModel();

    // Runs after every change the controls must show.
    void setChangeListener(std::function<void(RosterWindowChange change, int index)> listener);
    // The front-end's window: shown whole at once, then following every change; nullptr lets
    // the window go. In place of a change listener.
    void setView(RosterWindowView* view);
    // The program's: runs after a command the user gave while it was enabled, and after the
    // user's input.
    void setCommandHandler(std::function<void(RosterCommand command)> handler);
    void setInputHandler(std::function<void(RosterInput input)> handler);

    // ---- The pane shown
    RosterPane pane() const { return pane_; }
    void setPane(RosterPane pane);

    // ---- The member table, in roster order
    int memberCount() const { return static_cast<int>(members_.size()); }
    // An empty row outside the table.
    const RosterMemberRow& member(int index) const;
    void setMembers(std::vector<RosterMemberRow> rows);
    void setMember(int index, RosterMemberRow row);
    // Selected rows, ascending.
    const std::vector<int>& selectedMembers() const { return selected_; }
    // The user's selection (rows outside the table are left out).
    void selectMembers(std::vector<int> rows);
    // The program's: no input reported.
    void setSelectedMembers(std::vector<int> rows);

    // ---- The preview of the list being checked
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const RosterPreviewLine& line(int index) const;
    void setLines(std::vector<RosterPreviewLine> lines);
    void setLine(int index, RosterPreviewLine line);
    // -1 when none is chosen.
    int chosenLine() const { return chosenLine_; }
    void chooseLine(int index);     // the user's (outside the table: none)
    void setChosenLine(int index);  // the program's

    // ---- The list box (multi-line)
    const std::u16string& listShown() const { return list_.shown; }
    Text listText() const;
    void listTyped(std::u16string text);
    void setListText(const Text& text);

    // ---- The correction fields of the chosen line: its name and its class, the class field
    // offering the suggested classes in its drop-down list.
    const std::u16string& correctionNameShown() const { return correctionName_.shown; }
    const std::u16string& correctionClassShown() const { return correctionClass_.shown; }
    Text correctionName() const;
    Text correctionClass() const;
    const std::vector<std::u16string>& classSuggestions() const { return suggestions_; }
    void correctionNameTyped(std::u16string text);
    void correctionClassTyped(std::u16string text);
    void setCorrection(const Text& name, const Text& className, const TextList& suggestions);

    // ---- Commands
    bool enabled(RosterCommand command) const;
    // The caption of the command's button, UTF-8.
    const std::string& caption(RosterCommand command) const;
    // Both in one change.
    void setCommands(const std::array<bool, rosterCommandCount>& enabled,
                     const std::array<std::string, rosterCommandCount>& captions);
    const std::array<std::string, rosterCommandCount>& captions() const { return captions_; }
    // The user clicked the command's button.
    void command(RosterCommand command);

    // ---- Texts, UTF-8
    const std::string& statusText() const { return status_; }    // under the member table
    const std::string& summaryText() const { return summary_; }  // under the preview
    const RosterProgress& progress() const { return progress_; }
    void setTexts(std::string status, std::string summary, RosterProgress progress);

    // The buttons' standard captions, the layout's.
    static const std::array<std::string, rosterCommandCount>& standardCaptions();

private:
    void changed(RosterWindowChange change, int index = -1);
    void input(RosterInput what);

    RosterPane pane_ = RosterPane::Members;
    std::vector<RosterMemberRow> members_;
    std::vector<int> selected_;
    std::vector<RosterPreviewLine> lines_;
    int chosenLine_ = -1;
    StoredText list_;
    StoredText correctionName_;
    StoredText correctionClass_;
    std::vector<std::u16string> suggestions_;
    std::array<bool, rosterCommandCount> enabled_{};
    std::array<std::string, rosterCommandCount> captions_;
    std::string status_;
    std::string summary_;
    RosterProgress progress_;
    std::function<void(RosterWindowChange, int)> listener_;
    std::function<void(RosterCommand)> commandHandler_;
    std::function<void(RosterInput)> inputHandler_;
};

}  // namespace tavolin
