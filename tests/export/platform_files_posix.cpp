/*
 * Implements the header's file helpers with POSIX calls and std::filesystem: links are made and
 * read with error codes turned into false or nullopt, the read-only and keep marks are whole chmod
 * modes, and the name limit comes from pathconf.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform_files.h"

namespace tavolin::testing {

bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    // Any failure, such as a name that already exists, gives false rather than throwing.
    return !error;
}

bool isSymlink(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

std::optional<std::string> symlinkTarget(const std::filesystem::path& link) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    if (error) return std::nullopt;
    // The target comes back as stored, so a relative target stays relative.
    return target.string();
}

void setReadOnly(const std::filesystem::path& file, bool readOnly) {
    ::chmod(file.c_str(), readOnly ? 0444 : 0644);
}

void markToKeep(const std::filesystem::path& file) {
    ::chmod(file.c_str(), 0640);
}

bool stillMarked(const std::filesystem::path& file) {
    struct stat info {};
    // Only the permission bits are compared, so the file-type bits do not matter: a regular file's
    // st_mode 0100640 & 0777 gives 0640.
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0640;
}

long longestName(const std::filesystem::path& folder) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 on error or when there is no limit; both become 0.
    return longest > 0 ? longest : 0;
}

}  // namespace tavolin::testing
