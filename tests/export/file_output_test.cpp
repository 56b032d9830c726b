// Whole-file output: the target is replaced whole or left as it was, and no temporary file stays.
// Failures are made real: an unprivileged child in a read-only folder, a file-size limit.

#include "export/file_output.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "test_support.h"

namespace tavolin {
namespace {

using testing::folderEntries;
using testing::readFileBytes;
using testing::TempFolder;
using testing::writeFileBytes;

const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
const std::vector<std::uint8_t> newBytes(20000, 0x5A);

// Runs `body` in a child process and answers the errno it reported (0 for success, -1 when the
// child did not report).
int inChild(
    const std::function<FileWriteResult()>& body, const std::function<void()>& prepare = [] {}) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        prepare();
        const FileWriteResult result = body();
        const int answer = result.ok ? 0 : result.errorNumber;
        if (::write(fds[1], &answer, sizeof answer) != sizeof answer) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    int answer = -1;
    if (::read(fds[0], &answer, sizeof answer) != sizeof answer) answer = -1;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return answer;
}

TEST(WriteFileWhole, WritesNewAndReplacesExistingFiles) {
    TempFolder folder;
    const std::filesystem::path target = folder.path() / "新建 表格.xls";

    const FileWriteResult created = writeFileWhole(target, newBytes);
    ASSERT_TRUE(created.ok) << created.reason;
    EXPECT_EQ(readFileBytes(target), newBytes);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "a new file gets the usual permissions";

    writeFileBytes(target, oldBytes);
    ::chmod(target.c_str(), 0640);
    const FileWriteResult replaced = writeFileWhole(target, newBytes);
    ASSERT_TRUE(replaced.ok) << replaced.reason;
    EXPECT_EQ(readFileBytes(target), newBytes);
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{"新建 表格.xls"});
}

TEST(WriteFileWhole, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        int expectedErrno;
        // Prepares the folder and answers the target; `inChild` writes from a child process.
        std::function<std::filesystem::path(const std::filesystem::path&)> prepare;
        std::function<void()> childSetUp;
    };
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    const Case cases[] = {
        {"the path is a folder", EISDIR,
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directory(folder / "x.xls");
             return folder / "x.xls";
         },
         nullptr},
        {"the folder does not exist", ENOENT,
         [](const std::filesystem::path& folder) { return folder / "missing" / "x.xls"; }, nullptr},
        {"the folder is read-only for an unprivileged user", EACCES,
         [root](const std::filesystem::path& folder) {
             writeFileBytes(folder / "x.xls", oldBytes);
             ::chmod(folder.c_str(), root ? 0755 : 0555);
             return folder / "x.xls";
         },
         [root, nobody] {
             if (root && nobody != nullptr) {
                 if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
             }
         }},
        {"a link that names itself", ELOOP,
         [](const std::filesystem::path& folder) {
             std::filesystem::create_symlink("x.xls", folder / "x.xls");
             return folder / "x.xls";
         },
         nullptr},
        {"a link to a folder", EISDIR,
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directory(folder / "sub");
             std::filesystem::create_symlink("sub", folder / "x.xls");
             return folder / "x.xls";
         },
         nullptr},
        {"the file-size limit is smaller than the workbook", EFBIG,
         [](const std::filesystem::path& folder) {
             writeFileBytes(folder / "x.xls", oldBytes);
             return folder / "x.xls";
         },
         [] {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // A folder that an unprivileged user can reach.
        ::chmod(folder.path().c_str(), 0755);
        const std::filesystem::path work = folder.path() / "目录";
        std::filesystem::create_directory(work);
        const std::filesystem::path target = c.prepare(work);
        const std::set<std::string> before = folderEntries(work);
        std::error_code unreadable;
        const bool hadFile = std::filesystem::is_regular_file(target, unreadable);

        int reported = 0;
        if (c.childSetUp) {
            reported = inChild([&] { return writeFileWhole(target, newBytes); }, c.childSetUp);
        } else {
            const FileWriteResult result = writeFileWhole(target, newBytes);
            EXPECT_FALSE(result.ok);
            EXPECT_FALSE(result.reason.empty());
            reported = result.ok ? 0 : result.errorNumber;
        }
        EXPECT_EQ(reported, c.expectedErrno) << fileErrorReason(reported);
        ::chmod(work.c_str(), 0755);
        EXPECT_EQ(folderEntries(work), before);
        if (hadFile) {
            EXPECT_EQ(readFileBytes(target), oldBytes);
        }
    }
}

// Every entry under `root`, as paths relative to it.
std::set<std::string> treeEntries(const std::filesystem::path& root) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        entries.insert(entry.path().lexically_relative(root).string());
    }
    return entries;
}

std::filesystem::perms modeOf(const std::filesystem::path& file) {
    return std::filesystem::status(file).permissions();
}

