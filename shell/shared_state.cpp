// The shared state and its release at exit. The proxy settings are constants (web/http.h):
// nothing to release, and nothing written that a request still under way may be reading.

#include "shell/controls.h"
#include "shell/shut_down.h"

namespace tavolin {

TextList termCodes;

void releaseSharedState() {
    TextList().swap(termCodes);
}

}  // namespace tavolin
