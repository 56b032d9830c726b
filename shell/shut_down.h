#pragma once
// Between start-up and shut-down inside the shell.

namespace tavolin {

// From now on a close of the main window ends the program (set by runProgram).
void markProgramRunning();
// Runs the registered clean-up routines in the order of registration, each once.
void runCleanUps();
// Lets go of the state the handlers share (termCodes); the first clean-up routine of a run.
void releaseSharedState();
// Ends the process at once with the exit code: no unwinding, no static destructors, no library
// shut-down. One source per platform.
[[noreturn]] void endProcess(int exitCode);

}  // namespace tavolin
