#pragma once
// Writing a whole file so that the target is either replaced whole or left as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace tavolin {

struct FileWriteResult {
    bool ok = false;
    // The system's code of the step that failed: errno, or on Windows GetLastError's.
    int errorNumber = 0;
    std::string reason;  // UTF-8, for the user: what went wrong, in Chinese
};

// Writes `bytes` to a new temporary file in the target's folder, flushes it to the disk and
// puts it in the target's place in one step. A symbolic link (or a chain of them) is followed:
// the file it names is the target, and the link stays. A target marked read-only is refused
// ("文件为只读") whoever runs the program: by its mode bits (no write bit), on Windows by its
// attribute. On failure the temporary file is removed and an existing target is left untouched;
// except where Windows had already removed the old file when the replace failed: then the new
// workbook stays under the temporary name, and the reason says where ("新表格已保存为：…").
// A replaced file keeps its permissions (on Windows its attributes and security); a new file gets
// the usual ones (0666 less the umask; on Windows those of the folder).
FileWriteResult writeFileWhole(const std::filesystem::path& target,
                               std::span<const std::uint8_t> bytes);

// The user's explanation of a system error code from writing a file (errno; on Windows a
// GetLastError code).
std::string fileErrorReason(int errorNumber);

}  // namespace tavolin
