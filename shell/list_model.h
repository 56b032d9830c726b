#pragma once
// A drop-down list with an edit field, as every front-end shows it: the items (stored and shown),
// the chosen item and the text of the field. The chosen item is the model's own, not the control's:
// only a choice from the list (a click in the open list, the arrow keys) changes it and raises
// the choice; a text typed into the field never does, whether or not it equals an item. When the
// field loses the focus, or on Return, a typed text gives way to the chosen item's text again
// (nothing when none is chosen), so that what the user sees is what the handlers read.

#include <functional>
#include <string>
#include <vector>

#include "shell/stored_text.h"

namespace tavolin {

enum class ListChange {
    Cleared,       // every item is gone
    ItemAdded,     // one item at the end; the field and the choice stay
    Replaced,      // every item is new, none is chosen and the field is empty
    FieldChanged,  // the field shows fieldText(), the chosen item is chosen()
};

class ListModel {
public:
    // The control follows the model through this; the index is the added item's (ItemAdded).
    void setChangeListener(std::function<void(ListChange change, int index)> listener);
    // Runs after the user has chosen an item; the new choice is chosen().
    void setChoiceListener(std::function<void()> listener);

    // Every item removed; afterwards none is chosen and the field is empty.
    void removeAll();
    // Adds an item at the end. No item is chosen by it, and what the user is typing stays.
    void add(const Text& text);
    // Every item replaced by these, in one change: a control takes a long list at once instead of
    // one item at a time. Afterwards none is chosen and the field is empty.
    void replaceAll(const TextList& texts);

    int count() const { return static_cast<int>(items_.size()); }
    // The stored text; empty outside the list.
    Text itemText(int index) const;
    // What the control shows for the item; empty outside the list.
    std::u16string shownText(int index) const;
    // -1 when none is chosen.
    int chosen() const { return chosen_; }
    // What the field shows.
    const std::u16string& fieldText() const { return field_; }

    // The program's choice (-1 or an index outside the list: none); raises nothing.
    void setChosen(int index);
    // The user chose an item from the open list: it becomes the choice and the choice is raised.
    // An index outside the list chooses nothing and shows the chosen item again.
    void choose(int index);
    // An arrow key in the field or on the closed list: the next (+1) or previous (-1) item from
    // the chosen one, chosen as by the user; nothing at either end. With none chosen, the next
    // item is the first one.
    void step(int direction);
    // The user typed into the field (or the field's completion filled it in): shown, not chosen.
    void textTyped(std::u16string text);
    // The field lost the focus or the user pressed Return: a text other than the chosen item's
    // gives way to it. True when the field changed.
    bool commitField();

private:
    void changed(ListChange change, int index = -1);
    std::u16string chosenShownText() const;

    std::vector<StoredText> items_;
    int chosen_ = -1;
    std::u16string field_;
    std::function<void(ListChange, int)> changeListener_;
    std::function<void()> choiceListener_;
};

}  // namespace tavolin
