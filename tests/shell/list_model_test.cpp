// The lists' model, without a window: what every front-end's drop-down list shows and when it
// raises the user's choice.

#include "shell/list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolin {
namespace {

// A list of three items (the last with a byte that does not decode), with its choices and its
// changes counted.
struct WatchedList {
    WatchedList() {
        list.setChoiceListener([this] { choices.push_back(list.chosen()); });
        list.setChangeListener([this](ListChange change, int) { changes.push_back(change); });
        for (const Text& item : {Text("20170A"), Text("\xb6\xfe\xb0\xe0"), Text("B\x81")}) {
            list.add(item);  // 二班
        }
        changes.clear();
    }

    ListModel list;
    std::vector<int> choices;
    std::vector<ListChange> changes;
};

TEST(ListModel, AddingKeepsTheBytesAndChoosesNothing) {
    WatchedList watched;
    const ListModel& list = watched.list;
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.chosen(), -1);
    EXPECT_EQ(list.fieldText(), u"");
    EXPECT_EQ(list.itemText(2), "B\x81");
    EXPECT_EQ(list.shownText(1), u"二班");
    EXPECT_EQ(list.shownText(2), u"B\uFFFD");
    for (const int outside : {-1, 3, 1 << 30}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(list.itemText(outside), "");
        EXPECT_EQ(list.shownText(outside), u"");
    }
    EXPECT_TRUE(watched.choices.empty());

    // What the user is typing stays while items come in.
    watched.list.textTyped(u"计算");
    watched.list.add("C");
    EXPECT_EQ(list.fieldText(), u"计算");
    EXPECT_EQ(list.chosen(), -1);
    EXPECT_EQ(watched.changes, std::vector<ListChange>{ListChange::ItemAdded});
}

// Typed text never chooses, whether it is an item's, a prefix of one or nothing like one; ending
// the typing shows the chosen item's text again.
TEST(ListModel, TypedTextNeverChoosesAndGivesWayToTheChosenItem) {
    struct Row {
        const char* name;
        int chosenBefore;
        std::u16string typed;
    };
    const Row rows[] = {
        {"an item's whole text, none chosen", -1, u"二班"},
        {"an item's whole text, item 0 chosen", 0, u"二班"},
        {"a prefix of an item", 1, u"2017"},
        {"no item's text", 1, u"数学"},
        {"the chosen item's own text", 1, u"二班"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WatchedList watched;
        ListModel& list = watched.list;
        list.setChosen(row.chosenBefore);
        const std::u16string chosenText = list.shownText(row.chosenBefore);
        ASSERT_EQ(list.fieldText(), chosenText);

        list.textTyped(row.typed);
        EXPECT_EQ(list.fieldText(), row.typed);
        EXPECT_EQ(list.commitField(), row.typed != chosenText);
        EXPECT_EQ(list.fieldText(), chosenText);
        EXPECT_EQ(list.chosen(), row.chosenBefore);
        EXPECT_FALSE(list.commitField());
        EXPECT_TRUE(watched.choices.empty());
    }
}

TEST(ListModel, OnlyAChoiceFromTheListOrAnArrowKeyRaisesTheChoice) {
    WatchedList watched;
    ListModel& list = watched.list;
    list.choose(2);
    EXPECT_EQ(watched.choices, std::vector<int>{2});
    EXPECT_EQ(list.fieldText(), u"B\uFFFD");
    // Outside the list: nothing chosen, the field shows the choice again.
    list.textTyped(u"x");
    list.choose(3);
    list.choose(-1);
    EXPECT_EQ(watched.choices, std::vector<int>{2});
    EXPECT_EQ(list.fieldText(), u"B\uFFFD");

    // The program's choice and its removal of every item raise nothing.
    list.setChosen(0);
    EXPECT_EQ(list.chosen(), 0);
    EXPECT_EQ(list.fieldText(), u"20170A");
    list.setChosen(7);
    EXPECT_EQ(list.chosen(), -1);
    watched.changes.clear();
    list.removeAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.chosen(), -1);
    EXPECT_EQ(list.fieldText(), u"");
    EXPECT_EQ(watched.changes,
              (std::vector<ListChange>{ListChange::Cleared, ListChange::FieldChanged}));
    EXPECT_EQ(watched.choices, std::vector<int>{2});
}

// A whole list replaced at once comes to the control as one change, however long it is; the
// items keep their bytes, and nothing chosen or typed before is left over.
TEST(ListModel, AReplacedListIsOneChange) {
    WatchedList watched;
    ListModel& list = watched.list;
    list.setChosen(1);
    list.textTyped(u"计算");
    watched.changes.clear();
    TextList texts;
    for (int i = 0; i < 10000; ++i) texts.push_back("C" + std::to_string(i));
    texts[5000] = "B\x81";
    list.replaceAll(texts);
    EXPECT_EQ(watched.changes, std::vector<ListChange>{ListChange::Replaced});
    EXPECT_EQ(list.count(), 10000);
    EXPECT_EQ(list.itemText(9999), "C9999");
    EXPECT_EQ(list.itemText(5000), "B\x81");
    EXPECT_EQ(list.shownText(5000), u"B\uFFFD");
    EXPECT_EQ(list.chosen(), -1);
    EXPECT_EQ(list.fieldText(), u"");
    EXPECT_TRUE(watched.choices.empty());

    list.replaceAll({});
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.itemText(0), "");
}

// The arrow keys move from the chosen item, whatever the field holds, and stop at the ends.
TEST(ListModel, ArrowKeysStepFromTheChosenItem) {
    struct Row {
        const char* name;
        int chosenBefore;
        int direction;
        int chosenAfter;  // -2: no choice raised
    };
    const Row rows[] = {
        {"down with none chosen", -1, 1, 0}, {"up with none chosen", -1, -1, -2},
        {"down from the first", 0, 1, 1},    {"up from the second", 1, -1, 0},
        {"up from the first", 0, -1, -2},    {"down from the last", 2, 1, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WatchedList watched;
        ListModel& list = watched.list;
        list.setChosen(row.chosenBefore);
        list.textTyped(u"2017");
        list.step(row.direction);
        if (row.chosenAfter == -2) {
            EXPECT_TRUE(watched.choices.empty());
            EXPECT_EQ(list.chosen(), row.chosenBefore);
        } else {
            EXPECT_EQ(watched.choices, std::vector<int>{row.chosenAfter});
            EXPECT_EQ(list.fieldText(), list.shownText(row.chosenAfter));
        }
    }
}

}  // namespace
}  // namespace tavolin
