#pragma once
// The controls the program's handlers are bound to, by role, and what the user does to them: the
// words the handlers' face (shell/controls.h) and a front-end (shell/front_end.h) share.

namespace tavolin {

// The three drop-down lists: the main window's term list (组合框1) and class list (组合框2), and
// the add-member dialog's class list (组合框1).
enum class ListRole { TermList, ClassList, DialogClassList };

// What the user does to a control. "添加数据" and "成员名单" are bound by the shell itself
// (showAddMemberDialog, showRosterWindow). The dialog's class list raises its choice like the other
// lists; the program binds nothing to it.
enum class ControlEvent {
    LoadTermsClicked,   // 按钮4 "加载学期"
    TermChosen,         // an item chosen in the term list
    ClassChosen,        // an item chosen in the main window's class list
    DialogClassChosen,  // an item chosen in the dialog's class list
    FillInClicked,      // 按钮1 "填入"
    SaveClicked,        // 按钮3 "保存"
    AddMemberClicked,   // 按钮2 "添加数据"
    RosterClicked,      // 按钮5 "成员名单"
};
inline constexpr int controlEventCount = static_cast<int>(ControlEvent::RosterClicked) + 1;

}  // namespace tavolin
