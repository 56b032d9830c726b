#pragma once
// What a save decides about the name the user chose, whichever dialog asked for it: the suffix,
// whether the name can be taken, and what the user is told. The writing itself (links, read-only
// files, the replace in one step) is writeFileWhole's. No toolkit here: every front-end asks the
// same questions and says the same things. Texts are UTF-8.

#include <filesystem>
#include <string>
#include <vector>

namespace tavolin {

// The name the workbook is saved under: `chosen` with ".xls" appended unless its name already
// ends in ".xls", in any case. Full stops at the end of the name are dropped first, as Windows
// drops them: "名单." becomes "名单.xls", "v1.2" becomes "v1.2.xls", "x.XLS" stays.
std::filesystem::path workbookFileName(const std::filesystem::path& chosen);

enum class SaveNameCheck {
    Free,           // nothing has the name yet: the dialog closes on it
    Taken,          // a file or a link has it: the user is asked before it is replaced
    FolderMissing,  // the folder of the name does not exist: the dialog stays open
    IsFolder,       // a folder has the name: the dialog stays open
};

struct SaveNameDecision {
    std::filesystem::path fileName;  // the name the workbook is saved under
    SaveNameCheck check = SaveNameCheck::Free;
    std::string message;  // the question (Taken) or the refusal; empty when Free
};

// Decides, while the dialog is still open, on the name the user confirmed.
SaveNameDecision decideSaveName(const std::filesystem::path& chosen);

// A path as the user reads it: the platform's separators, UTF-8.
std::string displayPath(const std::filesystem::path& path);
// "保存失败：" + the path + a line with the reason.
std::string saveFailureMessage(const std::filesystem::path& fileName, const std::string& reason);
// "保存完毕", and the cells cut at the length limit, if any ("B2", ...).
std::string saveDoneMessage(const std::vector<std::string>& truncatedCells);

}  // namespace tavolin
