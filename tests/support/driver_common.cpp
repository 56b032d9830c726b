// The parts of the driver that read the program's own view, the same for every front-end.

#include <algorithm>

#include "driver.h"

namespace tavolin::testing {

int chosen(ListRole list) {
    return chosenIndex(list);
}

Text cell(int row, int column) {
    return getCellText(row, column);
}

bool SaveDialogSeen::askedToReplace() const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const SaveBoxMet& box) { return box.text.ends_with("要替换它吗？"); });
}

}  // namespace tavolin::testing
