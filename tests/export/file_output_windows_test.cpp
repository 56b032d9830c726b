// Whole-file output where Windows has its own rules: the read-only attribute, a workbook held
// open by another program, names Windows refuses, paths beyond 260 characters, and the codes of
// GetLastError in the user's words. Under Wine, the build machine makes what a Windows process
// cannot make there (tests/export/host_fixture.sh): symbolic links, and a small full disk.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "export/file_output.h"
#include "file_output_cases.h"
#include "platform_files.h"
#include "test_support.h"

namespace tavolin {

namespace testing {

std::vector<FailureCase> platformFailureCases() {
    // Shared by the case's steps: the handle that holds the workbook open, as a spreadsheet
    // program does (others may read, nobody may write or delete).
    auto held = std::make_shared<HANDLE>(INVALID_HANDLE_VALUE);
    return {
        {"the workbook is open in another program",
         "文件正被其他程序使用，请关闭后重试",
         [held](const std::filesystem::path& folder) {
             const std::filesystem::path file = folder / utf8Path("空闲表.xls");
             writeFileBytes(file, oldBytes);
             *held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
             EXPECT_NE(*held, INVALID_HANDLE_VALUE);
             return file;
         },
         {},
         [held] {
             ::CloseHandle(*held);
             *held = INVALID_HANDLE_VALUE;
         }},
        {"a character Windows does not take in a name", "文件名中有不能使用的字符",
         [](const std::filesystem::path& folder) { return folder / "a?b.xls"; }},
    };
}

}  // namespace testing

namespace {

using testing::folderEntries;
using testing::newBytes;
using testing::oldBytes;
using testing::readFileBytes;
using testing::TempFolder;
using testing::utf8Path;
using testing::writeFileBytes;

DWORD attributesOf(const std::filesystem::path& file) {
    return ::GetFileAttributesW(file.c_str());
}

TEST(WriteFileWhole, ReadOnlyFilesAreRefusedByTheirAttribute) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool refused;
    };
    const Case cases[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY, true},
        {"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, true},
        {"read-only and archive", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, true},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"archive", FILE_ATTRIBUTE_ARCHIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path file = folder.path() / utf8Path("表.xls");
        writeFileBytes(file, oldBytes);
        ASSERT_TRUE(::SetFileAttributesW(file.c_str(), c.attributes));
        const DWORD before = attributesOf(file);

        const FileWriteResult result = writeFileWhole(file, newBytes);
        EXPECT_EQ(result.ok, !c.refused) << result.reason;
        if (c.refused) {
            EXPECT_EQ(result.reason, "文件为只读");
            EXPECT_EQ(attributesOf(file), before) << "the attributes stay as they were";
        } else {
            EXPECT_EQ(attributesOf(file) & FILE_ATTRIBUTE_HIDDEN, before & FILE_ATTRIBUTE_HIDDEN);
        }
        EXPECT_EQ(readFileBytes(file), c.refused ? oldBytes : newBytes);
        EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{"表.xls"});
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Wine knows no such limit: the test guards the long form for Windows itself.
TEST(WriteFileWhole, PathsLongerThanTheOld260CharactersSave) {
    TempFolder folder;
    // Folders of 60 characters, made in the long form, until the path passes 300.
    std::wstring path = L"\\\\?\\" + std::filesystem::absolute(folder.path()).wstring();
    for (wchar_t& ch : path) {
        if (ch == L'/') ch = L'\\';
    }
    while (path.size() < 300) {
        path += L'\\' + std::wstring(60, L'深');
        ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr)) << ::GetLastError();
    }
    // The save is given the path in the ordinary form, as a dialog hands it over.
    const std::filesystem::path target = path.substr(4) + L"\\表格.xls";
    ASSERT_GT(target.native().size(), 260u);
    const FileWriteResult created = writeFileWhole(target, newBytes);
    ASSERT_TRUE(created.ok) << created.reason;
    const FileWriteResult replaced = writeFileWhole(target, oldBytes);
    ASSERT_TRUE(replaced.ok) << replaced.reason;

    const std::filesystem::path longForm = path + L"\\表格.xls";
    HANDLE file = ::CreateFileW(longForm.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[16] = {};
    DWORD read = 0;
    ::ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(bytes, read), "old");
}

// What the build machine prepared for this test program (tests/export/host_fixture.sh); absent
// when the program runs on its own.
std::filesystem::path hostFixture(const char* part) {
    const std::filesystem::path folder = utf8Path(TAVOLIN_HOST_FIXTURE_DIR) / part;
    std::error_code error;
    return std::filesystem::exists(folder, error) ? folder : std::filesystem::path();
}

