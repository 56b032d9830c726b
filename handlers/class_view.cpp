#include "handlers/class_view.h"

#include <memory>

#include "handlers/session.h"
#include "handlers/shared.h"
#include "shell/controls.h"
#include "site/fetch.h"

namespace tavolin {

namespace {

const Text noLessonText = "\xCE\xDE";  // 无

// The class list's choice now.
ClassChoice classChoice() {
    const int index = chosenIndex(ListRole::ClassList);
    return {index, itemText(ListRole::ClassList, index)};
}

void showTimetableInGrid(const ClassTimetable& timetable) {
    finishCellEditing();
    for (int day = 0; day < dayCount; ++day) {
        for (int block = 0; block < periodBlockCount; ++block) {
            const Text& cell = timetable.cells[day][block];
            setCellText(day + 1, block + 1, isFreeSlot(cell) ? noLessonText : cell);
        }
    }
}

}  // namespace

void showClassTimetable() {
    const std::shared_ptr<Session> keep = currentSession();
    if (keep == nullptr) return;
    Session& s = *keep;
    const ClassChoice choice = classChoice();
    // Everything is read before the class name is encoded: encoding lets other handlers run.
    Text termCode;
    Text termName;
    const bool termChosen = chosenTerm(termCode, termName);
    const Text className = chosenItemText(ListRole::ClassList);
    // Without a term or a page there is nothing to show, nor to ask about.
    if (!termChosen) {
        tell("请先选择学期");
        return;
    }
    const ClassTimetable timetable = fetchClassTimetable(termCode, className);
    if (timetable.reading != PageReading::Complete) {
        tellTimetableFailure(timetable);
        return;
    }
    // An edit begun while the page came is text the view would overwrite.
    finishCellEditing();
    if (s.roster.holdsTextBeyondClassView(s.grid) &&
        !askYesNo("显示班级课表会覆盖已填入的空闲表，是否继续？", messageCaption)) {
        // The list shows again the class it showed before the choice.
        const ClassChoice before = s.classShownBefore;
        const bool stillThere = before.index >= 0 &&
                                before.index < itemCount(ListRole::ClassList) &&
                                itemText(ListRole::ClassList, before.index) == before.text;
        chooseItem(ListRole::ClassList, stillThere ? before.index : -1);
        return;
    }
    showTimetableInGrid(timetable);
    s.roster.classViewShown(s.grid);
    s.classShownBefore = choice;
}

}  // namespace tavolin