TEST(WriteFileWhole, SavesThroughSymbolicLinksIntoTheFileTheyName) {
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
            std::filesystem::permissions(root / c.real, std::filesystem::perms(0640));
        }
        std::map<std::filesystem::path, std::string> linkTargets;
        for (const Link& link : c.links) {
            std::string target = link.target;
            if (target.front() == '@') target = root.string() + target.substr(1);
            std::filesystem::create_symlink(target, root / link.at);
            linkTargets[root / link.at] = target;
        }

        const std::set<std::string> before = treeEntries(root);

        const FileWriteResult result = writeFileWhole(root / c.written, newBytes);
        ASSERT_TRUE(result.ok) << result.reason;

        for (const auto& [link, target] : linkTargets) {
            SCOPED_TRACE(link.string());
            ASSERT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
            EXPECT_EQ(std::filesystem::read_symlink(link).string(), target);
        }
        EXPECT_EQ(readFileBytes(root / c.real), newBytes);
        if (c.realExists) {
            EXPECT_EQ(modeOf(root / c.real), std::filesystem::perms(0640));
        }
        // No temporary file stays in any folder involved.
        std::set<std::string> expected = before;
        expected.insert(c.real);
        EXPECT_EQ(treeEntries(root), expected);
    }
}

TEST(WriteFileWhole, TemporaryFileGoesBesideTheRealTarget) {
    // The link's folder is closed to the writer, the target's folder open: only a temporary
    // file beside the target can be renamed over it.
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const std::filesystem::path links = folder.path() / "links";
    const std::filesystem::path data = folder.path() / "data";
    std::filesystem::create_directory(links);
    std::filesystem::create_directory(data);
    writeFileBytes(data / "real.xls", oldBytes);
    std::filesystem::create_symlink("../data/real.xls", links / "link.xls");
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    if (root && nobody == nullptr) GTEST_SKIP() << "no unprivileged user to write as";
    if (root) {
        ASSERT_EQ(::chown(data.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chown((data / "real.xls").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ::chmod(links.c_str(), 0555);

    const int reported =
        inChild([&] { return writeFileWhole(links / "link.xls", newBytes); },
                [root, nobody] {
                    if (root && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) {
                        ::_exit(3);
                    }
                });
    ::chmod(links.c_str(), 0755);
    EXPECT_EQ(reported, 0) << fileErrorReason(reported);
    EXPECT_TRUE(std::filesystem::is_symlink(links / "link.xls"));
    EXPECT_EQ(readFileBytes(data / "real.xls"), newBytes);
    EXPECT_EQ(folderEntries(data), std::set<std::string>{"real.xls"});
    EXPECT_EQ(folderEntries(links), std::set<std::string>{"link.xls"});
}

TEST(WriteFileWhole, NamesUpToTheLongestLegalOneSave) {
    const long longest = ::pathconf(std::filesystem::temp_directory_path().c_str(), _PC_NAME_MAX);
    if (longest != 255) GTEST_SKIP() << "the temporary folder's names are not 255 bytes long";
    // UTF-8 names of an exact length in bytes: Chinese characters of 3 bytes, filled up with 'a'.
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
        ASSERT_EQ(c.fileName.size(), c.bytes);
        TempFolder folder;
        const std::filesystem::path target = folder.path() / c.fileName;
        if (c.exists) writeFileBytes(target, oldBytes);
        const FileWriteResult result = writeFileWhole(target, newBytes);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(readFileBytes(target), newBytes);
        EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{c.fileName});
    }

    // One byte more is not a legal name: refused as such, and nothing is left behind.
    TempFolder folder;
    const FileWriteResult tooLong = writeFileWhole(folder.path() / nameOf(256, false), newBytes);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.reason, "文件名过长");
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST(WriteFileWhole, ReadOnlyFilesAreRefusedByTheirModeBits) {
    struct Case {
        const char* name;
        unsigned mode;
        bool throughLink;
        bool refused;
    };
    const Case cases[] = {
        {"0444", 0444, false, true},
        {"0400", 0400, false, true},
        {"0555", 0555, false, true},
        {"0000", 0000, false, true},
        {"0444 through a link", 0444, true, true},
        {"0644", 0644, false, false},
        {"0200: the owner may write", 0200, false, false},
        {"0464: the group may write", 0464, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path real = folder.path() / "表.xls";
        writeFileBytes(real, oldBytes);
        ::chmod(real.c_str(), c.mode);
        std::filesystem::path target = real;
        if (c.throughLink) {
            target = folder.path() / "link.xls";
            std::filesystem::create_symlink("表.xls", target);
        }
        const std::set<std::string> before = folderEntries(folder.path());

        const FileWriteResult result = writeFileWhole(target, newBytes);
        EXPECT_EQ(result.ok, !c.refused) << result.reason;
        if (c.refused) {
            EXPECT_EQ(result.reason, "文件为只读");
        }
        ::chmod(real.c_str(), 0600);
        EXPECT_EQ(readFileBytes(real), c.refused ? oldBytes : newBytes);
        ::chmod(real.c_str(), c.mode);
        EXPECT_EQ(modeOf(real), std::filesystem::perms(c.mode)) << "the mode stays as it was";
        EXPECT_EQ(folderEntries(folder.path()), before);
    }
}

TEST(WriteFileWhole, ReasonsAreInChinese) {
    EXPECT_EQ(fileErrorReason(EACCES), "没有写入该文件夹或文件的权限");
    EXPECT_EQ(fileErrorReason(ENOSPC), "磁盘空间不足");
    EXPECT_EQ(fileErrorReason(EISDIR), "该路径是一个文件夹");
    EXPECT_EQ(fileErrorReason(EFBIG), "文件超出了允许的大小");
    EXPECT_EQ(fileErrorReason(ELOOP), "文件的链接过多或成环");
    EXPECT_EQ(fileErrorReason(EXDEV).rfind("无法写入文件（", 0), 0u);
}

}  // namespace
}  // namespace tavolin
