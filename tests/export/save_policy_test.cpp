// The save's decisions on the chosen name, without a dialog: the suffix, a taken name, a missing
// folder, a folder's name, and the user's texts, with paths as the platform writes them.

#include "export/save_policy.h"

#include <gtest/gtest.h>

#include "platform_files.h"
#include "test_support.h"

namespace tavolin {
namespace {

using testing::TempFolder;
using testing::utf8Of;
using testing::utf8Path;
using testing::writeFileBytes;

// The platform's separator, as the user reads it in a message.
const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// The cases show the suffix compared without regard to case, trailing dots dropped before the
// check ("名单..." gives "名单.xls", "x.xls." gives "x.xls"), and other endings such as ".xlsx" or
// ".xl" kept with ".xls" added.
TEST(SavePolicy, WorkbookSuffixIsAppendedUnlessTheNameEndsInIt) {
    struct Case {
        const char* chosen;
        const char* saved;
    };
    // The folder stays as typed, whatever its separators; Windows paths give the same result on
    // Linux, where the whole of them is one name.
    const Case cases[] = {
        {"/home/u/空闲表", "/home/u/空闲表.xls"},
        {"/home/u/v1.2", "/home/u/v1.2.xls"},
        {"/home/u/张三.李四", "/home/u/张三.李四.xls"},
        {"/home/u/名单.", "/home/u/名单.xls"},
        {"/home/u/名单...", "/home/u/名单.xls"},
        {"/home/u/x.xls.", "/home/u/x.xls"},
        {"/home/u/x.xls", "/home/u/x.xls"},
        {"/home/u/x.XLS", "/home/u/x.XLS"},
        {"/home/u/x.Xls", "/home/u/x.Xls"},
        {"/home/u/x.xlsx", "/home/u/x.xlsx.xls"},
        {"/home/u/x.xl", "/home/u/x.xl.xls"},
        {"/home/u/xls", "/home/u/xls.xls"},
        {"/home/u.d/表", "/home/u.d/表.xls"},
        {"/home/u/𠀀", "/home/u/𠀀.xls"},
        {"相对", "相对.xls"},
        {"C:\\Users\\张三\\v1.2", "C:\\Users\\张三\\v1.2.xls"},
        {"C:\\Users\\张三\\名单.", "C:\\Users\\张三\\名单.xls"},
        {"C:\\Users\\张三\\x.XLS", "C:\\Users\\张三\\x.XLS"},
        {"D:\\表 𠀀", "D:\\表 𠀀.xls"},
        {"\\\\server\\share\\名单", "\\\\server\\share\\名单.xls"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the typed name.
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(utf8Of(workbookFileName(utf8Path(c.chosen))), c.saved);
    }
}

// A real folder supplies each answer of decideSaveName, and `made` lists every entry so the end
// can prove that deciding created or removed nothing.
TEST(SavePolicy, DecidesOnTheFinalNameBeforeTheDialogCloses) {
    TempFolder folder;
    const std::filesystem::path root = folder.path();
    writeFileBytes(root / "v1.2.xls", {'o'});
    // Without a suffix, so choosing "plain" checks the free "plain.xls", while "plain" used as a
    // folder is reported missing because it is a file.
    writeFileBytes(root / "plain", {'o'});
    // A folder under the final name, so choosing "data" must give IsFolder.
    std::filesystem::create_directory(root / "data.xls");
    std::set<std::string> made = {"v1.2.xls", "plain", "data.xls"};
    // make_preferred changes the path it is called on, hence the copy; shown is the root with the
    // platform's separators, as the messages write it.
    std::filesystem::path shownRoot = root;
    const std::string shown = utf8Of(shownRoot.make_preferred());

    struct Case {
        std::string name;
        std::filesystem::path chosen;
        std::filesystem::path fileName;
        SaveNameCheck check;
        std::string message;
    };
    std::vector<Case> cases = {
        {"a free name", root / utf8Path("新表"), root / utf8Path("新表.xls"), SaveNameCheck::Free,
         ""},
        {"the final name is taken", root / "v1.2", root / "v1.2.xls", SaveNameCheck::Taken,
         "“v1.2.xls”已存在。\n要替换它吗？"},
        {"the typed name alone is taken", root / "plain", root / "plain.xls", SaveNameCheck::Free,
         ""},
        {"the folder is missing", root / utf8Path("无") / utf8Path("表"),
         root / utf8Path("无") / utf8Path("表.xls"), SaveNameCheck::FolderMissing,
         "文件夹不存在：" + shown + separator + "无\n请检查路径后重试"},
        {"the folder is a file", root / "plain" / utf8Path("表"),
         root / "plain" / utf8Path("表.xls"), SaveNameCheck::FolderMissing,
         "文件夹不存在：" + shown + separator + "plain\n请检查路径后重试"},
        {"the final name is a folder's", root / "data", root / "data.xls", SaveNameCheck::IsFolder,
         "该路径是一个文件夹：" + shown + separator + "data.xls\n请换一个文件名"},
    };
    // The link cases are added only where both links can be made, so the test still runs without
    // them on a system that refuses links.
    if (testing::makeSymlink("nowhere/none.xls", root / "dangling.xls") &&
        testing::makeSymlink("v1.2.xls", root / "link.xls")) {
        // Recorded so that the final comparison expects both links.
        made.insert({"dangling.xls", "link.xls"});
        cases.push_back({"a link is taken", root / "link", root / "link.xls", SaveNameCheck::Taken,
                         "“link.xls”已存在。\n要替换它吗？"});
        // The link points at a file that does not exist and still counts as taken, so the check
        // looks at the name itself and not at what it points to; the name already ends in ".xls"
        // and is kept as chosen.
        cases.push_back({"a dangling link is taken", root / "dangling.xls", root / "dangling.xls",
                         SaveNameCheck::Taken, "“dangling.xls”已存在。\n要替换它吗？"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveNameDecision decision = decideSaveName(c.chosen);
        EXPECT_EQ(decision.fileName, c.fileName);
        EXPECT_EQ(decision.check, c.check);
        EXPECT_EQ(decision.message, c.message);
    }
    // Deciding leaves the folder as it was.
    EXPECT_EQ(testing::folderEntries(root), made);
}

TEST(SavePolicy, MessagesShowThePathAsThePlatformWritesIt) {
    const std::filesystem::path file = utf8Path("/home/u/表 𠀀.xls");
    const std::string shown = separator + "home" + separator + "u" + separator + "表 𠀀.xls";
    EXPECT_EQ(displayPath(file), shown);
    EXPECT_EQ(saveFailureMessage(file, "文件为只读"), "保存失败：" + shown + "\n文件为只读");
    // With no truncated cells only the done text shows; otherwise the cells follow, joined by "、"
    // inside the parentheses.
    EXPECT_EQ(saveDoneMessage({}), "保存完毕");
    EXPECT_EQ(saveDoneMessage({"C3", "E4"}), "保存完毕\n（以下单元格过长，已截断：C3、E4）");
}

}  // namespace
}  // namespace tavolin
