// The whole road a user takes, through the real windows against the sample site on loopback: the
// terms loaded, a term chosen, three members filled in, the table saved through the save dialog,
// and the workbook read back by a spreadsheet reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "site/markers.h"
#include "test_support.h"
#include "web/http.h"
#include "web/unicode.h"
#include "windows_test.h"
#include "xls_check.h"

namespace tavolin {
namespace {

using testing::Button;

class WholeRoad : public testing::WindowsTest {
protected:
    void SetUp() override {
        ASSERT_NE(site_.port(), 0);
        setTestRoute(siteHost(), sitePort(), site_.port());
        WindowsTest::SetUp();
        startFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }

    void TearDown() override {
        WindowsTest::TearDown();
        clearTestRoute();
        std::filesystem::current_path(startFolder_);
    }

    SampleSite site_;
    testing::TempFolder folder_;
    std::filesystem::path startFolder_;
};

TEST_F(WholeRoad, ThreeMembersFilledInSavedAndReadBack) {
    testing::click(Button::LoadTermsClicked);
    ASSERT_GE(itemCount(ListRole::TermList), 3);
    testing::chooseItem(ListRole::TermList, 2);
    const SampleTerm* term = findSampleTerm(termCodes.at(2));
    ASSERT_NE(term, nullptr);
    ASSERT_EQ(itemCount(ListRole::DialogClassList), static_cast<int>(term->classes.size()));

    testing::click(Button::AddMemberClicked);
    const struct {
        const char* name;
        int classIndex;
    } members[] = {{"张三", 0}, {"李四", 3}, {"王五", 5}};
    for (const auto& member : members) {
        testing::typeName(member.name);
        testing::chooseItem(ListRole::DialogClassList, member.classIndex);
        testing::click(Button::FillInClicked);
    }
    // Every free slot of each member's class names the member, in the order filled in.
    int namedSlots = 0;
    for (int day = 0; day < 7; ++day) {
        for (int block = 0; block < 5; ++block) {
            std::string expected;
            for (const auto& member : members) {
                if (!term->classes.at(member.classIndex).isFree(day, block)) continue;
                // Appended: GCC 12 reports a false -Wrestrict for literal + string here.
                if (!expected.empty()) expected += '-';
                expected += member.name;
                ++namedSlots;
            }
            EXPECT_EQ(textToUtf8(testing::cell(day + 1, block + 1)), expected)
                << "day " << day << ", block " << block;
        }
    }
    EXPECT_GT(namedSlots, 0);

    const testing::SaveDialogSeen seen =
        testing::saveViaDialog({{testing::SaveStep::Type, "空闲表"}});
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.boxes.empty());
    std::vector<std::string> shown;
    for (const testing::ShownMessage& message : testing::messages()) shown.push_back(message.text);
    EXPECT_EQ(shown, std::vector<std::string>{"保存完毕"});

    // The workbook holds the grid as the windows show it.
    testing::XlsExpectations expected;
    expected.noWarnings().size(8, 6);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            expected.text(row, column, unicode::utf8ToUtf16(textToUtf8(getCellText(row, column))));
        }
    }
    testing::expectXls(folder_.path() / testing::utf8Path("空闲表.xls"), expected);
}

}  // namespace
}  // namespace tavolin
