// The end of the process on POSIX systems.

#include <cstdlib>

#include "shell/shut_down.h"

namespace tavolin {

void endProcess(int exitCode) {
    std::_Exit(exitCode);
}

}  // namespace tavolin
