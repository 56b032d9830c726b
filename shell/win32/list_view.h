#pragma once
// The Win32 front-end's table: a report-style virtual list view (LVS_OWNERDATA) that asks for each
// cell as it paints it, so that a list of many thousand lines is never copied into the control.
// Whole rows are selected; a text cut short by its column shows whole on hovering.

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "shell/win32/controls.h"
#include "shell/win32/dpi.h"

namespace tavolin::win32 {

class ListView : public CommandTarget {
public:
    struct Args {
        std::span<const char* const> headingsUtf8;
        bool singleSelection = false;
    };
    // What the table asks of its owner: a cell's text while it paints, that its selection may
    // have changed (a click reports more than once), and how a row looks (CDDS_ITEMPREPAINT of
    // NM_CUSTOMDRAW; CDRF_DODEFAULT when left unset).
    std::function<const std::u16string&(int row, int column)> cellText;
    std::function<void()> selectionChanged;
    std::function<LRESULT(NMLVCUSTOMDRAW& draw)> drawRow;

    ListView(HWND parent, int id, const LayoutRect& place, const Args& args);
    ~ListView() override;
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    HWND handle() const { return table_; }
    void command(WORD) override {}
    LRESULT notify(NMHDR& header) override;

    // As many rows as given, none selected, all repainted.
    void setRowCount(int count);
    void redrawRow(int row);
    void clearSelection();
    void select(int row, bool focus);
    bool isSelected(int row) const;
    // The selected rows, ascending.
    std::vector<int> selectedRows() const;
    void ensureVisible(int row);
    // The widths of all columns but the last in pixels; the last takes the rest of the width.
    void setColumnWidths(std::span<const int> widths);
    void fitLastColumn();

private:
    HWND table_ = nullptr;
    int columns_ = 0;
};

}  // namespace tavolin::win32
