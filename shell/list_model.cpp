/*
 * Keeps a list's items, each stored text beside its shown form, the chosen index (-1 for none) and
 * the text of its edit field, and reports each change through the change listener so a front-end
 * can mirror it. choose() is the user's pick and also runs the choice listener, while setChosen()
 * sets the choice without it. Typed text is held without notice until commitField().
 */
#include "shell/list_model.h"

namespace tavolin {

void ListModel::setChangeListener(std::function<void(ListChange, int)> listener) {
    changeListener_ = std::move(listener);
}

void ListModel::setChoiceListener(std::function<void()> listener) {
    choiceListener_ = std::move(listener);
}

void ListModel::changed(ListChange change, int index) {
    if (changeListener_) changeListener_(change, index);
}

std::u16string ListModel::chosenShownText() const {
    return shownText(chosen_);
}

void ListModel::removeAll() {
    items_.clear();
    chosen_ = -1;
    field_.clear();
    // Cleared comes before FieldChanged, so the front-end empties the list before its field.
    changed(ListChange::Cleared);
    changed(ListChange::FieldChanged);
}

void ListModel::add(const Text& text) {
    items_.push_back(StoredText::of(text));
    changed(ListChange::ItemAdded, count() - 1);
}

void ListModel::replaceAll(const TextList& texts) {
    std::vector<StoredText> items;
    items.reserve(texts.size());
    for (const Text& text : texts) items.push_back(StoredText::of(text));
    items_ = std::move(items);
    chosen_ = -1;
    field_.clear();
    changed(ListChange::Replaced);
}

Text ListModel::itemText(int index) const {
    return index >= 0 && index < count() ? items_[index].stored : Text();
}

std::u16string ListModel::shownText(int index) const {
    return index >= 0 && index < count() ? items_[index].shown : std::u16string();
}

void ListModel::setChosen(int index) {
    // An index out of range clears the choice rather than keeping the old one.
    chosen_ = index >= 0 && index < count() ? index : -1;
    field_ = chosenShownText();
    changed(ListChange::FieldChanged);
}

void ListModel::choose(int index) {
    // An invalid pick keeps the choice and puts its text back in the field, without running the
    // choice listener.
    if (index < 0 || index >= count()) {
        field_ = chosenShownText();
        changed(ListChange::FieldChanged);
        return;
    }
    chosen_ = index;
    field_ = chosenShownText();
    changed(ListChange::FieldChanged);
    // Copied: the handler may bind another one.
    const std::function<void()> listener = choiceListener_;
    if (listener) listener();
}

void ListModel::step(int direction) {
    // Any direction not below zero moves to the next item: from no choice (-1) that is item 0,
    // while a negative direction gives -2, which is rejected.
    const int target = chosen_ + (direction < 0 ? -1 : 1);
    if (target < 0 || target >= count() || target == chosen_) return;
    choose(target);
}

void ListModel::textTyped(std::u16string text) {
    field_ = std::move(text);
}

bool ListModel::commitField() {
    const std::u16string shown = chosenShownText();
    // Puts the chosen item's text back over what was typed; true only when the field had differed,
    // and only then do listeners see FieldChanged.
    if (field_ == shown) return false;
    field_ = shown;
    changed(ListChange::FieldChanged);
    return true;
}

}  // namespace tavolin
