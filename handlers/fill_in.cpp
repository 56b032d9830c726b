#include "handlers/fill_in.h"

#include <memory>
#include <optional>

#include "handlers/roster_window.h"
#include "handlers/session.h"
#include "handlers/shared.h"
#include "shell/controls.h"
#include "site/fetch.h"

namespace tavolin {

namespace {

// What "填入" works on, read from the windows before anything else happens.
struct MemberToFill {
    Text termCode;
    Text termName;   // the chosen term's item
    Text className;  // the dialog class list's chosen item
    Text name;       // the name box's text as typed
};

// The member "填入" asks for; nothing when the term, the name or the class is missing, and the
// user has been told which.
std::optional<MemberToFill> memberToFill() {
    const bool classChosen = chosenIndex(ListRole::DialogClassList) >= 0;
    MemberToFill member;
    member.className = chosenItemText(ListRole::DialogClassList);
    const bool termChosen = chosenTerm(member.termCode, member.termName);
    member.name = memberNameText();
    if (!termChosen) {
        tell("请先选择学期");
        return std::nullopt;
    }
    if (trimText(member.name).empty()) {
        tell("请输入姓名");
        return std::nullopt;
    }
    if (!classChosen) {
        tell("请选择班级");
        return std::nullopt;
    }
    return member;
}

}  // namespace

void fillInMember() {
    const std::shared_ptr<Session> keep = currentSession();
    if (keep == nullptr) return;
    Session& s = *keep;
    // Everything is read before the class name is encoded: encoding lets other handlers run.
    const std::optional<MemberToFill> member = memberToFill();
    if (!member) return;
    const int id =
        s.roster.add(member->name, member->className, member->termCode, member->termName);
    showMembers(s);
    showTexts(s);
    const ClassTimetable timetable = fetchClassTimetable(member->termCode, member->className);
    // Each cell is read and written in one step, so names that a handler run during the request
    // wrote are kept, and so is an edit of the cell under way. A member removed meanwhile is not
    // written.
    s.roster.applyTimetable(id, timetable, s.grid);
    if (currentSession() == keep) {
        showMember(s, id);
        showCommands(s);
        showTexts(s);
    }
    tellTimetableFailure(timetable);
}

}  // namespace tavolin