TEST(WriteFileWhole, SavesThroughLinksMadeByTheBuildMachine) {
    const std::filesystem::path links = hostFixture("links");
    if (links.empty()) GTEST_SKIP() << "no links prepared: run through CTest";
    struct Case {
        const char* name;
        const char* folder;   // where the links of the case are
        const char* written;  // the path the save is given, relative to the folder
        const char* real;     // the file that must receive the workbook
        const char* refusal;  // the reason given, for a link that cannot be saved through
    };
    const Case cases[] = {
        {"link to a file beside it", "beside", "link.xls", "real.xls", nullptr},
        {"link into another folder, absolute", "absolute", "link.xls", "data/real.xls", nullptr},
        {"chain of links through a parent folder", "chain", "a/first.xls", "b/real.xls", nullptr},
        {"read-only file through a link", "readonly", "link.xls", "表.xls", "文件为只读"},
        {"a link that names itself", "loop", "x.xls", nullptr, "文件的链接过多或成环"},
        {"a link to a folder", "folder", "x.xls", nullptr, "该路径是一个文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = links / c.folder;
        const std::filesystem::path written = folder / c.written;
        const std::filesystem::path real =
            c.real != nullptr ? folder / utf8Path(c.real) : std::filesystem::path();
        const std::set<std::string> writtenBefore = folderEntries(written.parent_path());
        const std::set<std::string> realBefore =
            real.empty() ? std::set<std::string>() : folderEntries(real.parent_path());

        const FileWriteResult result = writeFileWhole(written, newBytes);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.reason, c.refusal);
        } else {
            ASSERT_TRUE(result.ok) << result.reason;
        }
        // Were the link replaced by a plain file, the file it names would keep its old bytes.
        if (!real.empty()) {
            EXPECT_EQ(readFileBytes(real), c.refusal != nullptr ? oldBytes : newBytes);
            EXPECT_EQ(folderEntries(real.parent_path()), realBefore);
        }
        EXPECT_EQ(folderEntries(written.parent_path()), writtenBefore);
    }
}

TEST(WriteFileWhole, FullDiskLeavesTheOldFileAndNothingElse) {
    const std::filesystem::path disk = hostFixture("disk");
    if (disk.empty()) GTEST_SKIP() << "no small disk mounted: run through CTest as root";
    const std::filesystem::path old = disk / utf8Path("旧表.xls");
    // The old workbook takes most of the 64 KiB; the new one needs more than is left.
    const std::vector<std::uint8_t> oldWorkbook(40 * 1024, 0x11);
    writeFileBytes(old, oldWorkbook);
    ASSERT_EQ(readFileBytes(old), oldWorkbook);
    const std::vector<std::uint8_t> bigger(48 * 1024, 0x22);

    const FileWriteResult replaced = writeFileWhole(old, bigger);
    EXPECT_FALSE(replaced.ok);
    EXPECT_EQ(replaced.reason, "磁盘空间不足") << "code " << replaced.errorNumber;
    EXPECT_EQ(readFileBytes(old), oldWorkbook);

    const FileWriteResult created = writeFileWhole(disk / utf8Path("新表.xls"), bigger);
    EXPECT_FALSE(created.ok);
    EXPECT_EQ(created.reason, "磁盘空间不足") << "code " << created.errorNumber;
    EXPECT_EQ(folderEntries(disk), std::set<std::string>{"旧表.xls"});
    std::filesystem::remove(old);
}

TEST(WriteFileWhole, ReasonsAreInChinese) {
    struct Case {
        DWORD code;
        const char* reason;
    };
    const Case cases[] = {
        {ERROR_ACCESS_DENIED, "没有写入该文件夹或文件的权限"},
        {ERROR_SHARING_VIOLATION, "文件正被其他程序使用，请关闭后重试"},
        {ERROR_LOCK_VIOLATION, "文件正被其他程序使用，请关闭后重试"},
        {ERROR_UNABLE_TO_REMOVE_REPLACED, "文件正被其他程序使用，请关闭后重试"},
        {ERROR_DISK_FULL, "磁盘空间不足"},
        {ERROR_HANDLE_DISK_FULL, "磁盘空间不足"},
        {ERROR_PATH_NOT_FOUND, "文件夹不存在"},
        {ERROR_BAD_NETPATH, "文件夹不存在"},
        {ERROR_FILENAME_EXCED_RANGE, "文件名过长"},
        {ERROR_INVALID_NAME, "文件名中有不能使用的字符"},
        {ERROR_WRITE_PROTECT, "磁盘是只读的"},
        {ERROR_NOT_READY, "磁盘未就绪或已被移除"},
        {ERROR_CANT_RESOLVE_FILENAME, "文件的链接过多或成环"},
        {ERROR_NETNAME_DELETED, "与网络文件夹的连接中断"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(fileErrorReason(static_cast<int>(c.code)), c.reason);
    }
    EXPECT_EQ(fileErrorReason(ERROR_NOT_SAME_DEVICE), "无法写入文件（错误代码 17）");
}

}  // namespace
}  // namespace tavolin
