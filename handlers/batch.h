#pragma once
// "批量添加…": the roster window's list pane. A list of members is pasted, typed or opened from a
// file and read, checked against the chosen term's classes, corrected line by line, and filled in
// at once by the batch engine (roster/batch_engine.h) while the windows stay usable.

#include <vector>

#include "handlers/session.h"

namespace tavolin {

// Fills in the members, which are InProgress in the roster, showing the progress as it goes.
void runBatch(Session& s, const std::vector<int>& ids);

// "粘贴": the clipboard's text into the list box, then read.
void pasteList(Session& s);
// "打开文件…": a .csv/.txt file's text into the list box, then read.
void openListFile(Session& s);
// "读取名单": the list box's text read and checked against the chosen term's classes.
void readList(Session& s);
// "修改": the chosen line's name and class as corrected.
void applyCorrection(Session& s);
// "移除此行" / "恢复此行".
void dropLine(Session& s);
// "保留重复" / "不保留重复".
void keepRepeat(Session& s);
// "移除有问题的行".
void dropProblemLines(Session& s);
// "开始": the checked list's members join the roster and are filled in.
void startListedBatch(Session& s);
// "取消": the members not filled in yet become 已取消.
void cancelBatch(Session& s);

}  // namespace tavolin
