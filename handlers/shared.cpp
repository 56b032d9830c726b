/*
 * Turns failed page requests into messages under one caption, and reads the main window's term
 * choice.
 */
#include "handlers/shared.h"

namespace tavolin {

namespace {

const char* unexpectedShapeMessage(SitePage page) {
    switch (page) {
        case SitePage::TermList:
            return "无法读取学期列表：网页格式与预期不符";
        case SitePage::ClassList:
            return "无法读取班级列表：网页格式与预期不符";
        case SitePage::Timetable:
            return "无法读取课表：网页格式与预期不符";
    }
    // Reached only for a value outside the enum.
    return "";
}

}  // namespace

void tell(const std::string& textUtf8, MessageIcon icon) {
    showMessage(textUtf8, messageCaption, icon);
}

// None means the page arrived but was empty or unreadable; NotHttp counts as unreadable; other
// failures keep requestFailureMessage's text.
void tellPageFailure(SitePage page, RequestFailure failure, bool emptyPage) {
    const char* message = requestFailureMessage(failure);
    switch (failure) {
        case RequestFailure::Interrupted:
            // The program is ending; nobody is waiting for the page any more.
            return;
        case RequestFailure::None:
            message = emptyPage ? "教务网站返回了空白网页" : unexpectedShapeMessage(page);
            break;
        case RequestFailure::NotHttp:
            message = unexpectedShapeMessage(page);
            break;
        default:
            break;
    }
    tell(message, MessageIcon::Warning);
}

void tellTimetableFailure(const ClassTimetable& timetable) {
    // A complete page needs no message; NoPage is reported as an empty page.
    if (timetable.reading == PageReading::Complete) return;
    tellPageFailure(SitePage::Timetable, timetable.failure,
                    timetable.reading == PageReading::NoPage);
}

bool chosenTerm(Text& code, Text& name) {
    const int chosen = chosenIndex(ListRole::TermList);
    // The index must also fall inside termCodes, which is indexed by the list's position.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= termCodes.size()) return false;
    code = termCodes[chosen];
    name = itemText(ListRole::TermList, chosen);
    return true;
}

Text chosenItemText(ListRole list) {
    return itemText(list, chosenIndex(list));
}

}  // namespace tavolin
