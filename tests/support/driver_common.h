#pragma once
// What the front-ends' drivers share of starting and stopping the windows (driver_common.cpp).

namespace tavolin::testing {

// Clears the records of messages, questions and clipboard texts, makes both windows, binds every
// handler as the executables do, shows the main window and records its messages from then on.
void makeAndShowWindows();
// Unbinds the handlers, unhooks messages and questions, and destroys the windows.
void takeDownWindows();

}  // namespace tavolin::testing
