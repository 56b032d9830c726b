#include "site/handlers.h"

#include <utility>

#include "shell/controls.h"
#include "site/fetch.h"
#include "site/markers.h"

namespace tavolin {

namespace {

const Text noLessonText = "\xCE\xDE";  // 无

constexpr const char* messageCaption = "信息：";

// The three pages the handlers ask for, each named in its own message.
enum class SitePage { TermList, ClassList, Timetable };

void tellUser(const char* utf8Text, MessageIcon icon) {
    showMessage(utf8Text, messageCaption, icon);
}

const char* unexpectedShapeMessage(SitePage page) {
    switch (page) {
        case SitePage::TermList:
            return "无法读取学期列表：网页格式与预期不符";
        case SitePage::ClassList:
            return "无法读取班级列表：网页格式与预期不符";
        case SitePage::Timetable:
            return "无法读取课表：网页格式与预期不符";
    }
    return "";
}

// A page that could not be used, and why: the request failed, the site sent nothing, or it sent
// something the client cannot read (whatever its status).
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
    tellUser(message, MessageIcon::Warning);
}

void tellPageFailure(SitePage page, const FetchedPage& fetched) {
    tellPageFailure(page, fetched.failure, fetched.text.empty());
}

// The code of the term chosen in the main window's term list; false when none is chosen.
bool chosenTermCode(Text& termCode) {
    const int chosen = chosenIndex(ListRole::TermList);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= termCodes.size()) return false;
    termCode = termCodes[chosen];
    return true;
}

// A connection that closes inside the last term row leaves a page that looks whole; its last row
// then lacks the end of its display name, which every row of a whole page has.
bool lastTermRowCut(const Text& page) {
    const TextList rows = splitText(page, termRowMarker);
    return rows.size() > 1 && findText(rows.back(), termNameEnd) < 0;
}

Text chosenItemText(ListRole list) {
    return itemText(list, chosenIndex(list));
}

}  // namespace

void loadTermList() {
    const FetchedPage fetched = fetchPage(termListAddress());
    const Text& page = fetched.text;
    const std::vector<TermEntry> terms = cutTermList(page);
    if (terms.empty() || lastTermRowCut(page)) {
        // The terms loaded before stay, still aligned with termCodes, so the user can go on
        // with the chosen term while the site is unreachable.
        tellPageFailure(SitePage::TermList, fetched);
        return;
    }
    TextList names;
    TextList codes;
    names.reserve(terms.size());
    codes.reserve(terms.size());
    for (const TermEntry& term : terms) {
        names.push_back(term.displayName);
        codes.push_back(term.code);
    }
    termCodes = std::move(codes);
    setItems(ListRole::TermList, names);
}

void loadClassLists() {
    const int chosen = chosenIndex(ListRole::TermList);
    if (chosen < 0) return;
    const Text termCode =
        static_cast<std::size_t>(chosen) < termCodes.size() ? termCodes[chosen] : Text();
    // The classes of the term chosen before do not belong to this one, whatever the page holds.
    removeAllItems(ListRole::ClassList);
    removeAllItems(ListRole::DialogClassList);

    const FetchedPage fetched = fetchPage(classListAddress(termCode));
    // The page is cut at the code as the site wrote it, whatever the address had to escape.
    const Text classChunk = cutClassChunk(fetched.text, termCode);
    setClipboardText(classChunk);
    if (!classChunk.empty()) {
        const TextList classNames = cutClassNames(classChunk);
        setItems(ListRole::ClassList, classNames);
        setItems(ListRole::DialogClassList, classNames);
        return;
    }
    if (hasEmptyClassList(fetched.text, termCode)) {
        tellUser("该学期没有班级", MessageIcon::Information);
    } else {
        tellPageFailure(SitePage::ClassList, fetched);
    }
}

void tellTimetableFailure(const ClassTimetable& timetable) {
    if (timetable.reading == PageReading::Complete) return;
    tellPageFailure(SitePage::Timetable, timetable.failure,
                    timetable.reading == PageReading::NoPage);
}

std::optional<ClassTimetable> fetchChosenClassTimetable() {
    // Everything is read before the class name is encoded: encoding lets other handlers run.
    Text termCode;
    const bool termChosen = chosenTermCode(termCode);
    const Text className = chosenItemText(ListRole::ClassList);
    if (!termChosen) {
        tellUser("请先选择学期", MessageIcon::Information);
        return std::nullopt;
    }
    ClassTimetable timetable = fetchClassTimetable(termCode, className);
    if (timetable.reading != PageReading::Complete) {
        tellTimetableFailure(timetable);
        return std::nullopt;
    }
    return timetable;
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

void showClassTimetable() {
    if (const std::optional<ClassTimetable> timetable = fetchChosenClassTimetable())
        showTimetableInGrid(*timetable);
}

std::optional<MemberToFill> memberToFill() {
    const bool classChosen = chosenIndex(ListRole::DialogClassList) >= 0;
    MemberToFill member;
    member.className = chosenItemText(ListRole::DialogClassList);
    const bool termChosen = chosenTermCode(member.termCode);
    member.termName = chosenItemText(ListRole::TermList);
    member.name = memberNameText();
    if (!termChosen) {
        tellUser("请先选择学期", MessageIcon::Information);
        return std::nullopt;
    }
    if (trimText(member.name).empty()) {
        tellUser("请输入姓名", MessageIcon::Information);
        return std::nullopt;
    }
    if (!classChosen) {
        tellUser("请选择班级", MessageIcon::Information);
        return std::nullopt;
    }
    return member;
}

void fillInMember() {
    // Everything is read before the class name is encoded: encoding lets other handlers run.
    const std::optional<MemberToFill> member = memberToFill();
    if (!member) return;
    const ClassTimetable timetable = fetchClassTimetable(member->termCode, member->className);
    if (timetable.reading != PageReading::Complete) {
        tellTimetableFailure(timetable);
        return;
    }
    // Each cell is read and written in one step, so names that a handler run during the
    // request wrote are kept, and so is an edit of the cell under way.
    for (int day = 0; day < dayCount; ++day) {
        for (int block = 0; block < periodBlockCount; ++block) {
            if (!isFreeSlot(timetable.cells[day][block])) continue;
            changeCellText(day + 1, block + 1, [name = member->name](const Text& text) {
                return appendMemberName(text, name);
            });
        }
    }
}

}  // namespace tavolin
