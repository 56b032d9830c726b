#pragma once
// Between the Win32 front-end's start-up and its event pump.

#include <windows.h>

#include <functional>

namespace tavolin::win32 {

// The window that takes the work posted to the user-interface thread, made on that thread; false
// when it cannot be made.
bool openPostBox();
// One message of the loop or the pump: the windows' keyboard navigation, else the usual dispatch.
void dispatch(MSG& message);
// The front-end's postToUiThread, for its own windows too.
void postToUiThread(std::function<void()> work);

}  // namespace tavolin::win32
