// The program on Windows shows its windows with the system's own controls.

#include "app/platform_front_end.h"
#include "shell/win32/win32_front_end.h"

namespace tavolin {

void installPlatformFrontEnd() {
    installFrontEnd(makeWin32FrontEnd());
}

}  // namespace tavolin
