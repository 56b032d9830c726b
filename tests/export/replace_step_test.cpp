// The last step of a Windows save against a folder that answers as each case chooses: the codes
// that leave a replace half done (the old file gone, the new workbook under the temporary name
// only), holds by other programs that outlast the retries, and an old file that goes away
// meanwhile. No test machine brings these about on demand (Wine never answers 1176 or 1177), so
// the calls are played by a stand-in that keeps track of the files as the system documents each
// answer.

#include "export/replace_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "export/save_policy.h"
#include "test_support.h"

namespace tavolin {
namespace {

using namespace replace_code;
using std::chrono::milliseconds;

// What the target's name holds.
enum class Holds { Nothing, OldWorkbook, NewWorkbook };

class ScriptedFolder final : public ReplaceCalls {
public:
    // Each call answers the next of its answers; the last one repeats.
    ScriptedFolder(bool oldFile, std::vector<std::uint32_t> replaceAnswers,
                   std::vector<std::uint32_t> moveAnswers)
        : oldFile_(oldFile),
          target_(oldFile ? Holds::OldWorkbook : Holds::Nothing),
          replaceAnswers_(std::move(replaceAnswers)),
          moveAnswers_(std::move(moveAnswers)) {}

    std::uint32_t replace() override {
        if (runAway()) return 0;
        // Nothing to replace, or nothing to replace it with: the system says it found no file.
        const std::uint32_t answer = target_ == Holds::Nothing || !temporary_
                                         ? fileNotFound
                                         : next(replaceAnswers_, replaces_);
        switch (answer) {
            case 0:
                target_ = Holds::NewWorkbook;
                temporary_ = false;
                break;
            // The old file is deleted, the new one still has the temporary name.
            case unableToMoveReplacement:
            // The old file is renamed to a name of the system's, the new one keeps its own.
            case unableToMoveReplacement2:
            // Another program removed the old file.
            case fileNotFound:
                target_ = Holds::Nothing;
                break;
            default:
                break;  // both files keep their names
        }
        return answer;
    }

    std::uint32_t move() override {
        if (runAway()) return 0;
        const std::uint32_t answer = !temporary_ ? fileNotFound : next(moveAnswers_, moves_);
        if (answer == 0) {
            target_ = Holds::NewWorkbook;
            temporary_ = false;
        }
        return answer;
    }

    bool targetNameFree() override { return target_ == Holds::Nothing; }

    void removeTemporary() override {
        if (temporary_ && oldFile_ && target_ != Holds::OldWorkbook) deletedOnlyCopy_ = true;
        temporary_ = false;
    }

    void pause(milliseconds duration) override {
        ++pauses_;
        paused_ += duration;
    }

    int puts() const { return puts_; }
    int pauses() const { return pauses_; }
    milliseconds paused() const { return paused_; }
    Holds target() const { return target_; }
    bool temporaryThere() const { return temporary_; }
    bool deletedOnlyCopy() const { return deletedOnlyCopy_; }

private:
    // A step that would not end is ended here, as if the call had worked; the case then fails
    // on its counts.
    bool runAway() {
        if (++puts_ <= 100) return false;
        target_ = Holds::NewWorkbook;
        temporary_ = false;
        return true;
    }

    static std::uint32_t next(const std::vector<std::uint32_t>& answers, std::size_t& index) {
        if (answers.empty()) return 0;
        return answers[std::min(index++, answers.size() - 1)];
    }

