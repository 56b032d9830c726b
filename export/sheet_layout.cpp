#include "export/sheet_layout.h"

namespace tavolin {

std::string rowStartAddress(int sheetRow) {
    // Appended rather than "A" + std::to_string(...): GCC 12 reports a false -Wrestrict there.
    std::string address = "A";
    address += std::to_string(sheetRow);
    return address;
}

void formatWorksheet(excel::Worksheet& sheet) {
    sheet.Range("A1").setColumnWidth(13);
    sheet.Range("B1:F1").setColumnWidth(18);
    sheet.Range("A1").setRowHeight(28);
    sheet.Range("A2:A8").setRowHeight(67);
    sheet.Range("A1:F8").Columns().setHorizontalAlignment(excel::xlHAlignCenterValue);
    sheet.Range("A1:F8").borders().setWeight(excel::xlThin);
    sheet.Range("A1:F8").setWrapText(true);
}

}  // namespace tavolin
