// The parts of the driver that are the same for every front-end: the program's own view, and the
// records of what the program showed, asked and put on the clipboard.

#include "driver_common.h"

#include <algorithm>
#include <array>

#include "app/bind_handlers.h"
#include "driver.h"
#include "shell/test_hooks.h"

namespace tavolin::testing {
namespace {

std::vector<ShownMessage> shownMessages;
std::vector<AskedQuestion> askedQuestions;
std::vector<std::string> clipboardTexts;

}  // namespace

void makeAndShowWindows() {
    termCodes.clear();
    shownMessages.clear();
    askedQuestions.clear();
    clipboardTexts.clear();
    createWindows();
    bindHandlers();
    showMainWindow();
    setMessageHook([](std::string_view text, std::string_view caption, MessageIcon icon) {
        shownMessages.push_back({std::string(text), std::string(caption), icon});
    });
}

void takeDownWindows() {
    releaseHandlers();
    setMessageHook(nullptr);
    setQuestionHook(nullptr);
    destroyWindowsForTest();
    termCodes.clear();
}

int chosen(ListRole list) {
    return chosenIndex(list);
}

Text cell(int row, int column) {
    return getCellText(row, column);
}

bool SaveDialogSeen::askedToReplace() const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const SaveBoxMet& box) { return box.text.ends_with("要替换它吗？"); });
}

std::vector<ShownMessage>& messages() {
    return shownMessages;
}

void answerQuestions(bool yes) {
    setQuestionHook([yes](std::string_view text, std::string_view caption) {
        askedQuestions.push_back({std::string(text), std::string(caption)});
        return yes;
    });
}

std::vector<AskedQuestion>& questions() {
    return askedQuestions;
}

std::vector<std::string>& clipboardHistory() {
    return clipboardTexts;
}

RosterCommand commandOf(RosterButton button) {
    // In the order of RosterButton.
    static constexpr std::array<RosterCommand, rosterCommandCount> commands = {
        RosterCommand::Remove,       RosterCommand::Retry,          RosterCommand::RefillAll,
        RosterCommand::Rebuild,      RosterCommand::ShowBatchPane,  RosterCommand::PasteList,
        RosterCommand::OpenListFile, RosterCommand::ReadList,       RosterCommand::ApplyCorrection,
        RosterCommand::DropLine,     RosterCommand::KeepRepeat,     RosterCommand::DropProblemLines,
        RosterCommand::StartBatch,   RosterCommand::ShowMemberPane, RosterCommand::CancelBatch,
    };
    return commands[static_cast<std::size_t>(button)];
}

}  // namespace tavolin::testing
