#include "app/bind_handlers.h"

#include "roster/roster_handlers.h"
#include "shell/controls.h"
#include "site/handlers.h"

namespace tavolin {

void bindHandlers() {
    // Handlers of the timetable site; "填入" and a class view keep the roster in step.
    startRosterSession();
    bindHandler(ControlEvent::LoadTermsClicked, &loadTermList);
    bindHandler(ControlEvent::TermChosen, &loadClassLists);
    bindHandler(ControlEvent::ClassChosen, &showClassTimetableAfterAsking);
    bindHandler(ControlEvent::FillInClicked, &fillInMemberToRoster);
    // Handler of the export, with the roster's sheets.
    bindHandler(ControlEvent::SaveClicked, &saveWorkbookWithRoster);
}

void releaseHandlers() {
    endRosterSession();
}

}  // namespace tavolin
