#pragma once
// The handlers of the timetable site, bound by the executables to their controls.

#include <optional>

#include "site/fetch.h"

namespace tavolin {

// "加载学期" (按钮4) clicked: fills the term list and termCodes from the term-list page.
void loadTermList();
// A term chosen in the term list (组合框1): fills both class lists, clipboard gets the options.
void loadClassLists();
// A class chosen in the main window's class list (组合框2): shows its week in the grid.
void showClassTimetable();
// The two halves of it: the chosen class's timetable for the chosen term (nothing, and the user
// told why, without a term or a page that can be shown), and its week written into the grid, "无"
// in every free slot.
std::optional<ClassTimetable> fetchChosenClassTimetable();
void showTimetableInGrid(const ClassTimetable& timetable);
// "填入" (按钮1 of the add-member dialog) clicked: the member's name into every free slot.
void fillInMember();

// What "填入" works on, read from the windows before anything else happens.
struct MemberToFill {
    Text termCode;
    Text termName;   // the chosen term's item
    Text className;  // the dialog class list's chosen item
    Text name;       // the name box's text as typed
};
// The member "填入" asks for; nothing when the term, the name or the class is missing, and the
// user has been told which.
std::optional<MemberToFill> memberToFill();
// Tells the user why a class timetable cannot be shown or filled in (nothing for a complete page,
// or for a request the program's end interrupted).
void tellTimetableFailure(const ClassTimetable& timetable);

}  // namespace tavolin
