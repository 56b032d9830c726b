// The save's decisions on the chosen name, without a dialog: the suffix, a taken name, a missing
// folder, a folder's name, and the user's texts.

#include "export/save_policy.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tavolin {
namespace {

using testing::TempFolder;
using testing::writeFileBytes;

TEST(SavePolicy, WorkbookSuffixIsAppendedUnlessTheNameEndsInIt) {
    struct Case {
        const char* chosen;
        const char* saved;
    };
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
        {"相对", "相对.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(workbookFileName(c.chosen).string(), c.saved);
    }
}

TEST(SavePolicy, DecidesOnTheFinalNameBeforeTheDialogCloses) {
    TempFolder folder;
    const std::filesystem::path root = folder.path();
    writeFileBytes(root / "v1.2.xls", {'o'});
    writeFileBytes(root / "plain", {'o'});
    std::filesystem::create_directory(root / "data.xls");
    std::filesystem::create_symlink("nowhere/none.xls", root / "dangling.xls");
    std::filesystem::create_symlink("v1.2.xls", root / "link.xls");
    const std::string shown = root.string();

    struct Case {
        const char* name;
        std::filesystem::path chosen;
        std::filesystem::path fileName;
        SaveNameCheck check;
        std::string message;
    };
    const Case cases[] = {
        {"a free name", root / "新表", root / "新表.xls", SaveNameCheck::Free, ""},
        {"the final name is taken", root / "v1.2", root / "v1.2.xls", SaveNameCheck::Taken,
         "“v1.2.xls”已存在。\n要替换它吗？"},
        {"the typed name alone is taken", root / "plain", root / "plain.xls", SaveNameCheck::Free,
         ""},
        {"a link is taken", root / "link", root / "link.xls", SaveNameCheck::Taken,
         "“link.xls”已存在。\n要替换它吗？"},
        {"a dangling link is taken", root / "dangling.xls", root / "dangling.xls",
         SaveNameCheck::Taken, "“dangling.xls”已存在。\n要替换它吗？"},
        {"the folder is missing", root / "无" / "表", root / "无" / "表.xls",
         SaveNameCheck::FolderMissing, "文件夹不存在：" + shown + "/无\n请检查路径后重试"},
        {"the folder is a file", root / "plain" / "表", root / "plain" / "表.xls",
         SaveNameCheck::FolderMissing, "文件夹不存在：" + shown + "/plain\n请检查路径后重试"},
        {"the final name is a folder's", root / "data", root / "data.xls", SaveNameCheck::IsFolder,
         "该路径是一个文件夹：" + shown + "/data.xls\n请换一个文件名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveNameDecision decision = decideSaveName(c.chosen);
        EXPECT_EQ(decision.fileName, c.fileName);
        EXPECT_EQ(decision.check, c.check);
        EXPECT_EQ(decision.message, c.message);
    }
    // Deciding leaves the folder as it was.
    EXPECT_EQ(testing::folderEntries(root),
              (std::set<std::string>{"v1.2.xls", "plain", "data.xls", "dangling.xls", "link.xls"}));
}

TEST(SavePolicy, MessagesAfterTheSave) {
    EXPECT_EQ(saveFailureMessage("/home/u/表.xls", "文件为只读"),
              "保存失败：/home/u/表.xls\n文件为只读");
    EXPECT_EQ(saveDoneMessage({}), "保存完毕");
    EXPECT_EQ(saveDoneMessage({"C3", "E4"}), "保存完毕\n（以下单元格过长，已截断：C3、E4）");
}

}  // namespace
}  // namespace tavolin
