#pragma once
// What the roster window "成员名单" shows of the session: the members, the list being checked,
// the correction of its chosen line, the commands that can run and the status and progress
// texts. Every handler that changes the session shows what changed.

#include <string>
#include <vector>

#include "handlers/session.h"
#include "shell/roster_window_model.h"

namespace tavolin {

// A text holding more than blanks and line breaks (ASCII and full-width).
bool holdsNonBlank(const std::u16string& text);
// A line of the list as the window shows it.
RosterPreviewLine previewLine(const BatchLine& line);

// The members chosen in the member table, by id.
std::vector<int> selectedIds(const Session& s);
// The chosen line of the list, if the list is read and one is chosen.
const BatchLine* chosenLine(const Session& s);
// The list box no longer holds the list that was read.
bool listOutOfDate(const Session& s);

// The whole member table; the members selected before stay selected.
void showMembers(const Session& s);
// One member's row.
void showMember(const Session& s, int id);
// The whole list; the chosen line stays chosen.
void showLines(const Session& s);
// The chosen line's name and class, ready to be corrected.
void showCorrection(const Session& s);
// Which commands can run, and the buttons' captions (handlers/roster.cpp, beside what each does).
void showCommands(const Session& s);
void showTexts(const Session& s);
void showEverything(const Session& s);

}  // namespace tavolin