    const bool oldFile_;
    Holds target_;
    bool temporary_ = true;
    bool deletedOnlyCopy_ = false;
    const std::vector<std::uint32_t> replaceAnswers_;
    const std::vector<std::uint32_t> moveAnswers_;
    std::size_t replaces_ = 0;
    std::size_t moves_ = 0;
    int puts_ = 0;
    int pauses_ = 0;
    milliseconds paused_{0};
};

const char* nameOf(ReplaceEnd end) {
    switch (end) {
        case ReplaceEnd::Replaced:
            return "replaced";
        case ReplaceEnd::Abandoned:
            return "abandoned";
        case ReplaceEnd::TemporaryKept:
            return "temporary kept";
    }
    return "?";
}

constexpr std::uint32_t invalidParameter = 87;  // ERROR_INVALID_PARAMETER

TEST(ReplaceStep, NeverDeletesTheOnlyCopyAndEndsWithinHalfASecond) {
    struct Case {
        const char* name;
        bool oldFile;
        std::vector<std::uint32_t> replaceAnswers;
        std::vector<std::uint32_t> moveAnswers;
        ReplaceEnd end;
        std::uint32_t code;  // of the last call that failed
        int puts;            // calls of replace and move
    };
    const std::uint32_t held = sharingViolation;
    const std::uint32_t locked = lockViolation;
    const std::uint32_t denied = accessDenied;
    const std::uint32_t invalid = invalidParameter;
    const std::uint32_t gone = fileNotFound;
    const std::uint32_t oldGone = unableToMoveReplacement;
    const std::uint32_t oldRenamed = unableToMoveReplacement2;
    // Four attempts held by another program, and the case's code on the fifth.
    const auto heldUntilLast = [held](std::uint32_t last) {
        return std::vector<std::uint32_t>{held, held, held, held, last};
    };
    const ReplaceEnd replaced = ReplaceEnd::Replaced;
    const ReplaceEnd abandoned = ReplaceEnd::Abandoned;
    const ReplaceEnd kept = ReplaceEnd::TemporaryKept;
    const Case cases[] = {
        {"a hold that passes", true, {held, held, 0}, {}, replaced, 0, 3},
        {"a hold that outlasts the retries", true, {held}, {}, abandoned, held, 5},
        {"a lock that outlasts the retries", true, {locked}, {}, abandoned, locked, 5},
        {"an error that does not pass", true, {invalid}, {}, abandoned, invalid, 1},
        {"1176, the move succeeds", true, {oldGone}, {0}, replaced, 0, 2},
        {"1176 on the last attempt", true, heldUntilLast(oldGone), {0}, replaced, 0, 6},
        {"1176, the move refused to the end", true, {oldGone}, {denied}, kept, denied, 6},
        {"1176, the move fails for good", true, {oldGone}, {invalid}, kept, invalid, 2},
        {"1177, the move succeeds", true, {oldRenamed}, {0}, replaced, 0, 2},
        {"1177, the move refused to the end", true, {oldRenamed}, {denied}, kept, denied, 6},
        {"the old file goes away", true, {gone}, {0}, replaced, 0, 2},
        {"gone on the last attempt, name held", true, heldUntilLast(gone), {held}, kept, held, 6},
        {"a new file, held to the end", false, {}, {held}, abandoned, held, 5},
        {"a new file, held once", false, {}, {held, 0}, replaced, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFolder folder(c.oldFile, c.replaceAnswers, c.moveAnswers);
        const ReplaceOutcome outcome = putTemporaryInPlace(folder, c.oldFile);

        // On the window's thread: five attempts at most, with short pauses between them.
        EXPECT_LE(folder.pauses(), 4);
        EXPECT_LE(folder.paused(), milliseconds(500));
        EXPECT_EQ(folder.puts(), c.puts);
        EXPECT_STREQ(nameOf(outcome.end), nameOf(c.end));
        EXPECT_EQ(outcome.code, c.code);

        EXPECT_FALSE(folder.deletedOnlyCopy())
            << "the temporary file was deleted after the old file had gone";
        switch (outcome.end) {
            case ReplaceEnd::Replaced:
                EXPECT_TRUE(folder.target() == Holds::NewWorkbook);
                break;
            case ReplaceEnd::Abandoned:
                EXPECT_TRUE(folder.target() == (c.oldFile ? Holds::OldWorkbook : Holds::Nothing))
                    << "an abandoned save leaves the old file as it was";
                EXPECT_FALSE(folder.temporaryThere());
                break;
            case ReplaceEnd::TemporaryKept:
                EXPECT_TRUE(folder.temporaryThere());
                break;
        }
    }
}

TEST(ReplaceStep, TheUserIsToldWhereTheKeptWorkbookIs) {
    struct Case {
        const char* name;
        const char* temporary;
        const char* shown;
    };
    const Case cases[] = {
        {"a long path on a drive", R"(\\?\C:\表格\.tavolin-a1b2c3)", R"(C:\表格\.tavolin-a1b2c3)"},
        {"a long path on a share", R"(\\?\UNC\server\共享\.tavolin-a1b2c3)",
         R"(\\server\共享\.tavolin-a1b2c3)"},
        {"an ordinary path", R"(D:\.tavolin-a1b2c3)", R"(D:\.tavolin-a1b2c3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path target = testing::utf8Path(R"(C:\表格\空闲表.xls)");
        EXPECT_EQ(saveFailureMessage(target, temporaryKeptReason(testing::utf8Path(c.temporary))),
                  std::string("保存失败：C:\\表格\\空闲表.xls\n新表格已保存为：") + c.shown);
    }
}

}  // namespace
}  // namespace tavolin
