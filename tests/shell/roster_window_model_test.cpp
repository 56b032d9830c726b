// The roster window's model without a window: only what the user may do reaches the program, and
// the texts the program set come back byte for byte while the user has not changed them.

#include "shell/roster_window_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolin {
namespace {

struct Recorder {
    std::vector<RosterCommand> commands;
    std::vector<RosterInput> inputs;
    std::vector<RosterWindowChange> changes;

    void attach(RosterWindowModel& model) {
        model.setCommandHandler([this](RosterCommand command) { commands.push_back(command); });
        model.setInputHandler([this](RosterInput input) { inputs.push_back(input); });
        model.setChangeListener(
            [this](RosterWindowChange change, int) { changes.push_back(change); });
    }
};

TEST(RosterWindowModel, OnlyEnabledCommandsAndRealChoicesReachTheProgram) {
    RosterWindowModel model;
    Recorder recorder;
    recorder.attach(model);
    model.command(RosterCommand::StartBatch);
    EXPECT_TRUE(recorder.commands.empty());
    std::array<bool, rosterCommandCount> enabled{};
    enabled[static_cast<int>(RosterCommand::StartBatch)] = true;
    model.setCommands(enabled, RosterWindowModel::standardCaptions());
    model.command(RosterCommand::StartBatch);
    EXPECT_EQ(recorder.commands, std::vector<RosterCommand>{RosterCommand::StartBatch});

    model.setMembers(std::vector<RosterMemberRow>(3));
    recorder.inputs.clear();
    // The user's selection: rows outside the table left out, in order, reported once.
    model.selectMembers({2, 7, 0, 2, -1});
    EXPECT_EQ(model.selectedMembers(), (std::vector<int>{0, 2}));
    model.selectMembers({0, 2});
    EXPECT_EQ(recorder.inputs, std::vector<RosterInput>{RosterInput::MembersSelected});
    // The program's selection is shown, not reported.
    model.setSelectedMembers({1});
    EXPECT_EQ(recorder.inputs.size(), 1u);
    EXPECT_EQ(recorder.changes.back(), RosterWindowChange::Selection);
    // New rows, no selection.
    model.setMembers(std::vector<RosterMemberRow>(2));
    EXPECT_TRUE(model.selectedMembers().empty());

    model.setLines(std::vector<RosterPreviewLine>(2));
    model.chooseLine(5);
    EXPECT_EQ(model.chosenLine(), -1);
    model.chooseLine(1);
    EXPECT_EQ(model.chosenLine(), 1);
    EXPECT_EQ(recorder.inputs.back(), RosterInput::LineChosen);
}

TEST(RosterWindowModel, TextsComeBackAsSetUntilTheUserTypes) {
    RosterWindowModel model;
    Recorder recorder;
    recorder.attach(model);
    // A lead byte without its second byte shows as U+FFFD and still comes back whole.
    const Text odd = "\xD5\xC5\x81";
    model.setListText(odd);
    model.setCorrection(odd, utf8ToText("计算机"), {utf8ToText("计算机1701班")});
    EXPECT_EQ(model.listText(), odd);
    EXPECT_EQ(model.correctionName(), odd);
    EXPECT_EQ(model.classSuggestions(), std::vector<std::u16string>{u"计算机1701班"});
    EXPECT_TRUE(recorder.inputs.empty());
    // The control repeating what it shows is no typing.
    model.listTyped(model.listShown());
    model.correctionNameTyped(model.correctionNameShown());
    EXPECT_TRUE(recorder.inputs.empty());
    EXPECT_EQ(model.correctionName(), odd);

    model.listTyped(u"张三\t计算机1701班");
    model.correctionClassTyped(u"计算机1702班");
    EXPECT_EQ(model.listText(), utf8ToText("张三\t计算机1701班"));
    EXPECT_EQ(model.correctionClass(), utf8ToText("计算机1702班"));
    EXPECT_EQ(recorder.inputs,
              (std::vector<RosterInput>{RosterInput::ListTyped, RosterInput::CorrectionTyped}));
}

}  // namespace
}  // namespace tavolin
