// Whole-file output on every platform: the target is replaced whole or left as it was, no
// temporary file stays, links are saved through, and long names and names outside GBK save.

#include "export/file_output.h"

#include <gtest/gtest.h>

#include <map>

#include "file_output_cases.h"
#include "platform_files.h"
#include "test_support.h"

namespace tavolin {
namespace {

using testing::folderEntries;
using testing::newBytes;
using testing::oldBytes;
using testing::readFileBytes;
using testing::TempFolder;
using testing::utf8Of;
using testing::utf8Path;
using testing::writeFileBytes;

// Each case writes a new file and then replaces it. Names use Chinese, a space and characters
// outside GBK, and one case puts an outside-GBK character in the folder name.
TEST(WriteFileWhole, WritesNewAndReplacesExistingFiles) {
    struct Case {
        const char* name;
        const char* folder;  // under the test folder, UTF-8; "" for the test folder itself
        const char* file;
    };
    const Case cases[] = {
        {"Chinese and a space", "", "新建 表格.xls"},
        {"characters outside GBK", "", "𠀀 𪚥 表.xls"},
        {"a folder outside GBK", "目录 𠀀", "表.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const std::filesystem::path folder = root.path() / utf8Path(c.folder);
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / utf8Path(c.file);

        const FileWriteResult created = writeFileWhole(target, newBytes);
        ASSERT_TRUE(created.ok) << created.reason;
        EXPECT_EQ(readFileBytes(target), newBytes);
        // Only the file itself may be listed, so no temporary file remains after creating.
        EXPECT_EQ(folderEntries(folder), std::set<std::string>{c.file});

        writeFileBytes(target, oldBytes);
        // Whatever markToKeep sets on the old file must survive the replacement, as stillMarked
        // checks below.
        testing::markToKeep(target);
        const std::vector<std::uint8_t> newer(5000, 0x33);
        const FileWriteResult replaced = writeFileWhole(target, newer);
        ASSERT_TRUE(replaced.ok) << replaced.reason;
        EXPECT_EQ(readFileBytes(target), newer);
        EXPECT_TRUE(testing::stillMarked(target)) << "a replaced file keeps what it had";
        EXPECT_EQ(folderEntries(folder), std::set<std::string>{c.file});
    }
}

TEST(WriteFileWhole, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    // A file used as a folder gets the same reason as a missing folder. A path ending in a
    // separator gets the folder reason.
    std::vector<testing::FailureCase> cases = {
        {"the path is a folder", "该路径是一个文件夹",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directory(folder / "x.xls");
             return folder / "x.xls";
         }},
        {"the folder does not exist", "文件夹不存在",
         [](const std::filesystem::path& folder) { return folder / "missing" / "x.xls"; }},
        {"the folder is a file", "文件夹不存在",
         [](const std::filesystem::path& folder) {
             writeFileBytes(folder / "plain", oldBytes);
             return folder / "plain" / "x.xls";
         }},
        {"the path ends in a separator", "该路径是一个文件夹",
         [](const std::filesystem::path& folder) { return folder / ""; }},
    };
    TempFolder probe;
    // Link cases are added only where a symbolic link can be made. The probe folder shows whether
    // this process may make one.
    if (testing::makeSymlink("x", probe.path() / "link")) {
        cases.push_back({"a link that names itself", "文件的链接过多或成环",
                         [](const std::filesystem::path& folder) {
                             // The link names itself. Resolving it fails with the reason given for
                             // ELOOP.
                             testing::makeSymlink("x.xls", folder / "x.xls");
                             return folder / "x.xls";
                         }});
        cases.push_back(
            {"a link to a folder", "该路径是一个文件夹", [](const std::filesystem::path& folder) {
                 std::filesystem::create_directory(folder / "sub");
                 testing::makeSymlink("sub", folder / "x.xls");
                 return folder / "x.xls";
             }});
    }
    // The platform's cases are moved in and run with the same checks below.
    for (testing::FailureCase& c : testing::platformFailureCases()) cases.push_back(std::move(c));

    for (const testing::FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // A folder that an unprivileged user can reach.
        std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
        const std::filesystem::path work = folder.path() / utf8Path("目录");
        std::filesystem::create_directory(work);
        const std::filesystem::path target = c.prepare(work);
        // The listing is taken after prepare. Anything the case made must stay, and nothing may be
        // added.
        const std::set<std::string> before = folderEntries(work);
        std::error_code unreadable;
        // The error_code overload makes a missing or unreachable target answer false instead of
        // throwing.
        const bool hadFile = std::filesystem::is_regular_file(target, unreadable);

        // Cases without their own write are written here, in this process.
        const FileWriteResult result = c.write ? c.write(target) : writeFileWhole(target, newBytes);
        // release runs before the checks so the files are free to read, for instance once a held
        // handle is closed.
        if (c.release) c.release();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, c.reason) << "code " << result.errorNumber;
        // Setting `work` back to 0755 undoes a read-only folder from prepare, so the listing and
        // the later cleanup can proceed.
        std::filesystem::permissions(work, std::filesystem::perms(0755));
        EXPECT_EQ(folderEntries(work), before);
        // The old bytes are compared only when a plain file stood at the target beforehand.
        if (hadFile) {
            EXPECT_EQ(readFileBytes(target), oldBytes);
        }
    }
}

// Every entry under `root`, as UTF-8 paths relative to it.
std::set<std::string> treeEntries(const std::filesystem::path& root) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // generic_u8string uses '/' on every platform, matching the case paths such as
        // "b/real.xls".
        const std::u8string name = entry.path().lexically_relative(root).generic_u8string();
        entries.insert(std::string(name.begin(), name.end()));
    }
    return entries;
}

