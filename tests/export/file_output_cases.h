#pragma once
// The failures of a whole-file write that each platform adds to the common ones: made real
// (an unprivileged writer, a file-size limit, a file held open by another handle, ...).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/file_output.h"

namespace tavolin::testing {

inline const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
inline const std::vector<std::uint8_t> newBytes(20000, 0x5A);

struct FailureCase {
    std::string name;
    std::string reason;  // what the user is told
    // Prepares the folder and answers the target.
    std::function<std::filesystem::path(const std::filesystem::path& folder)> prepare;
    // How the write is made (another process, another user, ...); by default here and now.
    std::function<FileWriteResult(const std::filesystem::path& target)> write = {};
    // Undoes what the write needed (a handle held open, a folder closed) before the checks.
    std::function<void()> release = {};
};

std::vector<FailureCase> platformFailureCases();

}  // namespace tavolin::testing
