#pragma once
// The place and look of the saved free-period table: the one place that says where it goes, how
// wide, high, aligned, framed and wrapped its cells are. The save, its benchmark and the tests
// all use it.

#include <string>

#include "export/excel_model.h"

namespace tavolin {

// "A1" for sheet row 1, where grid row 0 is pasted, to "A8" for grid row 7.
std::string rowStartAddress(int sheetRow);

// Formats A1:F8 of `sheet`: column A 13 characters wide and B to F 18, row 1 28 points high and
// rows 2 to 8 67, every cell centred, framed by thin lines and wrapped.
void formatWorksheet(excel::Worksheet& sheet);

}  // namespace tavolin
