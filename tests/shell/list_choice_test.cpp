// The lists' chosen-item event as the executables bind it: a text typed into a list's field runs
// no handler, so a table filled in is not overwritten by a class typed to look for it. Real
// windows, driven as a user drives them (tests/support/driver.h), against the sample site on
// loopback.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using testing::FieldEnd;

std::vector<Text> allCells() {
    std::vector<Text> cells;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            cells.push_back(testing::cell(row, column));
        }
    }
    return cells;
}

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& utf8, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end < utf8.size(); ++i) {
        do ++end;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80);
    }
    return utf8.substr(0, end);
}

using ListChoice = testing::SampleSiteWindowsTest;

TEST_F(ListChoice, TypedTextRunsNoHandlerAndAChoiceDoes) {
    testing::click(testing::Button::LoadTermsClicked);
    ASSERT_GE(testing::items(ListRole::TermList).size(), 3u);
    // The first term, chosen by the user.
    testing::pressArrowKey(ListRole::TermList, testing::ArrowKey::Down);
    ASSERT_EQ(testing::chosen(ListRole::TermList), 0);
    ASSERT_GE(testing::items(ListRole::ClassList).size(), 2u);

    // The table the user has filled in.
    for (int row = 1; row <= 7; ++row) {
        for (int column = 1; column <= 5; ++column) {
            setCellText(row, column, "Li-Wang");
        }
    }
    const std::vector<Text> table = allCells();
    site().clearReceivedTargets();

    const std::string firstClass = textToUtf8(itemText(ListRole::ClassList, 0));
    const std::string secondTerm = textToUtf8(itemText(ListRole::TermList, 1));
    const struct {
        const char* name;
        ListRole list;
        std::string typed;
        FieldEnd end;
    } typings[] = {
        {"class list, a class's whole name, Return", ListRole::ClassList, firstClass,
         FieldEnd::Return},
        {"class list, a class's whole name, focus out", ListRole::ClassList, firstClass,
         FieldEnd::ClickElsewhere},
        {"class list, a prefix the completion fills in, Return", ListRole::ClassList,
         firstCharacters(firstClass, 2), FieldEnd::Return},
        {"class list, a prefix the completion fills in, focus out", ListRole::ClassList,
         firstCharacters(firstClass, 2), FieldEnd::ClickElsewhere},
        {"term list, another term's whole name, Return", ListRole::TermList, secondTerm,
         FieldEnd::Return},
        {"term list, another term's whole name, focus out", ListRole::TermList, secondTerm,
         FieldEnd::ClickElsewhere},
    };
    for (const auto& typing : typings) {
        SCOPED_TRACE(typing.name);
        const int chosenBefore = testing::chosen(typing.list);
        const std::string shownBefore = testing::fieldText(typing.list);
        testing::typeInto(typing.list, typing.typed);
        testing::finishTyping(typing.list, typing.end);
        EXPECT_EQ(site().receivedTargets(), std::vector<std::string>{});
        EXPECT_EQ(allCells(), table);
        EXPECT_EQ(testing::chosen(typing.list), chosenBefore);
        EXPECT_EQ(testing::fieldText(typing.list), shownBefore);
        EXPECT_TRUE(testing::messages().empty());
    }

    // A class chosen from the list shows its timetable, as the user asked (and agreed to when
    // asked whether to overwrite the filled-in table).
    testing::answerQuestions(true);
    testing::pressArrowKey(ListRole::ClassList, testing::ArrowKey::Down);
    EXPECT_EQ(testing::chosen(ListRole::ClassList), 0);
    EXPECT_EQ(testing::questions().size(), 1u);
    EXPECT_EQ(site().receivedTargets().size(), 1u);
    EXPECT_NE(allCells(), table);
}

}  // namespace
}  // namespace tavolin
