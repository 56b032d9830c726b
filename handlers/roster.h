#pragma once
// The roster window "成员名单": the run's roster session, the window's commands on the members
// (删除, 重试, 全部重新填入, 重建表格) and its panes, and the slot inspector of the grid. The list
// pane's commands are handlers/batch.h's.

namespace tavolin {

// The run's roster, empty, with the roster window's commands and the slot inspector bound;
// bindHandlers calls it after the windows are made. A session started before ends first.
void startRosterSession();
// Ends the session: a batch under way is cancelled and its late results are dropped. Tests call
// it before the windows go; the program ends without it.
void endRosterSession();

}  // namespace tavolin
