#pragma once
// Between the Win32 front-end's start-up and its event pump.

#include <windows.h>

namespace tavolin::win32 {

// The window that takes the work posted to the user-interface thread, made on that thread; false
// when it cannot be made.
bool openPostBox();
// One message of the loop or the pump: the windows' keyboard navigation, else the usual dispatch.
void dispatch(MSG& message);

}  // namespace tavolin::win32