TEST(WriteFileWhole, SavesThroughSymbolicLinksIntoTheFileTheyName) {
    {
        TempFolder probe;
        // The probe folder sits in its own block, so it is removed before the cases run.
        if (!testing::makeSymlink("x", probe.path() / "link")) {
            GTEST_SKIP() << "no symbolic links can be made here (the Windows test has its own, "
                            "made by the build machine)";
        }
    }
    struct Link {
        const char* at;      // relative to the test folder
        const char* target;  // as stored in the link; "@" stands for the test folder
    };
    struct Case {
        const char* name;
        std::vector<const char*> folders;
        std::vector<Link> links;
        const char* written;  // the path the save is given
        const char* real;     // the file that must receive the workbook
        bool realExists;
    };
    const Case cases[] = {
        {"link to a file beside it", {}, {{"link.xls", "real.xls"}}, "link.xls", "real.xls", true},
        {"link into another folder, absolute",
         {"data"},
         {{"link.xls", "@/data/real.xls"}},
         "link.xls",
         "data/real.xls",
         true},
        {"chain of links through a parent folder",
         {"a", "b"},
         {{"a/first.xls", "../b/second.xls"}, {"b/second.xls", "real.xls"}},
         "a/first.xls",
         "b/real.xls",
         true},
        {"dangling link creates its target",
         {"data"},
         {{"link.xls", "data/new.xls"}},
         "link.xls",
         "data/new.xls",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path root = folder.path();
        for (const char* sub : c.folders) std::filesystem::create_directory(root / sub);
        if (c.realExists) {
            writeFileBytes(root / c.real, oldBytes);
            testing::markToKeep(root / c.real);
        }
        std::map<std::filesystem::path, std::string> linkTargets;
        for (const Link& link : c.links) {
            std::filesystem::path target = link.target;
            // "@/" stands for the test folder. Skipping its two characters turns "@/data/real.xls"
            // into root / "data/real.xls".
            if (link.target[0] == '@') target = root / std::string(link.target + 2);
            // make_preferred gives the native separators, so the stored target compares equal to
            // what symlinkTarget reads back.
            target.make_preferred();
            ASSERT_TRUE(testing::makeSymlink(target, root / link.at));
            linkTargets[root / link.at] = target.string();
        }

        const std::set<std::string> before = treeEntries(root);

        const FileWriteResult result = writeFileWhole(root / c.written, newBytes);
        ASSERT_TRUE(result.ok) << result.reason;

        for (const auto& [link, target] : linkTargets) {
            SCOPED_TRACE(link.string());
            // The link must remain a link. A temporary file renamed over the written path would
            // have replaced it.
            ASSERT_TRUE(testing::isSymlink(link)) << "the link was replaced";
            // The stored target is compared only when symlinkTarget can read one.
            if (const auto stored = testing::symlinkTarget(link)) {
                EXPECT_EQ(*stored, target);
            }
        }
        // The bytes must reach the file at the end of the chain. In the dangling case that file is
        // created.
        EXPECT_EQ(readFileBytes(root / c.real), newBytes);
        if (c.realExists) {
            EXPECT_TRUE(testing::stillMarked(root / c.real));
        }
        // No temporary file stays in any folder involved.
        std::set<std::string> expected = before;
        // Inserting the real file adds an entry only in the dangling case. Any other new entry
        // fails the comparison.
        expected.insert(c.real);
        EXPECT_EQ(treeEntries(root), expected);
    }
}

TEST(WriteFileWhole, NamesUpToTheLongestLegalOneSave) {
    TempFolder probe;
    // These cases assume names of at most 255, the limit longestName reports for the folder.
    if (testing::longestName(probe.path()) != 255) {
        GTEST_SKIP() << "the temporary folder's names are not 255 long";
    }
    // Names of an exact length: Chinese characters (3 bytes in UTF-8, 1 unit in UTF-16) filled up
    // with 'a', within both counts.
    const auto nameOf = [](std::size_t bytes, bool chinese) {
        std::string name;
        while (chinese && name.size() + 3 + 4 <= bytes) name += "表";
        while (name.size() + 4 < bytes) name += 'a';
        return name + ".xls";
    };
    struct Case {
        const char* name;
        std::string fileName;
        std::size_t bytes;
        bool exists;
    };
    const Case cases[] = {
        {"248 bytes", nameOf(248, false), 248, false},
        {"255 bytes", nameOf(255, false), 255, false},
        {"255 bytes of Chinese", nameOf(255, true), 255, false},
        {"255 bytes over an old file", nameOf(255, true), 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This confirms nameOf produced exactly the intended byte count.
        ASSERT_EQ(c.fileName.size(), c.bytes);
        TempFolder folder;
        const std::filesystem::path target = folder.path() / utf8Path(c.fileName);
        if (c.exists) writeFileBytes(target, oldBytes);
        const FileWriteResult result = writeFileWhole(target, newBytes);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(readFileBytes(target), newBytes);
        // A single entry shows the temporary file was gone even at the longest name.
        EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{c.fileName});
    }

    // One more is not a legal name: refused as such, and nothing is left behind.
    TempFolder folder;
    // At 256 bytes the name is over the limit. The save is refused with the name-too-long reason
    // and the folder stays empty.
    const FileWriteResult tooLong = writeFileWhole(folder.path() / nameOf(256, false), newBytes);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.reason, "文件名过长");
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

}  // namespace
}  // namespace tavolin
