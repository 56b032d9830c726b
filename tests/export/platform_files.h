#pragma once
// What the export tests do to files that each platform does its own way.

#include <filesystem>
#include <optional>
#include <string>

namespace tavolin::testing {

// A symbolic link at `link` holding `target` as given. False where none can be made: on Windows
// without the right to make links (or under Wine, which makes none).
bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);

// Whether `path` is a symbolic link itself, and what it holds where the platform tells (Windows
// does not, through the standard library).
bool isSymlink(const std::filesystem::path& path);
std::optional<std::string> symlinkTarget(const std::filesystem::path& link);

// Marks a file read-only the way its owner does: no write bit in the mode, on Windows the
// read-only attribute. `false` takes the mark off again.
void setReadOnly(const std::filesystem::path& file, bool readOnly);

// Something a replaced file must keep: mode 0640 (a group may read, others not), on Windows the
// hidden attribute.
void markToKeep(const std::filesystem::path& file);
bool stillMarked(const std::filesystem::path& file);

// The longest name of one file in `folder`, as its file system counts (bytes; on Windows UTF-16
// units); 0 when unknown.
long longestName(const std::filesystem::path& folder);

}  // namespace tavolin::testing
