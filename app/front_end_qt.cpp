// The program on Linux shows its windows with Qt.

#include "app/platform_front_end.h"
#include "shell/qt/qt_front_end.h"

namespace tavolin {

void installPlatformFrontEnd() {
    installFrontEnd(makeQtFrontEnd());
}

}  // namespace tavolin
