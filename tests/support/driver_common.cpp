// The parts of the driver that are the same for every front-end: the program's own view, and the
// records of what the program showed, asked and put on the clipboard.

#include "driver_common.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/bind_handlers.h"
#include "driver.h"
#include "shell/test_hooks.h"

namespace tavolin::testing {
namespace {

// The records behind messages(), questions() and clipboardHistory(); makeAndShowWindows empties
// all three, while takeDownWindows leaves them for the test to read afterwards.
std::vector<ShownMessage> shownMessages;
std::vector<AskedQuestion> askedQuestions;
std::vector<std::string> clipboardTexts;

}  // namespace

void makeAndShowWindows() {
    termCodes.clear();
    shownMessages.clear();
    askedQuestions.clear();
    clipboardTexts.clear();
    // The windows are made before the handlers are bound, and the handlers are bound before the
    // main window shows.
    createWindows();
    bindHandlers();
    showMainWindow();
    // The hook is set only after showMainWindow, so a message raised while the windows are made or
    // shown is not recorded.
    setMessageHook([](std::string_view text, std::string_view caption, MessageIcon icon) {
        shownMessages.push_back({std::string(text), std::string(caption), icon});
    });
}

void takeDownWindows() {
    // The handlers are released before the hooks are removed and the windows destroyed.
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

// True when any box met ends with the replace question; no boxes gives false.
bool SaveDialogSeen::askedToReplace() const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const SaveBoxMet& box) { return box.text.ends_with("要替换它吗？"); });
}

std::vector<ShownMessage>& messages() {
    return shownMessages;
}

void answerQuestions(bool yes) {
    // Every later question gets this same answer, until takeDownWindows sets the hook to null.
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

layout::Control buttonRole(Button button) {
    // The main window's layout is searched before the dialog's, and the first control whose press
    // matches wins.
    for (const layout::Window window : {layout::Window::Main, layout::Window::AddMemberDialog}) {
        for (const layout::ControlPlace& place : layout::windowLayout(window).controls) {
            if (place.press == button) return place.role;
        }
    }
    ADD_FAILURE() << "no push button raises event " << static_cast<int>(button);
    // ADD_FAILURE does not stop the test, so a valid role is still returned.
    return layout::Control::LoadTermsButton;
}

}  // namespace tavolin::testing
