// The lists' chosen-item event as the executables bind it: a text typed into a list's field runs
// no handler, so a table filled in is not overwritten by a class typed to look for it. Real
// windows (offscreen platform) against the sample site on loopback.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/bind_handlers.h"
#include "sample-site/sample_site.h"
#include "shell/combo_box.h"
#include "shell/schedule_grid.h"
#include "shell/shell.h"
#include "site/markers.h"
#include "web/http.h"

namespace tavolin {
namespace {

// ASCII through the keyboard, everything else as an input method commits it.
void typeInto(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

std::vector<Text> allCells() {
    std::vector<Text> cells;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            cells.push_back(getCellText(row, column));
        }
    }
    return cells;
}

class ListChoice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { site = std::make_unique<SampleSite>(); }
    static void TearDownTestSuite() { site.reset(); }

    void SetUp() override {
        ASSERT_NE(site->port(), 0);
        setTestRoute(siteHost(), sitePort(), site->port());
        termCodes.clear();
        createWindows();
        bindHandlers();
        showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow().window));
        setMessageHook([this](const QString& text, const QString&, MessageIcon) {
            messages.push_back(text.toStdString());
        });
    }

    void TearDown() override {
        setMessageHook(nullptr);
        destroyWindowsForTest();
        clearTestRoute();
        termCodes.clear();
    }

    static inline std::unique_ptr<SampleSite> site;
    std::vector<std::string> messages;
};

TEST_F(ListChoice, TypedTextRunsNoHandlerAndAChoiceDoes) {
    ComboBox* terms = mainWindow().termList;
    ComboBox* classes = mainWindow().classList;
    QTest::mouseClick(mainWindow().loadTermsButton, Qt::LeftButton);
    ASSERT_GE(terms->count(), 3);
    terms->setFocus();
    QTest::keyClick(terms->lineEdit(), Qt::Key_Down);  // the first term, chosen by the user
    ASSERT_EQ(chosenIndex(terms), 0);
    ASSERT_GE(classes->count(), 2);

    // The table the user has filled in.
    for (int row = 1; row <= 7; ++row) {
        for (int column = 1; column <= 5; ++column) {
            setCellText(row, column, "Li-Wang");
        }
    }
    const std::vector<Text> table = allCells();
    site->clearReceivedTargets();

    const QString firstClass = classes->itemText(0);
    const QString secondTerm = terms->itemText(1);
    const struct {
        const char* name;
        ComboBox* box;
        QString typed;
        bool byReturn;
    } typings[] = {
        {"class list, a class's whole name, Return", classes, firstClass, true},
        {"class list, a class's whole name, focus out", classes, firstClass, false},
        {"class list, a prefix the completion fills in, Return", classes, firstClass.left(2), true},
        {"class list, a prefix the completion fills in, focus out", classes, firstClass.left(2),
         false},
        {"term list, another term's whole name, Return", terms, secondTerm, true},
        {"term list, another term's whole name, focus out", terms, secondTerm, false},
    };
    for (const auto& typing : typings) {
        SCOPED_TRACE(typing.name);
        const int chosenBefore = chosenIndex(typing.box);
        const QString shownBefore = typing.box->currentText();
        QTest::mouseClick(typing.box->lineEdit(), Qt::LeftButton);
        typing.box->lineEdit()->selectAll();
        typeInto(typing.box->lineEdit(), typing.typed);
        if (typing.byReturn) {
            QTest::keyClick(typing.box->lineEdit(), Qt::Key_Return);
        } else {
            QTest::mouseClick(mainWindow().scheduleGrid, Qt::LeftButton, {}, QPoint(100, 100));
        }
        EXPECT_EQ(site->receivedTargets(), std::vector<std::string>{});
        EXPECT_EQ(allCells(), table);
        EXPECT_EQ(chosenIndex(typing.box), chosenBefore);
        EXPECT_EQ(typing.box->currentText().toStdString(), shownBefore.toStdString());
        EXPECT_EQ(messages, std::vector<std::string>{});
    }

    // A class chosen from the list shows its timetable, as the user asked.
    classes->setFocus();
    QTest::keyClick(classes->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(chosenIndex(classes), 0);
    EXPECT_EQ(site->receivedTargets().size(), 1u);
    EXPECT_NE(allCells(), table);
}

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
