#pragma once
// The Qt front-end's windows: the widgets of both windows by role (the push buttons through
// pushButton), for the front-end itself and for its tests. Valid between createWindows and
// destroyWindowsForTest; objectName carries each control's name in the windows (组合框1, 按钮4,
// ...).

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <string_view>

#include "shell/control_roles.h"
#include "shell/layout.h"
#include "web/text.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tavolin {

class ComboBox;
class ScheduleGrid;

struct MainWindowControls {
    QWidget* window = nullptr;
    QLabel* termListCaption = nullptr;     // 透明标签1
    ComboBox* termList = nullptr;          // 组合框1
    QLabel* classListCaption = nullptr;    // 透明标签2
    ComboBox* classList = nullptr;         // 组合框2
    ScheduleGrid* scheduleGrid = nullptr;  // 高级表格1
    QLabel* creditLabel = nullptr;         // 透明标签3
};

struct AddMemberDialogControls {
    QWidget* dialog = nullptr;
    QLabel* nameCaption = nullptr;        // 透明标签1
    QLineEdit* memberNameBox = nullptr;   // 编辑框1
    QLabel* classListCaption = nullptr;   // 透明标签2
    ComboBox* dialogClassList = nullptr;  // 组合框1
};

MainWindowControls& mainWindow();
AddMemberDialogControls& addMemberDialog();
// The push button of the main window or the dialog with the role; nullptr without windows.
QPushButton* pushButton(layout::Control role);
// The combo box that shows the list; nullptr without windows.
ComboBox* listControl(ListRole list);

// Texts at the windows' edge.
QString textToQString(const Text& text);
Text qStringToText(const QString& text);
inline QString utf8ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The layout in Qt's terms.
inline QRect toQRect(const layout::Rect& rect) {
    return QRect(rect.left, rect.top, rect.width, rect.height);
}
inline QSize toQSize(const layout::Size& size) {
    return QSize(size.width, size.height);
}
inline QColor toQColor(const layout::Colour& colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace tavolin
