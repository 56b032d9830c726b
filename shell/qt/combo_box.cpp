#include "shell/qt/combo_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStringList>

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
        box_->finishField();
        const QScopedValueRollback finishing(box_->fieldFinishing_, true);
        QLineEdit::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        box_->finishField();
        const QScopedValueRollback finishing(box_->fieldFinishing_, true);
        QLineEdit::keyPressEvent(event);
    }

private:
    ComboBox* box_;
};

ComboBox::ComboBox(ListModel& model, QWidget* parent) : QComboBox(parent), model_(model) {
    setEditable(true);
    // Typed text never becomes an item; items keep the order they were added in.
    setInsertPolicy(QComboBox::NoInsert);
    // The field's inline completion comes with the field.
    setLineEdit(new ComboBoxField(this));
    connect(this, &QComboBox::activated, this, &ComboBox::userActivated);
    // The field's text as the user types it, the completion's part included.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!following_) model_.textTyped(text.toStdU16String());
    });
    model_.setChangeListener([this](ListChange change, int index) { follow(change, index); });
    fillList();
    showField();
}

ComboBox::~ComboBox() {
    model_.setChangeListener(nullptr);
}

void ComboBox::follow(ListChange change, int index) {
    const QScopedValueRollback following(following_, true);
    switch (change) {
        case ListChange::Cleared:
            clear();
            break;
        case ListChange::ItemAdded: {
            // A combo box chooses its first item by itself when it gets one; the program's lists
            // have no chosen item until the user chooses one, and what the user is typing stays.
            const QString field = currentText();
            addItem(QString::fromStdU16String(model_.shownText(index)));
            if (currentIndex() != model_.chosen()) {
                setCurrentIndex(model_.chosen());
                setEditText(field);
            }
            break;
        }
        case ListChange::Replaced:
            fillList();
            showField();
            break;
        case ListChange::FieldChanged:
            showField();
            break;
    }
}

void ComboBox::fillList() {
    const QScopedValueRollback following(following_, true);
    QStringList texts;
    texts.reserve(model_.count());
    for (int i = 0; i < model_.count(); ++i) {
        texts.append(QString::fromStdU16String(model_.shownText(i)));
    }
    // One insertion for the whole list: the box and its completer take thousands of items at
    // once instead of one at a time.
    clear();
    addItems(texts);
}

void ComboBox::showField() {
    const QScopedValueRollback following(following_, true);
    if (currentIndex() != model_.chosen()) {
        setCurrentIndex(model_.chosen());
    }
    const QString shown = QString::fromStdU16String(model_.fieldText());
    if (currentText() != shown) {
        setEditText(shown);
    }
}

void ComboBox::finishField() {
    model_.commitField();
    showField();
}

void ComboBox::userActivated(int index) {
    if (following_ || fieldFinishing_) {
        showField();
        return;
    }
    model_.choose(index);
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    // The arrow keys move from the chosen item, whatever the field holds.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->accept();
        model_.step(event->key() == Qt::Key_Up ? -1 : 1);
        showField();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace tavolin
