#pragma once
// A class chosen in the main window's class list (组合框2).

namespace tavolin {

// Shows the chosen class's week in the grid for the chosen term, "无" in every free slot. Once the
// timetable is here, and when the grid holds text that the last class view did not write (names
// filled in, hand edits), asks first; on 否 the grid stays and the list shows the class shown
// before. "重建表格" brings the members back.
void showClassTimetable();

}  // namespace tavolin
