#pragma once
// The roster window "成员名单" as the roster's handlers and a front-end both reach it: its model
// (shell/roster_window_model.h), which the handlers fill and the front-end shows, and its showing.

#include "shell/roster_window_model.h"

namespace tavolin {

RosterWindowModel& rosterWindowModel();
// Shows the roster window (made on its first showing, hidden and centred) where it was last,
// raised and active.
void showRosterWindow();
// Hides it; it keeps everything it shows. Its close request does this.
void hideRosterWindow();

}  // namespace tavolin
