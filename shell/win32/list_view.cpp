/*
 * Wraps a report-style owner-data list view so that its owner supplies cell texts, hears of
 * selection changes and styles rows through three callbacks, and never copies rows into the
 * control. The constructor makes the control with one column per heading and passes this object to
 * setCommandTarget, so that notify receives the control's notifications; the destructor withdraws
 * it while the control still exists. Texts are copied into the control's own buffer on
 * LVN_GETDISPINFOW. Selection changes come both per item and per range, and each is reported
 * without naming rows. setRowCount and setColumnWidths both end with fitLastColumn.
 */
#include "shell/win32/list_view.h"

#include <algorithm>

#include "shell/win32/wide_text.h"

namespace tavolin::win32 {

ListView::ListView(HWND parent, int id, const LayoutRect& place, const Args& args)
    : columns_(static_cast<int>(args.headingsUtf8.size())) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT |
                  LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    if (args.singleSelection) style |= LVS_SINGLESEL;
    table_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, place.left, place.top,
                             place.width, place.height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER;
    SendMessageW(table_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    for (int i = 0; i < columns_; ++i) {
        std::wstring heading = wideFromUtf8(args.headingsUtf8[static_cast<std::size_t>(i)]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = heading.data();
        // Every column starts 60 pixels wide until setColumnWidths and fitLastColumn set the real
        // widths.
        column.cx = 60;
        column.iSubItem = i;
        SendMessageW(table_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
    setCommandTarget(table_, this);
}

ListView::~ListView() {
    // A control that is already destroyed is not touched again.
    if (IsWindow(table_)) setCommandTarget(table_, nullptr);
}

LRESULT ListView::notify(NMHDR& header) {
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
            // Text is written only when the control asked for text and gave a buffer with room for
            // at least the terminating NUL.
            if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
                static const std::u16string none;
                // With no cellText set, or a negative column, the cell shows empty.
                const std::u16string& text =
                    cellText && item.iSubItem >= 0 ? cellText(item.iItem, item.iSubItem) : none;
                // One character is kept for the NUL: with cchTextMax 5 and a 10-character text, 4
                // characters are copied and index 4 gets the terminator.
                const std::size_t length =
                    std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
                std::copy_n(text.begin(), length, item.pszText);
                item.pszText[length] = L'\0';
            }
            return 0;
        }
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // Only a change of the selected bit counts; a change of focus alone is not reported.
            if ((change.uChanged & LVIF_STATE) != 0 &&
                ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0 && selectionChanged) {
                selectionChanged();
            }
            return 0;
        }
        // An owner-data list reports a range selected at once, as by Shift and a click, in this
        // single notification rather than per item.
        case LVN_ODSTATECHANGED: {
            const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
            if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0 && selectionChanged)
                selectionChanged();
            return 0;
        }
        case NM_CUSTOMDRAW: {
            auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
            switch (draw.nmcd.dwDrawStage) {
                case CDDS_PREPAINT:
                    // Per-item paint notifications are asked for only when drawRow is set.
                    return drawRow ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
                case CDDS_ITEMPREPAINT:
                    // drawRow's result goes straight back to the control, so drawRow decides, for
                    // instance, whether a new font is used.
                    return drawRow ? drawRow(draw) : CDRF_DODEFAULT;
                default:
                    return CDRF_DODEFAULT;
            }
        }
        default:
            return 0;
    }
}

void ListView::setRowCount(int count) {
    // Drawn once at the end: the control would otherwise paint its scroll bars at once for each
    // step (the count, the last column), each paint a round of requests to Wine's server.
    SendMessageW(table_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(table_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    // The old selection would otherwise stay on row numbers that now hold other data.
    clearSelection();
    fitLastColumn();
    SendMessageW(table_, WM_SETREDRAW, TRUE, 0);
    // Redrawing was off during the steps above, so the whole control, background included, is
    // repainted once here.
    InvalidateRect(table_, nullptr, TRUE);
}

void ListView::redrawRow(int row) {
    SendMessageW(table_, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
}

void ListView::clearSelection() {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    // Index -1 applies the state to every row; with state zero under the selected mask, every row
    // is deselected.
    SendMessageW(table_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
}

void ListView::select(int row, bool focus) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0u);
    // Every masked bit is set; with focus false the focus stays where it was.
    state.state = state.stateMask;
    SendMessageW(table_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
}

bool ListView::isSelected(int row) const {
    return SendMessageW(table_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}

std::vector<int> ListView::selectedRows() const {
    std::vector<int> rows;
    int row = -1;
    // The search starts at -1, then after each row found, until -1 comes back, so the rows come in
    // ascending order.
    while ((row = static_cast<int>(SendMessageW(table_, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                LVNI_SELECTED))) >= 0) {
        rows.push_back(row);
    }
    return rows;
}

void ListView::ensureVisible(int row) {
    SendMessageW(table_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void ListView::setColumnWidths(std::span<const int> widths) {
    // Only the columns before the last are set: with 3 columns and 5 widths, columns 0 and 1 take
    // widths 0 and 1, and the rest are ignored.
    for (std::size_t i = 0; i < widths.size() && static_cast<int>(i) + 1 < columns_; ++i)
        SendMessageW(table_, LVM_SETCOLUMNWIDTH, i, widths[i]);
    fitLastColumn();
}

void ListView::fitLastColumn() {
    if (columns_ > 0)
        SendMessageW(table_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(columns_ - 1),
                     LVSCW_AUTOSIZE_USEHEADER);
}

}  // namespace tavolin::win32
