#pragma once
// "填入" (按钮1 of the add-member dialog).

namespace tavolin {

// The member's name into every free slot of the chosen class's timetable for the chosen term; the
// member joins the roster, also when the timetable cannot be had (失败 with the reason, to be
// retried).
void fillInMember();

}  // namespace tavolin
