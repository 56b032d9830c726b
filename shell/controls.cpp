// The handlers' face of the shell (shell/controls.h) on the models of the controls, for every
// front-end: what the models cannot answer goes to the installed front-end.

#include "shell/controls.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "shell/front_end.h"
#include "shell/test_hooks.h"

namespace tavolin {
namespace {

// The neutral shell's models and state live here for the whole run; resetControls puts every one
// of them back to its start, so a new set of windows finds nothing left from an earlier one.
GridModel gridModel;
std::array<ListModel, 3> listModels;
StoredText nameBox;
RosterWindowModel rosterModel;
// Whether the front-end was asked to make the roster window: showRosterWindow makes it on the
// first showing only, and resetControls clears the flag along with the windows.
bool rosterWindowMade = false;
CellTipSource cellTipSource;
// One slot per ControlEvent, indexed by its value; controlEventCount is RosterClicked plus one, so
// every event indexes inside the array only while RosterClicked stays the last enumerator.
std::array<std::function<void()>, controlEventCount> handlers;
MessageHook messageHook;
QuestionHook questionHook;

// Each shell call that needs the platform looks the front-end up here; using the windows before
// installFrontEnd ends the process with a message on standard error instead of going through a
// null pointer.
FrontEnd& frontEnd() {
    FrontEnd* installed = installedFrontEnd();
    if (installed == nullptr) {
        std::fputs("tavolin: no front-end was installed before the windows were used.\n", stderr);
        std::abort();
    }
    return *installed;
}

void pumpFrontEndEvents() {
    frontEnd().pumpEvents();
}

// DialogClassList leaves the switch and falls to DialogClassChosen, so each of the three roles has
// its own choice event.
ControlEvent choiceEvent(ListRole list) {
    switch (list) {
        case ListRole::TermList:
            return ControlEvent::TermChosen;
        case ListRole::ClassList:
            return ControlEvent::ClassChosen;
        case ListRole::DialogClassList:
            break;
    }
    return ControlEvent::DialogClassChosen;
}

// Every control empty, as at start, and each list's choice raising its event.
void resetControls() {
    // Assigning a fresh model drops the old one's items, choice and listener; the new listener
    // captures the role by value, so each list raises its own event and runs whatever handler is
    // bound to it then.
    for (const ListRole list :
         {ListRole::TermList, ListRole::ClassList, ListRole::DialogClassList}) {
        ListModel& model = listModel(list);
        model = ListModel();
        model.setChoiceListener([list] { raiseControlEvent(choiceEvent(list)); });
    }
    // The grid's listeners are cleared before reset, which ends in a change notification, so that
    // notification reaches no control of an earlier window.
    gridModel.setChangeListener(nullptr);
    gridModel.setEditEnder(nullptr);
    gridModel.reset();
    nameBox = StoredText::of(Text());
    rosterModel = RosterWindowModel();
    rosterWindowMade = false;
    cellTipSource = nullptr;
    // Every handler is unbound, then the shell's two buttons are bound again: after a reset only
    // AddMemberClicked and RosterClicked run anything.
    handlers = {};
    // The shell's own buttons: they open its windows.
    bindHandler(ControlEvent::AddMemberClicked, &showAddMemberDialog);
    bindHandler(ControlEvent::RosterClicked, &showRosterWindow);
}

// The grid's headers, and the add-member dialog made hidden.
void setUpMainWindow() {
    // Row 0 and column 0 hold the headers, each array read from 0 for the first body line, so
    // column 1 shows blockHeaderTexts[0] and row 1 shows dayHeaderTexts[0].
    setCellText(0, 0, utf8ToText(tableCornerText));
    for (int column = 1; column < tableColumnCount; ++column) {
        setCellText(0, column, utf8ToText(blockHeaderTexts[column - 1]));
    }
    for (int row = 1; row < tableRowCount; ++row) {
        setCellText(row, 0, utf8ToText(dayHeaderTexts[row - 1]));
    }
    frontEnd().createAddMemberDialog();
}

}  // namespace

GridModel& scheduleGridModel() {
    return gridModel;
}

ListModel& listModel(ListRole list) {
    return listModels[static_cast<std::size_t>(list)];
}

RosterWindowModel& rosterWindowModel() {
    return rosterModel;
}

void bindHandler(ControlEvent event, std::function<void()> handler) {
    handlers[static_cast<std::size_t>(event)] = std::move(handler);
}

void raiseControlEvent(ControlEvent event) {
    // Copied: the handler may bind another one while it runs.
    const std::function<void()> handler = handlers[static_cast<std::size_t>(event)];
    if (handler) handler();
}

// The order matters: the models are reset and the shell's buttons bound before the front-end's
// controls attach to the models, and the headers are written after, so they reach the attached
// grid through its change listener.
void createWindows() {
    resetControls();
    frontEnd().createMainWindow();
    setUpMainWindow();
    setEventPump(&pumpFrontEndEvents);
}

void showMainWindow() {
    frontEnd().showMainWindow();
}

// The front-end goes first, clearing its controls' listeners, and only then are the models rebuilt
// and the pump removed.
void destroyWindowsForTest() {
    frontEnd().destroyWindows();
    resetControls();
    setEventPump(nullptr);
}

void showAddMemberDialog() {
    frontEnd().showAddMemberDialog();
}

void hideAddMemberDialog() {
    setMemberNameText(Text());
    frontEnd().hideAddMemberDialog();
}

void showRosterWindow() {
    // Made on the first showing only; later showings reuse it until destroyWindowsForTest clears
    // the flag.
    if (!rosterWindowMade) {
        frontEnd().createRosterWindow();
        rosterWindowMade = true;
    }
    frontEnd().showRosterWindow();
}

void hideRosterWindow() {
    frontEnd().hideRosterWindow();
}

void setCellTipSource(CellTipSource source) {
    cellTipSource = std::move(source);
}

std::u16string cellToolTip(int row, int column) {
    // No source, a header cell or a cell outside the grid all give an empty text, which the
    // front-end takes as no tooltip.
    if (!cellTipSource || GridModel::isHeader(row, column) || !GridModel::insideGrid(row, column))
        return {};
    // Copied: the source may set another one.
    const CellTipSource source = cellTipSource;
    return textToUtf16(source(row, column));
}

void setCellText(int row, int column, const Text& text) {
    gridModel.setCellText(row, column, text);
}

Text getCellText(int row, int column) {
    return gridModel.cellText(row, column);
}

void changeCellText(int row, int column, std::function<Text(const Text& text)> change) {
    gridModel.changeCellText(row, column, std::move(change));
}

void finishCellEditing() {
    gridModel.finishEditingAsTyped();
}

void removeAllItems(ListRole list) {
    listModel(list).removeAll();
}

void addItem(ListRole list, const Text& text) {
    listModel(list).add(text);
}

void setItems(ListRole list, const TextList& texts) {
    listModel(list).replaceAll(texts);
}

int chosenIndex(ListRole list) {
    return listModel(list).chosen();
}

Text itemText(ListRole list, int index) {
    return listModel(list).itemText(index);
}

int itemCount(ListRole list) {
    return listModel(list).count();
}

void chooseItem(ListRole list, int index) {
    listModel(list).setChosen(index);
}

Text memberNameText() {
    return nameBox.read(frontEnd().nameBoxText());
}

void setMemberNameText(const Text& text) {
    nameBox = StoredText::of(text);
    frontEnd().setNameBoxText(nameBox.shown);
    // What the box holds now, should it show the text otherwise than it was given.
    nameBox.shown = frontEnd().nameBoxText();
}

void setClipboardText(const Text& text) {
    frontEnd().setClipboardText(textToUtf16(text));
}

Text clipboardText() {
    return utf16ToText(frontEnd().clipboardText());
}

void showMessage(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon) {
    // A test hook answers in place of the box; it is copied before the call, so that it may
    // replace itself while it runs.
    if (messageHook) {
        const MessageHook hook = messageHook;
        hook(textUtf8, captionUtf8, icon);
        return;
    }
    frontEnd().showMessageBox(textUtf8, captionUtf8, icon);
}

bool askYesNo(std::string_view textUtf8, std::string_view captionUtf8) {
    if (questionHook) {
        const QuestionHook hook = questionHook;
        return hook(textUtf8, captionUtf8);
    }
    return frontEnd().askYesNoBox(textUtf8, captionUtf8);
}

std::optional<std::filesystem::path> askSaveFilePath(const SaveDialogRequest& request) {
    return frontEnd().askSaveFilePath(request);
}

std::optional<std::filesystem::path> askOpenFilePath(const OpenDialogRequest& request) {
    return frontEnd().askOpenFilePath(request);
}

void postToUiThread(std::function<void()> work) {
    // Unlike the calls above, having no front-end installed does not end the process: the work is
    // dropped.
    if (FrontEnd* installed = installedFrontEnd()) installed->postToUiThread(std::move(work));
}

void setMessageHook(MessageHook hook) {
    messageHook = std::move(hook);
}

void setQuestionHook(QuestionHook hook) {
    questionHook = std::move(hook);
}

}  // namespace tavolin
