#pragma once
// What the front-ends' drivers share of starting and stopping the windows and of finding the
// roster window's buttons (driver_common.cpp).

#include "driver.h"
#include "shell/roster_window_model.h"

namespace tavolin::testing {

// Clears the records of messages, questions and clipboard texts, makes both windows, binds every
// handler as the executables do, shows the main window and records its messages from then on.
void makeAndShowWindows();
// Unbinds the handlers, unhooks messages and questions, and destroys the windows.
void takeDownWindows();

// The command a roster window button gives, which is how both front-ends file its button.
RosterCommand commandOf(RosterButton button);

}  // namespace tavolin::testing
