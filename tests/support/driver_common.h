#pragma once
// What the front-ends' drivers share of starting and stopping the windows and of finding the
// push buttons (driver_common.cpp).

#include "driver.h"
#include "shell/layout.h"

namespace tavolin::testing {

// Clears the records of messages, questions and clipboard texts, makes both windows, binds every
// handler as the executables do, shows the main window and records its messages from then on.
void makeAndShowWindows();
// Unbinds the handlers, unhooks messages and questions, and destroys the windows.
void takeDownWindows();

// The role of the push button whose press raises the event, as the layout's rows give it to both
// front-ends; fails the test for an event that no button raises.
layout::Control buttonRole(Button button);

}  // namespace tavolin::testing
