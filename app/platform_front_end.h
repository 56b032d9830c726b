#pragma once

namespace tavolin {

// Installs the front-end of the platform the program is built for (Qt on Linux, Win32 on
// Windows), before the program starts or a test makes the windows. CMake builds one source of it
// per platform (front_end_qt.cpp, front_end_win32.cpp).
void installPlatformFrontEnd();

}  // namespace tavolin
