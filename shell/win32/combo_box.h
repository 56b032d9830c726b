#pragma once
// The Win32 front-end's drop-down lists: a CBS_DROPDOWN combo box (an edit field and a list,
// unsorted) that shows a ListModel. The model keeps the chosen item, not the control, whose
// selection typing resets; the box shows the model and tells it what the user did: a pick from
// the open list (CBN_SELENDOK), an arrow key in the closed box, a typed text, the end of typing
// (focus lost, Return).

#include <windows.h>

#include <optional>

#include "shell/list_model.h"
#include "shell/win32/controls.h"
#include "shell/win32/dpi.h"

namespace tavolin::win32 {

// Gives a drop-down combo box its font and, with `move`, its place, the closed box `rect` (at 96
// DPI) high whatever frame the system draws, and an open list of `visibleItems` items.
void fitComboBox(HWND box, const LayoutRect& rect, int dpi, HFONT font, bool move,
                 int visibleItems);

class ComboBox : public CommandTarget {
public:
    // The open list shows at least this many items.
    static constexpr int visibleItems = 10;

    // `place` is the closed box in pixels; the open list hangs below it.
    ComboBox(ListModel& model, HWND parent, int id, const LayoutRect& place);
    ~ComboBox() override;
    ComboBox(const ComboBox&) = delete;
    ComboBox& operator=(const ComboBox&) = delete;

    HWND handle() const { return box_; }
    // The edit field and the open list's window.
    HWND field() const { return field_; }
    HWND list() const { return list_; }
    ListModel& model() const { return model_; }

    // Gives the box its font and its closed height (`rect` at 96 DPI); with `move`, its place too.
    void layOut(const LayoutRect& rect, int dpi, HFONT font, bool move);
    void command(WORD code) override;

private:
    static LRESULT CALLBACK fieldProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self);
    static LRESULT CALLBACK boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self);
    static LRESULT CALLBACK listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self);
    bool dropped() const;
    void follow(ListChange change, int index);
    // The control's items made the model's, all at once.
    void fillList();
    void showField();
    void finishField();
    void takePendingPick();

    ListModel& model_;
    HWND box_ = nullptr;
    HWND field_ = nullptr;
    HWND list_ = nullptr;
    // Set while the box follows the model: what the control then reports is no user's doing.
    bool following_ = false;
    // Set when the user clicked in the open list or moved in it with the keys, and cleared when
    // the list opens or the user types: the control highlights the item that matches a typed
    // text, and closing the list on it is no choice.
    bool listTouched_ = false;
    // The item picked as the list closes (noPick: the list closed on a typed text), taken once it
    // has closed.
    static constexpr int noPick = -2;
    std::optional<int> pendingPick_;
};

}  // namespace tavolin::win32
