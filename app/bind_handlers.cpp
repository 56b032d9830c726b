#include "app/bind_handlers.h"

#include "handlers/class_view.h"
#include "handlers/fill_in.h"
#include "handlers/lists.h"
#include "handlers/roster.h"
#include "handlers/save.h"
#include "shell/controls.h"

namespace tavolin {

void bindHandlers() {
    // The roster first: "填入", a class view and "保存" keep it in step.
    startRosterSession();
    bindHandler(ControlEvent::LoadTermsClicked, &loadTermList);
    bindHandler(ControlEvent::TermChosen, &loadClassLists);
    bindHandler(ControlEvent::ClassChosen, &showClassTimetable);
    bindHandler(ControlEvent::FillInClicked, &fillInMember);
    bindHandler(ControlEvent::SaveClicked, &saveWorkbook);
}

void releaseHandlers() {
    endRosterSession();
}

}  // namespace tavolin
