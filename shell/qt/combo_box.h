#pragma once
// The Qt front-end's drop-down lists: an editable combo box that shows a ListModel. The model keeps
// the chosen item; the box only shows it and tells the model what the user did: a choice from the
// list, an arrow key, a typed text, the end of typing (focus lost, Return).

#include <QComboBox>

#include "shell/list_model.h"

namespace tavolin {

class ComboBox : public QComboBox {
    Q_OBJECT

public:
    ComboBox(ListModel& model, QWidget* parent = nullptr);
    ~ComboBox() override;

    ListModel& model() const { return model_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class ComboBoxField;

    void follow(ListChange change, int index);
    // The box's items made the model's, all at once.
    void fillList();
    void userActivated(int index);
    void showField();
    void finishField();

    ListModel& model_;
    // Set while the box follows the model: what the box then does on its own is no user's doing.
    bool following_ = false;
    // Set while the field finishes an edit (focus out, Return): the toolkit then activates an item
    // whose text equals the field's, which is a typed text and no choice.
    bool fieldFinishing_ = false;
};

}  // namespace tavolin
