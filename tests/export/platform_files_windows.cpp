/*
 * Implements the header's file helpers with Win32 calls: links are made with CreateSymbolicLinkW
 * and checked afterwards, both marks are file attributes set on top of the existing ones, and the
 * name limit comes from the volume's information.
 */
#include <windows.h>

#include "platform_files.h"

namespace tavolin::testing {

bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    // Without administrator rights only Windows 10 in developer mode makes links, and only when
    // asked with this flag (0x2); older systems refuse the flag.
    constexpr DWORD allowUnprivileged = 0x2;
    // The folder flag depends on the target resolved from the link's folder, as a relative link
    // resolves it: target "v1.2.xls" for link root/link.xls looks at root/v1.2.xls.
    const DWORD kind = std::filesystem::is_directory(link.parent_path() / target)
                           ? SYMBOLIC_LINK_FLAG_DIRECTORY
                           : 0;
    // The unprivileged flag is tried first; the call without it runs only when that attempt fails.
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), kind | allowUnprivileged) &&
        !::CreateSymbolicLinkW(link.c_str(), target.c_str(), kind)) {
        return false;
    }
    // Wine answers success and makes nothing.
    return isSymlink(link);
}

bool isSymlink(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Any reparse point counts here, not only a symbolic link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::string> symlinkTarget(const std::filesystem::path&) {
    // Always empty, so callers must treat the target as unknown on this platform.
    return std::nullopt;
}

void setReadOnly(const std::filesystem::path& file, bool readOnly) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    // A missing file is left alone; otherwise only the read-only bit changes and the other
    // attributes are kept.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    ::SetFileAttributesW(file.c_str(), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                                : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
}

void markToKeep(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        ::SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
    }
}

bool stillMarked(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

long longestName(const std::filesystem::path& folder) {
    const std::filesystem::path root = std::filesystem::absolute(folder).root_path();
    DWORD longest = 0;
    if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr,
                                 0)) {
        // A failed query gives 0, as the header promises for an unknown limit.
        return 0;
    }
    return static_cast<long>(longest);
}

}  // namespace tavolin::testing
