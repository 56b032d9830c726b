#include "export/replace_step.h"

#include "export/save_policy.h"

namespace tavolin {

namespace {

using namespace replace_code;

// A hold by another program (a virus scanner, an indexer, a backup) goes away on its own.
bool mayPass(std::uint32_t code) {
    return code == sharingViolation || code == lockViolation || code == accessDenied ||
           code == unableToRemoveReplaced;
}

// Four pauses between five attempts: under half a second in all, the window frozen meanwhile.
constexpr int attempts = 5;
constexpr std::chrono::milliseconds pauseBetween{100};

}  // namespace

ReplaceOutcome putTemporaryInPlace(ReplaceCalls& calls, bool targetExists) {
    bool replacing = targetExists;
    // Once the old file may be gone, the temporary file may hold the only copy of the workbook
    // on the disk: it stays, whatever happens after.
    bool oldMayBeGone = false;
    std::uint32_t code = 0;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) calls.pause(pauseBetween);
        if (replacing) {
            code = calls.replace();
            // 1176: the old file is deleted and the new one still has the temporary name. 1177:
            // the old file was renamed away (to a name of the system's, as no backup name is
            // given) and the new one kept the temporary name. "Not found" with the name free:
            // another program removed the old file. Nothing is left to replace: the new workbook
            // takes the name at once.
            if (code == unableToMoveReplacement || code == unableToMoveReplacement2 ||
                (code == fileNotFound && calls.targetNameFree())) {
                oldMayBeGone = true;
                replacing = false;
                code = calls.move();
            }
        } else {
            code = calls.move();
        }
        if (code == 0) return {ReplaceEnd::Replaced, 0};
        if (!mayPass(code)) break;
    }
    if (oldMayBeGone) return {ReplaceEnd::TemporaryKept, code};
    // Every other failure leaves both files under their own names.
    calls.removeTemporary();
    return {ReplaceEnd::Abandoned, code};
}

std::string temporaryKeptReason(const std::filesystem::path& temporary) {
    std::u8string text = temporary.u8string();
    if (text.starts_with(u8"\\\\?\\UNC\\")) {
        text = u8"\\\\" + text.substr(8);
    } else if (text.starts_with(u8"\\\\?\\")) {
        text.erase(0, 4);
    }
    return "新表格已保存为：" + displayPath(std::filesystem::path(text));
}

}  // namespace tavolin
