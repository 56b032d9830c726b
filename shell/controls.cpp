// The shell's interface on the models of the controls, for every front-end. Compiled into each
// front-end's library, since it calls the front-end (shell/front_end.h).

#include <array>
#include <cstddef>

#include "shell/front_end.h"
#include "shell/shell.h"

namespace tavolin {
namespace {

constexpr std::size_t eventCount = static_cast<std::size_t>(ControlEvent::SaveClicked) + 1;

GridModel gridModel;
std::array<ListModel, 3> listModels;
StoredText nameBox;
RosterWindowModel rosterModel;
bool rosterWindowMade = false;
CellTipSource cellTipSource;
std::array<std::function<void()>, eventCount> handlers;
MessageHook messageHook;
QuestionHook questionHook;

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
    for (const ListRole list :
         {ListRole::TermList, ListRole::ClassList, ListRole::DialogClassList}) {
        ListModel& model = listModel(list);
        model = ListModel();
        model.setChoiceListener([list] { raiseControlEvent(choiceEvent(list)); });
    }
    gridModel.setChangeListener(nullptr);
    gridModel.setEditEnder(nullptr);
    gridModel.reset();
    nameBox = StoredText::of(Text());
    rosterModel = RosterWindowModel();
    rosterWindowMade = false;
    cellTipSource = nullptr;
    handlers = {};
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

void createWindows() {
    resetControls();
    frontend::createMainWindow();
    setUpMainWindow();
    setEventPump(&frontend::pumpEvents);
}

void setUpMainWindow() {
    static const std::array<const char*, 5> periods = {"第1、2节", "第3、4节", "第5、6节",
                                                       "第7、8节", "晚   上"};
    static const std::array<const char*, 7> weekdays = {"一", "二", "三", "四", "五", "六", "日"};
    setCellText(0, 0, utf8ToText("项目"));
    for (int column = 1; column <= 5; ++column) {
        setCellText(0, column, utf8ToText(periods[column - 1]));
    }
    for (int row = 1; row <= 7; ++row) {
        setCellText(row, 0, utf8ToText(weekdays[row - 1]));
    }
    frontend::createAddMemberDialog();
}

void showMainWindow() {
    frontend::showMainWindow();
}

void destroyWindowsForTest() {
    frontend::destroyWindows();
    resetControls();
    setEventPump(nullptr);
}

void showAddMemberDialog() {
    frontend::showAddMemberDialog();
}

void hideAddMemberDialog() {
    setMemberNameText(Text());
    frontend::hideAddMemberDialog();
}

void showRosterWindow() {
    if (!rosterWindowMade) {
        frontend::createRosterWindow();
        rosterWindowMade = true;
    }
    frontend::showRosterWindow();
}

void hideRosterWindow() {
    frontend::hideRosterWindow();
}

void setCellTipSource(CellTipSource source) {
    cellTipSource = std::move(source);
}

std::u16string cellToolTip(int row, int column) {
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
    return nameBox.read(frontend::nameBoxText());
}

void setMemberNameText(const Text& text) {
    nameBox = StoredText::of(text);
    frontend::setNameBoxText(nameBox.shown);
    // What the box holds now, should it show the text otherwise than it was given.
    nameBox.shown = frontend::nameBoxText();
}

void setClipboardText(const Text& text) {
    frontend::setClipboardText(textToUtf16(text));
}

Text clipboardText() {
    return utf16ToText(frontend::clipboardText());
}

void showMessage(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon) {
    if (messageHook) {
        const MessageHook hook = messageHook;
        hook(textUtf8, captionUtf8, icon);
        return;
    }
    frontend::showMessageBox(textUtf8, captionUtf8, icon);
}

bool askYesNo(std::string_view textUtf8, std::string_view captionUtf8) {
    if (questionHook) {
        const QuestionHook hook = questionHook;
        return hook(textUtf8, captionUtf8);
    }
    return frontend::askYesNoBox(textUtf8, captionUtf8);
}

void setMessageHook(MessageHook hook) {
    messageHook = std::move(hook);
}

void setQuestionHook(QuestionHook hook) {
    questionHook = std::move(hook);
}

}  // namespace tavolin
