// What both front-ends take from the neutral shell instead of deciding it themselves: which part
// of the roster window a change shows anew, how a preview line and a grid cell look, and what a
// path confirmed in the save dialog means.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/grid_model.h"
#include "shell/roster_window_model.h"
#include "shell/window_decisions.h"

namespace tavolin {
namespace {

// The parts a front-end was told to show, in order.
class RecordingView : public RosterWindowView {
public:
    // Records each part's name in the order the model called the view.
    std::vector<std::string> shown;

    void showMembers() override { shown.push_back("members"); }
    void showMember(int row) override { shown.push_back("member " + std::to_string(row)); }
    void showLines() override { shown.push_back("lines"); }
    void showLine(int row) override { shown.push_back("line " + std::to_string(row)); }
    void showSelection() override { shown.push_back("selection"); }
    void showCommands() override { shown.push_back("commands"); }
    void showTexts() override { shown.push_back("texts"); }
    void showPane() override { shown.push_back("pane"); }
    void showListText() override { shown.push_back("list"); }
    void showCorrection() override { shown.push_back("correction"); }
};

// The model shows every part, in a fixed order, when a view is attached; after that, each setter
// shows only its own part.
TEST(RosterWindowView, IsShownWholeFirstThenEachChangeInItsPart) {
    RosterWindowModel model;
    model.setMembers(std::vector<RosterMemberRow>(3));
    model.setLines(std::vector<RosterPreviewLine>(3));
    model.setSelectedMembers({1});
    RecordingView view;
    // The data is set before the view is attached, so only the replay on attaching is recorded
    // here.
    model.setView(&view);
    // The tables before the selection: making a table anew clears it.
    EXPECT_EQ(view.shown, (std::vector<std::string>{"members", "lines", "selection", "commands",
                                                    "texts", "pane", "list", "correction"}));

    // Pairs a labelled change with the parts it is expected to show.
    struct Change {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> shown;
    };
    const Change changes[] = {
        {"the members", [&] { model.setMembers(std::vector<RosterMemberRow>(2)); }, {"members"}},
        {"one member", [&] { model.setMember(1, RosterMemberRow{}); }, {"member 1"}},
        {"the lines", [&] { model.setLines(std::vector<RosterPreviewLine>(2)); }, {"lines"}},
        {"one line", [&] { model.setLine(1, RosterPreviewLine{}); }, {"line 1"}},
        {"the chosen line", [&] { model.setChosenLine(0); }, {"selection"}},
        {"the commands",
         [&] {
             model.setCommands(std::array<bool, rosterCommandCount>{},
                               RosterWindowModel::standardCaptions());
         },
         {"commands"}},
        {"the texts", [&] { model.setTexts("状态", "", RosterProgress{}); }, {"texts"}},
        {"the pane", [&] { model.setPane(RosterPane::Batch); }, {"pane"}},
        {"the list", [&] { model.setListText("张三 1班"); }, {"list"}},
        {"the correction", [&] { model.setCorrection("张三", "1班", {}); }, {"correction"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Clearing before each change means only that change's calls are compared.
        view.shown.clear();
        change.make();
        EXPECT_EQ(view.shown, change.shown);
    }

    // A window gone hears nothing more.
    model.setView(nullptr);
    view.shown.clear();
    model.setPane(RosterPane::Members);
    EXPECT_TRUE(view.shown.empty());
}

// The table covers all four combinations; when both flags are set, the line looks dropped and not
// marked.
TEST(RosterPreviewLine, ADroppedLineLooksDroppedOnly) {
    struct Row {
        bool marked, dropped, looksMarked, looksDropped;
    };
    for (const Row& row : {Row{false, false, false, false}, Row{true, false, true, false},
                           Row{false, true, false, true}, Row{true, true, false, true}}) {
        RosterPreviewLine line;
        line.marked = row.marked;
        line.dropped = row.dropped;
        SCOPED_TRACE(std::to_string(row.marked) + std::to_string(row.dropped));
        EXPECT_EQ(line.looksMarked(), row.looksMarked);
        EXPECT_EQ(line.looksDropped(), row.looksDropped);
    }
}

// With both counts at zero the bar maximum is 1 rather than 0; with 3 of 50 it is 50.
TEST(RosterProgress, ABarWithNothingToDoShowsEmpty) {
    EXPECT_EQ((RosterProgress{true, false, 0, 0, ""}).barMaximum(), 1);
    EXPECT_EQ((RosterProgress{true, true, 3, 50, ""}).barMaximum(), 50);
}

// Row 0 and column 0 are headers. The current cell looks current only when the third argument is
// true and no editor covers it.
TEST(GridModel, OnlyTheFocusedGridShowsItsCurrentCellAndNotUnderTheEditor) {
    GridModel grid;
    grid.setViewport({2, 2, 364, 404}, 16);
    grid.setCurrent({2, 3});
    EXPECT_EQ(grid.cellLook(0, 3, true), GridCellLook::Header);
    EXPECT_EQ(grid.cellLook(2, 0, true), GridCellLook::Header);
    EXPECT_EQ(grid.cellLook(2, 3, true), GridCellLook::Current);
    EXPECT_EQ(grid.cellLook(2, 3, false), GridCellLook::Body);
    EXPECT_EQ(grid.cellLook(3, 3, true), GridCellLook::Body);
    ASSERT_TRUE(grid.startEditing());
    EXPECT_EQ(grid.cellLook(2, 3, true), GridCellLook::Body);
}

// Each row gives what the check returns, the answer to the replace question, the path the dialog
// closes with (or none), and what was said, in order.
TEST(SaveChoice, TheCheckDecidesWhetherTheDialogClosesAndWithWhichPath) {
    struct Row {
        const char* name;
        SaveChoiceCheck check;
        bool replaceAnswer;
        std::optional<std::filesystem::path> closesWith;
        std::vector<std::string> said;
    };
    const std::filesystem::path chosen = "/tmp/表";
    // Only the second and third fields of the check are said; in the refused row the warning stops
    // the dialog before the question is asked.
    const Row rows[] = {
        {"nothing to say: the chosen path", {}, true, chosen, {}},
        {"a suffix added", {"/tmp/表.xls", "", ""}, true, "/tmp/表.xls", {}},
        {"refused: the dialog stays, nothing asked",
         {"/tmp/表.xls", "不能保存", "替换吗"},
         true,
         std::nullopt,
         {"warn 不能保存"}},
        {"replace agreed", {"/tmp/表.xls", "", "替换吗"}, true, "/tmp/表.xls", {"ask 替换吗"}},
        {"replace declined", {"/tmp/表.xls", "", "替换吗"}, false, std::nullopt, {"ask 替换吗"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SaveDialogRequest request;
        std::vector<std::filesystem::path> checked;
        // Records every path passed to the check; each row expects exactly one call, with the
        // chosen path.
        request.checkChoice = [&](const std::filesystem::path& path) {
            checked.push_back(path);
            return row.check;
        };
        std::vector<std::string> said;
        // The third argument receives warnings and the fourth asks the question and returns the
        // answer.
        const std::optional<std::filesystem::path> closesWith = confirmSaveChoice(
            request, chosen,
            [&](std::string_view text) { said.push_back("warn " + std::string(text)); },
            [&](std::string_view question) {
                said.push_back("ask " + std::string(question));
                return row.replaceAnswer;
            });
        EXPECT_EQ(checked, std::vector<std::filesystem::path>{chosen});
        EXPECT_EQ(closesWith, row.closesWith);
        EXPECT_EQ(said, row.said);
    }
    // Without a check the path is taken as it is.
    EXPECT_EQ(confirmSaveChoice(
                  {}, chosen, [](std::string_view) {}, [](std::string_view) { return false; }),
              chosen);
}

}  // namespace
}  // namespace tavolin
