#pragma once
// What test programs and tools use of the shell beyond the handlers' face: answers to messages and
// questions without a box, and the windows made and taken down without the program's start-up.

#include <functional>
#include <string_view>

#include "shell/dialogs.h"

namespace tavolin {

// Tests answer messages and questions through these hooks instead of a box that waits for a
// click; an empty hook brings the box back.
using MessageHook =
    std::function<void(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon)>;
void setMessageHook(MessageHook hook);
using QuestionHook = std::function<bool(std::string_view textUtf8, std::string_view captionUtf8)>;
void setQuestionHook(QuestionHook hook);

// The windows without the message loop; the installed front-end's platform must be up (Qt: a
// QApplication). createWindows resets every control, builds both windows (the grid's headers
// written, the add-member dialog hidden), binds the shell's own handler and installs the event
// pump; showMainWindow shows the main window centred. Closing the main window of windows made
// this way, outside runProgram, ends the process with exit code 3 and a message, so that a test
// cannot pass by ending early. destroyWindowsForTest also unbinds every handler.
void createWindows();
void showMainWindow();
void destroyWindowsForTest();

}  // namespace tavolin
