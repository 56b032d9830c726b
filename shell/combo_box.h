#pragma once
// The program's drop-down lists: a combo box with an edit field whose chosen item is what the
// user picked from the list, never what was typed into the field.

#include <QComboBox>

namespace tavolin {

class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);

    // -1 when none is chosen.
    int chosenIndex() const { return chosen_; }
    // Chooses an item for the program (-1: none) and shows it; raises no event.
    void choose(int index);
    // Adds an item at the end, with its stored value under `role`; the choice and the field stay.
    void appendItem(const QString& shown, const QVariant& stored, int role);
    // What the field shows when the user is not typing: the chosen item's text, or nothing.
    QString chosenText() const;

signals:
    // The user has chosen an item from the list: a click in the open list, an arrow key or the
    // mouse wheel. Typing into the field never raises it.
    void itemChosen(int index);

private:
    friend class ComboBoxField;

    void userActivated(int index);
    void showChosenItem();

    int chosen_ = -1;
    // Set while the field finishes an edit (focus out, Return): the toolkit then activates an item
    // whose text equals the field's, which is a typed text and no choice.
    bool fieldFinishing_ = false;
};

}  // namespace tavolin
