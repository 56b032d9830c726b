// The shared state and its release at exit.

#include "shell/controls.h"
#include "shell/shut_down.h"
#include "web/http.h"

namespace tavolin {

TextList termCodes;

void releaseSharedState() {
    TextList().swap(termCodes);
    releaseProxySettings();
}

}  // namespace tavolin
