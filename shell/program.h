#pragma once
// The program's start and end, for the executables (app/) and what ends the process.

#include <filesystem>
#include <functional>

namespace tavolin {

// Start-up with the installed front-end (shell/front_end.h): prepares the process, creates the
// windows, lets the executable bind its handlers, shows the main window and runs the message loop.
// Returns only if the windows cannot be created (non-zero); closing the main window ends the
// process with 0.
int runProgram(int argc, char** argv, const std::function<void()>& bindHandlers);

// Runs the registered clean-up routines in the order of registration, once, then ends the process.
[[noreturn]] void endProgram(int exitCode);
void registerCleanUp(void (*routine)());

// The folder that holds the running executable; empty when it cannot be found.
std::filesystem::path executableFolder();
// The folder made current at start-up, where the save dialog first opens: the executable's
// folder, or the user's home folder where the user may not write in the former (an installed
// program's /usr/bin).
std::filesystem::path startFolder();

}  // namespace tavolin
