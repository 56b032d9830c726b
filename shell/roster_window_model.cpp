/*
 * Holds what the roster window shows and passes changes both ways. The program's setters store a
 * value and report a RosterWindowChange to the listener, which setView turns into calls on a
 * RosterWindowView. The user's actions store a value and call the input handler, and command()
 * calls the command handler. Indexes outside a table are dropped or turn into "none". Each typed
 * text is a StoredText pair, the program Text and the UTF-16 the box shows, so a text the program
 * set is read back as it was set until the user edits it.
 */
#include "shell/roster_window_model.h"

#include <algorithm>

namespace tavolin {

// Starts with the layout's captions and with only the four listed commands enabled; every other
// entry of enabled_ stays false from its value initialisation.
RosterWindowModel::RosterWindowModel() : captions_(standardCaptions()) {
    // What needs nothing to work on.
    for (const RosterCommand always : {RosterCommand::ShowBatchPane, RosterCommand::PasteList,
                                       RosterCommand::OpenListFile, RosterCommand::ShowMemberPane})
        enabled_[static_cast<int>(always)] = true;
    // The three text fields start empty, made through StoredText::of as the program's setters make
    // them.
    list_ = StoredText::of(Text());
    correctionName_ = StoredText::of(Text());
    correctionClass_ = StoredText::of(Text());
}

// Built once, on the first call, from layout::rosterButtons(). A command the layout has no button
// for keeps an empty caption, and when two buttons name one command the later one's caption is
// kept.
const std::array<std::string, rosterCommandCount>& RosterWindowModel::standardCaptions() {
    static const std::array<std::string, rosterCommandCount> captions = [] {
        std::array<std::string, rosterCommandCount> fromLayout;
        for (const layout::RosterButtonPlace& button : layout::rosterButtons())
            fromLayout[static_cast<std::size_t>(button.command)] = button.caption;
        return fromLayout;
    }();
    return captions;
}

void RosterWindowModel::setChangeListener(std::function<void(RosterWindowChange, int)> listener) {
    listener_ = std::move(listener);
}

namespace {

// Maps each change onto one view method; index is passed on only for Member and Line.
void showChange(RosterWindowView& view, RosterWindowChange change, int index) {
    switch (change) {
        case RosterWindowChange::Members:
            view.showMembers();
            break;
        case RosterWindowChange::Member:
            view.showMember(index);
            break;
        case RosterWindowChange::Lines:
            view.showLines();
            break;
        case RosterWindowChange::Line:
            view.showLine(index);
            break;
        case RosterWindowChange::Selection:
            view.showSelection();
            break;
        case RosterWindowChange::Commands:
            view.showCommands();
            break;
        case RosterWindowChange::Texts:
            view.showTexts();
            break;
        case RosterWindowChange::Pane:
            view.showPane();
            break;
        case RosterWindowChange::ListText:
            view.showListText();
            break;
        case RosterWindowChange::Correction:
            view.showCorrection();
            break;
    }
}

}  // namespace

// With nullptr only the listener is cleared, so later changes go nowhere. The listener holds the
// bare view pointer, so a view must be let go this way before it is destroyed.
void RosterWindowModel::setView(RosterWindowView* view) {
    if (view == nullptr) {
        listener_ = nullptr;
        return;
    }
    // The tables first: making them anew clears what the selection then sets.
    view->showMembers();
    view->showLines();
    view->showSelection();
    view->showCommands();
    view->showTexts();
    view->showPane();
    view->showListText();
    view->showCorrection();
    // Set only after the whole window has been shown, so the first showing is not followed by a
    // second one through the listener.
    listener_ = [view](RosterWindowChange change, int index) { showChange(*view, change, index); };
}

void RosterWindowModel::setCommandHandler(std::function<void(RosterCommand)> handler) {
    commandHandler_ = std::move(handler);
}

void RosterWindowModel::setInputHandler(std::function<void(RosterInput)> handler) {
    inputHandler_ = std::move(handler);
}

// With no listener the change is simply dropped; the model's state is already set.
void RosterWindowModel::changed(RosterWindowChange change, int index) {
    if (listener_) listener_(change, index);
}

void RosterWindowModel::input(RosterInput what) {
    // Copied: the handler may set another one.
    const std::function<void(RosterInput)> handler = inputHandler_;
    if (handler) handler(what);
}

void RosterWindowModel::setPane(RosterPane pane) {
    // The same pane again reports nothing.
    if (pane == pane_) return;
    pane_ = pane;
    changed(RosterWindowChange::Pane);
}

const RosterMemberRow& RosterWindowModel::member(int index) const {
    // Outside the table the reference is to one static empty row, which lives as long as the
    // program.
    static const RosterMemberRow none;
    return index >= 0 && index < memberCount() ? members_[index] : none;
}

void RosterWindowModel::setMembers(std::vector<RosterMemberRow> rows) {
    members_ = std::move(rows);
    // Old row numbers may not fit the new rows, so the selection is emptied, as the Members change
    // promises the view.
    selected_.clear();
    changed(RosterWindowChange::Members);
}

void RosterWindowModel::setMember(int index, RosterMemberRow row) {
    // An index outside the table is ignored and reports nothing.
    if (index < 0 || index >= memberCount()) return;
    members_[index] = std::move(row);
    changed(RosterWindowChange::Member, index);
}

namespace {

// Keeps only rows inside the table, ascending and without repeats: with count 5, {4, -1, 2, 4, 9}
// becomes {2, 4}.
std::vector<int> rowsInside(std::vector<int> rows, int count) {
    std::erase_if(rows, [count](int row) { return row < 0 || row >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

void RosterWindowModel::selectMembers(std::vector<int> rows) {
    rows = rowsInside(std::move(rows), memberCount());
    // A selection equal to the current one reports nothing, so a control repeating its selection
    // does not run the input handler again.
    if (rows == selected_) return;
    selected_ = std::move(rows);
    input(RosterInput::MembersSelected);
}

void RosterWindowModel::setSelectedMembers(std::vector<int> rows) {
    // Unlike selectMembers, this always reports Selection, even when nothing changed, and never
    // calls the input handler.
    selected_ = rowsInside(std::move(rows), memberCount());
    changed(RosterWindowChange::Selection);
}

const RosterPreviewLine& RosterWindowModel::line(int index) const {
    static const RosterPreviewLine none;
    return index >= 0 && index < lineCount() ? lines_[index] : none;
}

void RosterWindowModel::setLines(std::vector<RosterPreviewLine> lines) {
    lines_ = std::move(lines);
    // The old line numbers mean nothing in the new list, so no line stays chosen.
    chosenLine_ = -1;
    changed(RosterWindowChange::Lines);
}

void RosterWindowModel::setLine(int index, RosterPreviewLine line) {
    if (index < 0 || index >= lineCount()) return;
    lines_[index] = std::move(line);
    changed(RosterWindowChange::Line, index);
}

void RosterWindowModel::chooseLine(int index) {
    // Choosing outside the table clears the choice; choosing the line already chosen reports
    // nothing.
    if (index < 0 || index >= lineCount()) index = -1;
    if (index == chosenLine_) return;
    chosenLine_ = index;
    input(RosterInput::LineChosen);
}

void RosterWindowModel::setChosenLine(int index) {
    chosenLine_ = index >= 0 && index < lineCount() ? index : -1;
    changed(RosterWindowChange::Selection);
}

Text RosterWindowModel::listText() const {
    return list_.stored;
}

void RosterWindowModel::listTyped(std::u16string text) {
    // When the control hands back exactly what it shows, as after the program set it, the stored
    // program text is kept as it was and no input is reported.
    if (text == list_.shown) return;
    // Typed: what the box shows is the text from now on.
    list_ = StoredText{utf16ToText(text), std::move(text)};
    input(RosterInput::ListTyped);
}

void RosterWindowModel::setListText(const Text& text) {
    // Always reports ListText, even for the same text.
    list_ = StoredText::of(text);
    changed(RosterWindowChange::ListText);
}

Text RosterWindowModel::correctionName() const {
    return correctionName_.stored;
}

Text RosterWindowModel::correctionClass() const {
    return correctionClass_.stored;
}

void RosterWindowModel::correctionNameTyped(std::u16string text) {
    if (text == correctionName_.shown) return;
    correctionName_ = StoredText{utf16ToText(text), std::move(text)};
    input(RosterInput::CorrectionTyped);
}

void RosterWindowModel::correctionClassTyped(std::u16string text) {
    if (text == correctionClass_.shown) return;
    correctionClass_ = StoredText{utf16ToText(text), std::move(text)};
    input(RosterInput::CorrectionTyped);
}

void RosterWindowModel::setCorrection(const Text& name, const Text& className,
                                      const TextList& suggestions) {
    // Both fields and the suggestions change in one Correction report; the suggestions are kept as
    // UTF-16 for the drop-down list.
    correctionName_ = StoredText::of(name);
    correctionClass_ = StoredText::of(className);
    suggestions_.clear();
    for (const Text& suggestion : suggestions) suggestions_.push_back(textToUtf16(suggestion));
    changed(RosterWindowChange::Correction);
}

bool RosterWindowModel::enabled(RosterCommand command) const {
    return enabled_[static_cast<int>(command)];
}

const std::string& RosterWindowModel::caption(RosterCommand command) const {
    return captions_[static_cast<int>(command)];
}

void RosterWindowModel::setCommands(const std::array<bool, rosterCommandCount>& enabled,
                                    const std::array<std::string, rosterCommandCount>& captions) {
    // Reports Commands only when an enabled flag or a caption differs.
    if (enabled == enabled_ && captions == captions_) return;
    enabled_ = enabled;
    captions_ = captions;
    changed(RosterWindowChange::Commands);
}

void RosterWindowModel::command(RosterCommand command) {
    // A disabled command is dropped; the handler is copied before the call, as in input().
    if (!enabled(command)) return;
    const std::function<void(RosterCommand)> handler = commandHandler_;
    if (handler) handler(command);
}

void RosterWindowModel::setTexts(std::string status, std::string summary, RosterProgress progress) {
    // Nothing is reported when all three equal what is held; the progress is compared field by
    // field through its defaulted operator==.
    if (status == status_ && summary == summary_ && progress == progress_) return;
    status_ = std::move(status);
    summary_ = std::move(summary);
    progress_ = std::move(progress);
    changed(RosterWindowChange::Texts);
}

}  // namespace tavolin
