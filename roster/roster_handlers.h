#pragma once
// The roster in the running program, written once against the shell's controls (shell/controls.h):
// "填入" adds to it, a class view asks before it overwrites the filled-in table, the grid's
// cells say who is free there, and the roster window "成员名单" lists the members, removes,
// retries, fills in again, rebuilds the table, and reads, checks and fills in a whole list at
// once (the batch fill-in of roster/batch_engine.h). No toolkit.

#include <vector>

#include "roster/roster.h"

namespace tavolin {

// The run's roster, empty, with the roster window's commands and the slot inspector bound;
// the executables call it with the other handler bindings, after createWindows. A session
// started before ends first.
void startRosterSession();
// Ends the session: a batch under way is cancelled and its late results are dropped. Tests call
// it before the windows go; the program ends without it.
void endRosterSession();

// "填入" (按钮1 of the add-member dialog): as fillInMember, and the member joins the roster,
// also when the timetable cannot be had (失败 with the reason, to be retried).
void fillInMemberToRoster();

// A class chosen in the main window's class list: once its timetable is here, and when the grid
// holds text that the last class view did not write (names filled in, hand edits), asks first; on
// 否 the grid stays and the list shows the class shown before. The class view then takes every
// cell; "重建表格" brings the members back.
void showClassTimetableAfterAsking();

// "保存" (按钮3): the table, and the roster's sheets "成员名单" and "空闲人数" when the roster is
// not empty.
void saveWorkbookWithRoster();

// The roster of the session; empty without one.
const Roster& sessionRoster();

}  // namespace tavolin
