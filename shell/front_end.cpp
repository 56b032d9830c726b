// The installed front-end.

#include "shell/front_end.h"

namespace tavolin {
namespace {

// Set at start-up, before any thread of the program's own is started, and read from any thread
// (postToUiThread) afterwards.
std::unique_ptr<FrontEnd> installed;

}  // namespace

void installFrontEnd(std::unique_ptr<FrontEnd> frontEnd) {
    installed = std::move(frontEnd);
}

FrontEnd* installedFrontEnd() {
    return installed.get();
}

}  // namespace tavolin
