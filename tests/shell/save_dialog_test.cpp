// The Qt front-end's save dialog as the toolkit holds it: its own (non-native) dialog, in save
// mode, with the workbook filter.

#include <gtest/gtest.h>

#include "qt/qt_driver.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using SaveDialogQt = testing::WindowsTest;

TEST_F(SaveDialogQt, IsTheToolkitsOwnSaveDialogForWorkbooks) {
    const testing::SaveDialogSeen seen = testing::saveViaDialog({{testing::SaveStep::Cancel}});
    ASSERT_TRUE(seen.opened);
    const testing::QtSaveDialogFacts& facts = testing::lastSaveDialogFacts();
    EXPECT_EQ(facts.nameFilters, QStringList{u"表格文件（*.xls）(*.xls)"_qs});
    EXPECT_TRUE(facts.saveMode);
    EXPECT_TRUE(facts.nonNative);
    EXPECT_TRUE(testing::messages().empty());
}

}  // namespace
}  // namespace tavolin
