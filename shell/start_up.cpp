// Start-up, for every front-end: the process prepared, the windows made and shown, the message
// loop run.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/program.h"
#include "shell/shut_down.h"
#include "shell/test_hooks.h"
#include "web/http.h"

namespace tavolin {
namespace {

// The save dialog opens here.
void makeStartFolderCurrent() {
    const std::filesystem::path folder = startFolder();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::current_path(folder, ignored);
}

}  // namespace

int runProgram(int argc, char** argv, const std::function<void()>& bindHandlers) {
    FrontEnd* frontEnd = installedFrontEnd();
    if (frontEnd == nullptr) {
        std::fputs("tavolin: no front-end was installed before the program started.\n", stderr);
        return 1;
    }
    initialiseWebAccess();
    makeStartFolderCurrent();
    termCodes.clear();
    registerCleanUp(&releaseSharedState);

    // The platform may keep a reference to the count (Qt does); the process ends in endProgram,
    // before this would go.
    static int argumentCount = 0;
    argumentCount = argc;
    if (const int failure = frontEnd->startUp(argumentCount, argv); failure != 0) {
        runCleanUps();
        return failure;
    }

    markProgramRunning();
    createWindows();
    if (bindHandlers) {
        bindHandlers();
    }
    showMainWindow();
    endProgram(frontEnd->runEventLoop());
}

}  // namespace tavolin
