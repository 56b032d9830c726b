// The save dialog: the system's Save dialog (GetSaveFileNameW) with the program's check on the
// confirmed path, run while the dialog is still open.

#include <windows.h>
// clang-format off
#include <commdlg.h>
#include <ole2.h>
// clang-format on

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/win32/app_windows.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_front_end.h"
#include "shell/window_decisions.h"

namespace tavolin {
namespace {

// The filter: its description, then its pattern, each ended by a NUL, the list by another.
constexpr wchar_t filter[] = L"表格文件（*.xls）\0*.xls\0";
// Room for the longest path the system takes.
constexpr DWORD fileBufferLength = 32768;

struct DialogRun {
    const SaveDialogRequest* request = nullptr;
    std::optional<std::filesystem::path> confirmed;
};

// Keeps the dialog open on the path the user confirmed.
UINT_PTR refuse(HWND hookDialog) {
    SetWindowLongPtrW(hookDialog, DWLP_MSGRESULT, 1);
    return 1;
}

// The check runs before the dialog closes, so that the question before a replace names the file
// that will be replaced (the system's own question would name the typed one, before the suffix)
// and a path that cannot be saved keeps the dialog open instead of failing after it closed.
UINT_PTR fileConfirmed(HWND hookDialog, const OPENFILENAMEW& settings) {
    auto* run = reinterpret_cast<DialogRun*>(settings.lCustData);
    // The boxes belong to the dialog (the hook's dialog is a child of it) and carry its title.
    HWND dialog = GetParent(hookDialog);
    const std::wstring caption = win32::windowText(dialog);
    run->confirmed = confirmSaveChoice(
        *run->request, std::filesystem::path(settings.lpstrFile),
        [&](std::string_view text) {
            MessageBoxW(dialog, win32::wideFromUtf8(text).c_str(), caption.c_str(),
                        MB_OK | MB_ICONWARNING);
        },
        [&](std::string_view question) {
            return MessageBoxW(dialog, win32::wideFromUtf8(question).c_str(), caption.c_str(),
                               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
        });
    return run->confirmed ? 0 : refuse(hookDialog);
}

UINT_PTR CALLBACK dialogHook(HWND hookDialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return 0;
    const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (notice->hdr.code != CDN_FILEOK || notice->lpOFN == nullptr) return 0;
    return fileConfirmed(hookDialog, *notice->lpOFN);
}

}  // namespace

std::optional<std::filesystem::path> Win32FrontEnd::askSaveFilePath(
    const SaveDialogRequest& request) {
    // The dialog's folder view is made of the shell's COM objects, which want a single-threaded
    // apartment on the thread that shows it. Done here, not at start-up, which it would slow
    // down for a dialog most runs open once or never.
    static const bool apartment = SUCCEEDED(OleInitialize(nullptr));
    (void)apartment;
    DialogRun run;
    run.request = &request;
    std::wstring file(fileBufferLength, L'\0');
    const std::wstring folder = request.initialFolder.wstring();
    OPENFILENAMEW settings{};
    settings.lStructSize = sizeof settings;
    settings.hwndOwner = mainWindow().window;
    settings.lpstrFilter = filter;
    settings.nFilterIndex = 1;
    settings.lpstrFile = file.data();
    settings.nMaxFile = fileBufferLength;
    settings.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    settings.lpstrDefExt = L"xls";
    // No OFN_OVERWRITEPROMPT: the program asks about the final name itself (see fileConfirmed).
    settings.Flags =
        OFN_EXPLORER | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    settings.lpfnHook = &dialogHook;
    settings.lCustData = reinterpret_cast<LPARAM>(&run);
    // The dialog holds the main window, its owner; the add-member dialog and the roster window,
    // which have no owner, wait too, as for the boxes: a 填入 or a batch meanwhile would change
    // the table under the save.
    std::vector<HWND> held;
    for (HWND window : {addMemberDialogIfMade(), rosterWindow().window}) {
        if (window != nullptr && EnableWindow(window, FALSE) == FALSE) held.push_back(window);
    }
    const BOOL confirmed = GetSaveFileNameW(&settings);
    for (HWND window : held) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    if (!confirmed) {
        // Zero is a cancel; anything else is a dialog that could not be shown.
        if (const DWORD failure = CommDlgExtendedError(); failure != 0) {
            showMessage(
                "无法打开保存对话框，表格没有保存。（错误 " + std::to_string(failure) + "）",
                "信息：", MessageIcon::Warning);
        }
        return std::nullopt;
    }
    if (!run.confirmed) return std::nullopt;
    // Like the dialog itself without "keep the current directory", a confirmed choice makes the
    // chosen folder the process's current directory; the final path may lie elsewhere than the
    // dialog thinks.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::absolute(*run.confirmed, ignored).parent_path(),
                                  ignored);
    return run.confirmed;
}

}  // namespace tavolin
