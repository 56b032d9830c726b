/*
 * Turns the name the user confirmed in a save dialog into the name the workbook is saved under,
 * and into a verdict with the text the user sees. workbookFileName drops trailing full stops and
 * appends ".xls" unless the name already ends in it. decideSaveName starts from that name and
 * checks the folder first, then what already has the name, so a missing folder is reported before
 * anything else. All texts are built from paths through displayPath.
 */
#include "export/save_policy.h"

#include <system_error>

namespace tavolin {

namespace {

template <typename Char>
Char asciiLower(Char ch) {
    // Only ASCII letters fold, so a non-ASCII byte or unit must match exactly.
    return ch >= 'A' && ch <= 'Z' ? static_cast<Char>(ch - 'A' + 'a') : ch;
}

template <typename String>
bool endsWithSuffixIgnoringCase(const String& name, const String& suffix) {
    if (name.size() < suffix.size()) return false;
    // For "x.XLS" against ".xls": 5 minus 4 gives start 1, and ".XLS" folds to ".xls".
    const std::size_t start = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (asciiLower(name[start + i]) != asciiLower(suffix[i])) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path workbookFileName(const std::filesystem::path& chosen) {
    // A path that ends in a separator, or an empty path, has no file name and is returned as
    // typed.
    if (!chosen.has_filename()) return chosen;
    using Native = std::filesystem::path::string_type;
    const Native suffix = std::filesystem::path(".xls").native();
    Native name = chosen.filename().native();
    // A name of full stops alone keeps them: dropping them would leave no name at all.
    const std::size_t last = name.find_last_not_of(static_cast<Native::value_type>('.'));
    // For "名单..", last is the index of 单, and the two full stops are erased before ".xls" is
    // added.
    if (last != Native::npos) name.erase(last + 1);
    if (!endsWithSuffixIgnoringCase(name, suffix)) name += suffix;
    // Only the name changes: the folder stays as typed, separators included.
    std::filesystem::path fileName = chosen;
    fileName.replace_filename(name);
    return fileName;
}

std::string displayPath(const std::filesystem::path& path) {
    std::filesystem::path shown = path;
    shown.make_preferred();
    const std::u8string text = shown.u8string();
    return std::string(text.begin(), text.end());
}

SaveNameDecision decideSaveName(const std::filesystem::path& chosen) {
    SaveNameDecision decision;
    decision.fileName = workbookFileName(chosen);
    const std::filesystem::path folder =
        decision.fileName.parent_path().empty() ? "." : decision.fileName.parent_path();
    std::error_code error;
    // The error_code overload does not throw: a folder whose type cannot be read is reported as
    // missing.
    if (!std::filesystem::is_directory(folder, error)) {
        decision.check = SaveNameCheck::FolderMissing;
        decision.message = "文件夹不存在：" + displayPath(folder) + "\n请检查路径后重试";
        return decision;
    }
    // A link counts as taken even when it names nothing yet: the name is in use in the folder.
    if (!std::filesystem::exists(std::filesystem::symlink_status(decision.fileName, error))) {
        return decision;
    }
    // Unlike the check above, is_directory follows links, so a link to a folder is refused as
    // IsFolder.
    if (std::filesystem::is_directory(decision.fileName, error)) {
        decision.check = SaveNameCheck::IsFolder;
        decision.message =
            "该路径是一个文件夹：" + displayPath(decision.fileName) + "\n请换一个文件名";
        return decision;
    }
    decision.check = SaveNameCheck::Taken;
    // Only the file name is quoted in the question, not its folder.
    decision.message = "“" + displayPath(decision.fileName.filename()) + "”已存在。\n要替换它吗？";
    return decision;
}

std::string saveFailureMessage(const std::filesystem::path& fileName, const std::string& reason) {
    return "保存失败：" + displayPath(fileName) + "\n" + reason;
}

std::string saveDoneMessage(const std::vector<std::string>& truncatedCells) {
    std::string message = "保存完毕";
    // For {"B2","C3"} the result is "保存完毕", a line break, then "（以下单元格过长，已截断：B2、C3）".
    if (truncatedCells.empty()) return message;
    message += "\n（以下单元格过长，已截断：";
    for (std::size_t i = 0; i < truncatedCells.size(); ++i) {
        if (i > 0) message += "、";
        message += truncatedCells[i];
    }
    return message + "）";
}

}  // namespace tavolin
