#pragma once
// What only the Qt driver knows: the settings of the last save dialog it drove, as the toolkit's
// dialog holds them.

#include <QStringList>

namespace tavolin::testing {

struct QtSaveDialogFacts {
    QStringList nameFilters;
    bool saveMode = false;
    bool nonNative = false;
};

// The facts of the dialog that saveViaDialog last met.
const QtSaveDialogFacts& lastSaveDialogFacts();

}  // namespace tavolin::testing
