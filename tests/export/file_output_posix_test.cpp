// Whole-file output where POSIX has its own rules: permissions, another user, a file-size limit.
// Failures are made real: an unprivileged child in a read-only folder, a limit set by setrlimit.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "export/file_output.h"
#include "file_output_cases.h"
#include "test_support.h"

namespace tavolin {
namespace {

using testing::folderEntries;
using testing::newBytes;
using testing::oldBytes;
using testing::readFileBytes;
using testing::TempFolder;
using testing::writeFileBytes;

// Runs `body` in a child process and answers the errno it reported (0 for success, -1 when the
// child did not report).
int inChild(
    const std::function<FileWriteResult()>& body, const std::function<void()>& prepare = [] {}) {
    // The pipe carries one int from the child: 0 for success, otherwise its errno.
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    // prepare runs only in the child. Dropped privileges or a lowered file-size limit therefore
    // never reach the test process.
    if (pid == 0) {
        ::close(fds[0]);
        prepare();
        const FileWriteResult result = body();
        const int answer = result.ok ? 0 : result.errorNumber;
        // _exit leaves without running the test process's exit handlers or flushing its buffers in
        // the child. Exit code 2 means the answer could not be sent.
        if (::write(fds[1], &answer, sizeof answer) != sizeof answer) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has already closed its write end. A child that exits without writing therefore
    // gives EOF, and the answer stays -1, for instance after becomeUnprivileged exits with 3.
    int answer = -1;
    if (::read(fds[0], &answer, sizeof answer) != sizeof answer) answer = -1;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return answer;
}

// The write made by a child process after `setUp`; the child's errno comes back.
std::function<FileWriteResult(const std::filesystem::path&)> writtenInChild(
    std::function<void()> setUp) {
    // setUp is captured by value, so the returned write outlives the caller's copy.
    return [setUp](const std::filesystem::path& target) {
        // [&] is enough because inChild runs the body and waits for the child before returning.
        const int errorNumber = inChild([&] { return writeFileWhole(target, newBytes); }, setUp);
        // The result is rebuilt in the parent from the child's errno. A child that did not report
        // gives errorNumber -1 and ok false.
        return FileWriteResult{errorNumber == 0, errorNumber, fileErrorReason(errorNumber)};
    };
}

// As an unprivileged user even when the tests run as root (for whom every mode bit is open).
void becomeUnprivileged() {
    const passwd* nobody = ::getpwnam("nobody");
    // The user only changes when running as root and "nobody" exists. Otherwise the child keeps
    // the current user.
    if (::geteuid() == 0 && nobody != nullptr) {
        // setgid must come before setuid, because once the uid is no longer root the group can't
        // be changed. Exit 3 makes inChild answer -1.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
    }
}

}  // namespace

namespace testing {

// These cases are appended to the common ones in FailuresLeaveTheOldFileAndNoTemporaryFile, which
// gives each folder mode 0755 first.
std::vector<FailureCase> platformFailureCases() {
    return {
        {"the folder is read-only for an unprivileged user", fileErrorReason(EACCES),
         [](const std::filesystem::path& folder) {
             writeFileBytes(folder / "x.xls", oldBytes);
             ::chmod(folder.c_str(), ::geteuid() == 0 ? 0755 : 0555);
             return folder / "x.xls";
         },
         writtenInChild(becomeUnprivileged)},
        {"the file-size limit is smaller than the workbook", fileErrorReason(EFBIG),
         [](const std::filesystem::path& folder) {
             writeFileBytes(folder / "x.xls", oldBytes);
             return folder / "x.xls";
         },
         writtenInChild([] {
             ::signal(SIGXFSZ, SIG_IGN);
             // Both soft and hard limits are 4096 bytes, well below the 20000 bytes of newBytes.
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         })},
    };
}

}  // namespace testing

namespace {

TEST(WriteFileWhole, NewFilesGetTheUsualPermissions) {
    TempFolder folder;
    const std::filesystem::path target = folder.path() / "新表.xls";
    ASSERT_TRUE(writeFileWhole(target, newBytes).ok);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // umask can only be read by setting it, so it is set to 0 and restored at once. With umask 022
    // the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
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
    // Under root, the target's folder and file are handed to "nobody" so the child may write
    // there. The links folder stays root's and becomes 0555, closed to the child.
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    if (root && nobody == nullptr) GTEST_SKIP() << "no unprivileged user to write as";
    if (root) {
        ASSERT_EQ(::chown(data.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chown((data / "real.xls").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ::chmod(links.c_str(), 0555);

    const int reported =
        inChild([&] { return writeFileWhole(links / "link.xls", newBytes); }, becomeUnprivileged);
    ::chmod(links.c_str(), 0755);
    // 0 means the child's write succeeded. Any other value is shown as its reason.
    EXPECT_EQ(reported, 0) << fileErrorReason(reported);
    // The link must stay a link, and the real file must get the new bytes. Neither folder may keep
    // a temporary file.
    EXPECT_TRUE(std::filesystem::is_symlink(links / "link.xls"));
    EXPECT_EQ(readFileBytes(data / "real.xls"), newBytes);
    EXPECT_EQ(folderEntries(data), std::set<std::string>{"real.xls"});
    EXPECT_EQ(folderEntries(links), std::set<std::string>{"link.xls"});
}

std::filesystem::perms modeOf(const std::filesystem::path& file) {
    return std::filesystem::status(file).permissions();
}

// 0444, 0400, 0555 and 0000 are refused, with the same reason through a link. A write bit for the
// owner (0200) or for the group (0464) alone is enough to write. The expected result does not
// depend on which user runs the test.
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
        // Matching the listing from before the write shows that no temporary file is left beside
        // the target.
        EXPECT_EQ(folderEntries(folder.path()), before);
    }
}

TEST(WriteFileWhole, ReasonsAreInChinese) {
    EXPECT_EQ(fileErrorReason(EACCES), "没有写入该文件夹或文件的权限");
    EXPECT_EQ(fileErrorReason(ENOSPC), "磁盘空间不足");
    EXPECT_EQ(fileErrorReason(EISDIR), "该路径是一个文件夹");
    EXPECT_EQ(fileErrorReason(EFBIG), "文件超出了允许的大小");
    EXPECT_EQ(fileErrorReason(ELOOP), "文件的链接过多或成环");
    // EXDEV has no reason of its own. rfind at 0 only checks that the general reason's opening
    // comes first.
    EXPECT_EQ(fileErrorReason(EXDEV).rfind("无法写入文件（", 0), 0u);
}

}  // namespace
}  // namespace tavolin
