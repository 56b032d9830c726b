#include "shell/combo_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace tavolin {

// The edit field of a ComboBox. When it loses the focus, or on Return, a typed text gives way to
// the chosen item's before the toolkit looks at the field, so that a typed item name (or one the
// inline completion filled in) is never taken for a choice.
class ComboBoxField : public QLineEdit {
public:
    explicit ComboBoxField(ComboBox* box) : QLineEdit(box), box_(box) {}

protected:
    void focusOutEvent(QFocusEvent* event) override {
        // Opening the box's own list moves the focus into it; the user may still pick an item.
        if (event->reason() == Qt::PopupFocusReason) {
            QLineEdit::focusOutEvent(event);
            return;
        }
        box_->showChosenItem();
        const QScopedValueRollback finishing(box_->fieldFinishing_, true);
        QLineEdit::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        box_->showChosenItem();
        const QScopedValueRollback finishing(box_->fieldFinishing_, true);
        QLineEdit::keyPressEvent(event);
    }

private:
    ComboBox* box_;
};

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text never becomes an item; items keep the order they were added in.
    setInsertPolicy(QComboBox::NoInsert);
    // The field's inline completion comes with the field.
    setLineEdit(new ComboBoxField(this));
    connect(this, &QComboBox::activated, this, &ComboBox::userActivated);
    // Only the program removes items, and only all of them at once.
    const auto forgetChoice = [this] {
        chosen_ = -1;
        showChosenItem();
    };
    connect(model(), &QAbstractItemModel::modelReset, this, forgetChoice);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, forgetChoice);
}

void ComboBox::appendItem(const QString& shown, const QVariant& stored, int role) {
    // A combo box chooses its first item by itself when it gets one; the program's lists have no
    // chosen item until the user chooses one, and what the user is typing stays.
    const QString field = currentText();
    addItem(shown);
    setItemData(count() - 1, stored, role);
    if (currentIndex() != chosen_) {
        setCurrentIndex(chosen_);
        setEditText(field);
    }
}

void ComboBox::choose(int index) {
    chosen_ = index >= 0 && index < count() ? index : -1;
    showChosenItem();
}

QString ComboBox::chosenText() const {
    return chosen_ >= 0 ? itemText(chosen_) : QString();
}

void ComboBox::userActivated(int index) {
    if (fieldFinishing_ || index < 0 || index >= count()) {
        showChosenItem();
        return;
    }
    chosen_ = index;
    emit itemChosen(index);
}

void ComboBox::showChosenItem() {
    if (currentIndex() != chosen_) {
        setCurrentIndex(chosen_);
    }
    const QString shown = chosenText();
    if (currentText() != shown) {
        setEditText(shown);
    }
}

}  // namespace tavolin
