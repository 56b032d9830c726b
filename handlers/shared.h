#pragma once
// What several handlers share: the caption of their messages, the user told why a page of the site
// could not be used, and the choices the main window's lists hold.

#include <string>

#include "shell/controls.h"
#include "site/pages.h"
#include "web/request_failure.h"
#include "web/text.h"

namespace tavolin {

inline constexpr const char* messageCaption = "信息：";

void tell(const std::string& textUtf8, MessageIcon icon = MessageIcon::Information);

// The three pages the handlers ask for, each named in its own message.
enum class SitePage { TermList, ClassList, Timetable };

// Tells the user why a page could not be used: the request failed, the site sent nothing
// (emptyPage), or it sent something the program cannot read (whatever its status). Nothing for a
// request the program's end interrupted.
void tellPageFailure(SitePage page, RequestFailure failure, bool emptyPage);
// Tells the user why a class timetable cannot be shown or filled in (nothing for a complete page).
void tellTimetableFailure(const ClassTimetable& timetable);

// The code and item of the term chosen in the main window's term list; false when none is chosen.
bool chosenTerm(Text& code, Text& name);
// The chosen item's text; empty when none is chosen.
Text chosenItemText(ListRole list);

}  // namespace tavolin
