#pragma once
// The Win32 front-end's roster window "成员名单" (made by Win32FrontEnd::createRosterWindow): what
// the other windows' code needs of it.

namespace tavolin::win32 {

class TopWindow;

// Its frame; nullptr until it is made.
const TopWindow* rosterFrame();
// Takes it down with its controls and lets go of the model; nothing when it was never made.
void destroyRosterWindow();

}  // namespace tavolin::win32
