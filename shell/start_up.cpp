// Start-up, for every front-end: the process prepared, the windows made and shown, the message
// loop run. Compiled into each front-end's library, since it calls the front-end.

#include <filesystem>
#include <system_error>

#include "shell/front_end.h"
#include "shell/shell.h"
#include "shell/shut_down.h"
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
    initialiseWebAccess();
    makeStartFolderCurrent();
    termCodes.clear();
    registerCleanUp(&releaseSharedState);

    // The platform may keep a reference to the count (Qt does); the process ends in endProgram,
    // before this would go.
    static int argumentCount = 0;
    argumentCount = argc;
    if (const int failure = frontend::startUp(argumentCount, argv); failure != 0) {
        runCleanUps();
        return failure;
    }

    markProgramRunning();
    createWindows();
    if (bindHandlers) {
        bindHandlers();
    }
    showMainWindow();
    endProgram(frontend::runEventLoop());
}

}  // namespace tavolin
