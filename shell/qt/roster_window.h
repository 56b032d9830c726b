#pragma once
// The Qt front-end's roster window "成员名单": the widgets that show rosterWindowModel(), for the
// front-end and its tests. Valid from the window's first showing to destroyWindows; objectName
// carries each control's name.

#include <array>

#include "shell/roster_window_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QWidget;

namespace tavolin {

struct RosterWindowControls {
    QWidget* window = nullptr;
    QWidget* memberPane = nullptr;
    QWidget* batchPane = nullptr;
    QTableView* memberTable = nullptr;  // 成员表
    QLabel* statusLine = nullptr;       // 名单状态
    QLabel* listCaption = nullptr;
    QPlainTextEdit* listBox = nullptr;    // 名单文本
    QTableView* lineTable = nullptr;      // 预览表
    QLineEdit* nameField = nullptr;       // 改姓名
    QComboBox* classField = nullptr;      // 改班级
    QLabel* summaryLine = nullptr;        // 名单检查
    QProgressBar* progressBar = nullptr;  // 进度条
    QLabel* progressText = nullptr;       // 进度
    // One button per command, by RosterCommand.
    std::array<QPushButton*, rosterCommandCount> buttons{};
};

// nullptr members before the window is made.
RosterWindowControls& rosterWindow();
// The window gone, its listener cleared (from destroyWindows).
void destroyRosterWindow();

}  // namespace tavolin
