// "保存" onto a full disk, through the real windows, the real save dialog (driven as a user drives
// them, tests/support/driver.h) and the real file system: a small tmpfs mounted by the test, where
// an old workbook leaves less room than a new one needs. Mounting needs root; elsewhere the test is
// skipped.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "shell/controls.h"
#include "test_support.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using testing::folderEntries;
using testing::readFileBytes;
using testing::TempFolder;

// A tmpfs of 64 KiB mounted on a folder of its own, unmounted and removed with the object.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& mountPoint) : path_(mountPoint) {
        std::filesystem::create_directory(path_);
        if (::geteuid() != 0) {
            failure_ = "mounting a tmpfs needs root";
        } else if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                           "size=64k,mode=0755") != 0) {
            failure_ = std::string("mount refused: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~SmallDisk() {
        // A file dialog may still look at the folder; a lazy unmount still ends the mount.
        if (mounted_ && ::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return path_; }

    std::uint64_t freeBytes() const {
        struct statvfs facts {};
        if (::statvfs(path_.c_str(), &facts) != 0) return 0;
        return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string failure_;
};

class FullDisk : public testing::WindowsTest {
protected:
    void SetUp() override {
        disk_.emplace(folder_.path() / "disk");
        if (!disk_->mounted()) GTEST_SKIP() << disk_->failure();
        WindowsTest::SetUp();
        for (int row = 1; row <= 7; ++row)
            for (int column = 1; column <= 5; ++column)
                setCellText(row, column, utf8ToText("张三-李四-王五-赵六"));
        startFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(disk_->path());
    }

    void TearDown() override {
        if (!disk_->mounted()) return;
        WindowsTest::TearDown();
        // The save dialog made the disk the current folder; it must not stay busy.
        std::filesystem::current_path(startFolder_);
    }

    // Types `name` into the save dialog and confirms it; a question about replacing an existing
    // file is answered 是, a box that only informs (the dialog refusing a name) is closed and the
    // test fails on what follows. True when it was asked to replace.
    static bool clickSave(const std::string& name) {
        return testing::saveViaDialog({{testing::SaveStep::Type, name}}).askedToReplace();
    }

    static std::vector<testing::ShownMessage>& messages() { return testing::messages(); }

    // Members go in this order so that the disk is unmounted before its folder is removed.
    TempFolder folder_;
    std::optional<SmallDisk> disk_;
    std::filesystem::path startFolder_;
};

TEST_F(FullDisk, SaveKeepsTheOldFileLeavesNothingAndSaysSo) {
    // An old workbook that leaves one page free, far less than a new one needs.
    const std::filesystem::path oldFile = disk_->path() / "old.xls";
    std::vector<std::uint8_t> oldBytes(disk_->freeBytes() - 4096);
    for (std::size_t i = 0; i < oldBytes.size(); ++i)
        oldBytes[i] = static_cast<std::uint8_t>(i * 7);
    testing::writeFileBytes(oldFile, oldBytes);
    ASSERT_EQ(readFileBytes(oldFile), oldBytes);
    const std::uint64_t freeBefore = disk_->freeBytes();
    ASSERT_LE(freeBefore, 4096u);

    struct Row {
        const char* name;
        std::string typed;
        bool replaces;
    };
    const Row rows[] = {
        {"over the old file", "old", true},
        {"as a new file beside it", "新的空闲表", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clickSave(row.typed), row.replaces);
        ASSERT_EQ(messages().size(), 1u);
        const std::string path = disk_->path().string() + "/" + row.typed + ".xls";
        EXPECT_EQ(messages()[0].text, "保存失败：" + path + "\n磁盘空间不足");
        EXPECT_EQ(messages()[0].caption, "信息：");
        EXPECT_EQ(messages()[0].text.find("保存完毕"), std::string::npos);
        messages().clear();

        EXPECT_EQ(readFileBytes(oldFile), oldBytes);
        EXPECT_EQ(folderEntries(disk_->path()), std::set<std::string>{"old.xls"});
        // Nothing hidden holds the disk either: no temporary file kept open after its removal.
        EXPECT_EQ(disk_->freeBytes(), freeBefore);
    }

    // The window still saves where there is room, and the workbook was indeed too big for the
    // full disk.
    const std::filesystem::path roomy = folder_.path() / "roomy";
    std::filesystem::create_directory(roomy);
    clickSave((roomy / "old").string());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存完毕");
    ASSERT_TRUE(std::filesystem::exists(roomy / "old.xls"));
    EXPECT_GT(std::filesystem::file_size(roomy / "old.xls"), freeBefore);
}

}  // namespace
}  // namespace tavolin
