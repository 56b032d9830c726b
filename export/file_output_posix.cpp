#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "export/file_output.h"

namespace tavolin {

namespace {

// The process's umask without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

FileWriteResult failure(int errorNumber) {
    return FileWriteResult{false, errorNumber, fileErrorReason(errorNumber)};
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The end of the chain of symbolic links that starts at `path`, the way the system follows it:
// a relative link counts from the folder the link is in. The end need not exist yet. Answers 0 or
// the errno that stopped the walk.
int followLinks(const std::filesystem::path& path, std::filesystem::path& end) {
    // As many links as the system itself follows before it gives up with ELOOP.
    constexpr int maxLinks = 40;
    std::filesystem::path current = path;
    for (int link = 0; link <= maxLinks; ++link) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return errno;
            end = current;
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            end = current;
            return 0;
        }
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) return error.value();
        if (next.empty()) return ENOENT;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return ELOOP;
}

}  // namespace

std::string fileErrorReason(int errorNumber) {
    switch (errorNumber) {
        case EACCES:
        case EPERM:
            return "没有写入该文件夹或文件的权限";
        case EROFS:
            return "磁盘是只读的";
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EFBIG:
            return "文件超出了允许的大小";
        case EISDIR:
            return "该路径是一个文件夹";
        case ENOENT:
        case ENOTDIR:
            return "文件夹不存在";
        case ENAMETOOLONG:
            return "文件名过长";
        case ELOOP:
            return "文件的链接过多或成环";
        case EIO:
            return "磁盘读写出错";
        default:
            return std::string("无法写入文件（") + std::strerror(errorNumber) + "）";
    }
}

FileWriteResult writeFileWhole(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    if (!path.has_filename()) return failure(EISDIR);
    // A save through a link updates the file the link names and leaves the link as it is.
    std::filesystem::path target;
    if (const int errorNumber = followLinks(path, target); errorNumber != 0) {
        return failure(errorNumber);
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return failure(EISDIR);
    // Decided by the mode alone: the owner, or root, could write anyway, but a file marked
    // read-only is one its owner wants kept as it is.
    if (exists && (existing.st_mode & 0222) == 0) {
        return FileWriteResult{false, EACCES, "文件为只读"};
    }

    // The temporary file lives beside the target so that the rename stays on one file system,
    // where it replaces the target in one step. Its name is short and of fixed length, so any
    // name the folder accepts for the target leaves room for it.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::string pattern = (folder / ".tavolin-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);

    const auto abandon = [&](int errorNumber) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return failure(errorNumber);
    };
    const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    if (!writeAll(fd, bytes)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int errorNumber = errno;
        ::unlink(pattern.c_str());
        return failure(errorNumber);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int errorNumber = errno;
        ::unlink(pattern.c_str());
        return failure(errorNumber);
    }
    // Makes the rename itself durable; the file is complete in its place whatever this answers.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return FileWriteResult{true, 0, {}};
}

}  // namespace tavolin
