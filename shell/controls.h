#pragma once
// The application shell as the handlers see it, on every platform: the controls by role and the
// binding of handlers to them, the schedule grid, the lists, the member name box, the clipboard,
// the boxes and dialogs (shell/dialogs.h), the roster window (shell/roster_window.h), the way onto
// the user-interface thread and the state the handlers share. A front-end shows all of it with its
// platform's controls; nothing here names a toolkit.
//
// Everything runs on the user-interface thread, except postToUiThread. Program texts (items,
// cells, the name box, the clipboard) are Text (GBK), converted at the front-end's edge through
// GB18030.

#include <functional>

#include "shell/control_roles.h"
#include "shell/dialogs.h"
#include "shell/roster_window.h"
#include "web/text.h"
#include "web/week.h"

namespace tavolin {

// ---- Controls and the handlers bound to them ---------------------------------------------------

// Binds the handler run by the event, replacing the one bound before; an empty function unbinds.
// The windows are made with none bound.
void bindHandler(ControlEvent event, std::function<void()> handler);

// ---- Shared state ------------------------------------------------------------------------------

// Element k (0-based here) is the code of the term list's item k.
extern TextList termCodes;

// ---- Schedule grid: tableRowCount x tableColumnCount (web/week.h), row 0 and column 0 headers ---

// Outside the grid nothing happens.
void setCellText(int row, int column, const Text& text);
// The stored text; empty outside the grid.
Text getCellText(int row, int column);
// The cell's new text worked out from its text now (a name appended to it). A cell being edited
// takes the change once more when the edit ends, onto the text the edit leaves, as if the change
// had come just after the edit: neither what the user typed nor the change is lost.
void changeCellText(int row, int column, std::function<Text(const Text& text)> change);
// Ends an edit of a cell under way as a click elsewhere does, keeping what was typed. A handler
// that reads and replaces cells wholesale runs it first, so that it finds the typed text in the
// cell (an edit left open would otherwise write it over the handler's cells later, or lose it).
void finishCellEditing();

// The slot inspector: the tooltip of a body cell, as program text with one line per '\n'. The
// program gives the source; without one (or for an empty text) a cell shows no tooltip.
using CellTipSource = std::function<Text(int row, int column)>;
void setCellTipSource(CellTipSource source);

// ---- Lists -------------------------------------------------------------------------------------

// Afterwards no item is chosen.
void removeAllItems(ListRole list);
// At the end; the chosen item stays as it is.
void addItem(ListRole list, const Text& text);
// Every item replaced by these, in order, at once (a list of thousands shows as fast as one);
// afterwards no item is chosen.
void setItems(ListRole list, const TextList& texts);
// -1 when none is chosen.
int chosenIndex(ListRole list);
// Empty outside the list (-1 included).
Text itemText(ListRole list, int index);
int itemCount(ListRole list);
// Chooses an item (-1: none) as the program, not the user: no event.
void chooseItem(ListRole list, int index);

// ---- Member name box (编辑框1), clipboard
// --------------------------------------------------------

// A text the user has not changed comes back byte for byte.
Text memberNameText();
void setMemberNameText(const Text& text);
void setClipboardText(const Text& text);
// What the clipboard holds as text (what the user would paste), as program text.
Text clipboardText();

// ---- The user-interface thread
// -------------------------------------------------------------------

// Runs `work` on the user-interface thread as soon as its event loop (or a handler pumping events)
// gets to it. Safe to call from any thread; without a running front-end the work is dropped.
void postToUiThread(std::function<void()> work);

}  // namespace tavolin
