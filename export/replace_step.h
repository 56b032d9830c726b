#pragma once
// The last step of a save on Windows: the temporary file that holds the new workbook takes the
// target's name. What to retry, for how long, and what to do when the system has done only half
// of a replace are decided here, apart from the calls themselves, so that every answer the system
// can give is tried on every platform, the ones no test machine can bring about included.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tavolin {

// The codes of GetLastError the step decides on (the Windows build checks them against its
// headers).
namespace replace_code {
inline constexpr std::uint32_t fileNotFound = 2;
inline constexpr std::uint32_t accessDenied = 5;
inline constexpr std::uint32_t sharingViolation = 32;
inline constexpr std::uint32_t lockViolation = 33;
inline constexpr std::uint32_t unableToRemoveReplaced = 1175;
inline constexpr std::uint32_t unableToMoveReplacement = 1176;
inline constexpr std::uint32_t unableToMoveReplacement2 = 1177;
}  // namespace replace_code

// The system calls of the step. replace() and move() answer 0 or the system's code of the failure.
class ReplaceCalls {
public:
    virtual ~ReplaceCalls() = default;
    // The temporary file replaces the existing target and takes over what the target had beside
    // its bytes (ReplaceFileW, no backup file).
    virtual std::uint32_t replace() = 0;
    // The temporary file takes the target's name, whatever has it now (MoveFileExW, written
    // through to the disk).
    virtual std::uint32_t move() = 0;
    // Whether nothing has the target's name.
    virtual bool targetNameFree() = 0;
    virtual void removeTemporary() = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

enum class ReplaceEnd {
    Replaced,   // the new workbook has the target's name
    Abandoned,  // the temporary file is removed; an old file is as it was
    // The old file may be gone: the new workbook stays under the temporary name.
    TemporaryKept,
};

struct ReplaceOutcome {
    ReplaceEnd end = ReplaceEnd::Abandoned;
    std::uint32_t code = 0;  // the system's code of the last call that failed
};

// Puts the temporary file in the target's place: replaces the target where one exists, else moves
// the temporary file there. Runs on the window's thread, so a hold by another program is waited
// out only briefly.
ReplaceOutcome putTemporaryInPlace(ReplaceCalls& calls, bool targetExists);

// The user's explanation when the new workbook stayed under the temporary name: where it is, as
// the user would type the path (long paths without their "\\?\").
std::string temporaryKeptReason(const std::filesystem::path& temporary);

}  // namespace tavolin
