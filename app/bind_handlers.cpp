#include "app/bind_handlers.h"

#include "export/save_workbook.h"
#include "shell/shell.h"
#include "site/handlers.h"

namespace tavolin {

void bindHandlers() {
    // Handlers of the timetable site.
    bindHandler(ControlEvent::LoadTermsClicked, &loadTermList);
    bindHandler(ControlEvent::TermChosen, &loadClassLists);
    bindHandler(ControlEvent::ClassChosen, &showClassTimetable);
    bindHandler(ControlEvent::FillInClicked, &fillInMember);
    // Handler of the export.
    bindHandler(ControlEvent::SaveClicked, &saveWorkbook);
}

}  // namespace tavolin
