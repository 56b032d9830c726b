// The open dialog for a list of members: the system's Open dialog (GetOpenFileNameW), over the
// roster window while it is shown.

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
#include "shell/win32/win32_front_end.h"

namespace tavolin {
namespace {

// Each filter's description, then its patterns, each ended by a NUL, the list by another.
constexpr wchar_t filter[] = L"名单文件（*.csv;*.txt）\0*.csv;*.txt\0所有文件（*.*）\0*.*\0";
constexpr DWORD fileBufferLength = 32768;

}  // namespace

std::optional<std::filesystem::path> Win32FrontEnd::askOpenFilePath(
    const OpenDialogRequest& request) {
    // The dialog's folder view wants a single-threaded apartment, as for the save dialog.
    static const bool apartment = SUCCEEDED(OleInitialize(nullptr));
    (void)apartment;
    HWND roster = rosterWindow().window;
    HWND owner = roster != nullptr && IsWindowVisible(roster) ? roster : mainWindow().window;
    std::wstring file(fileBufferLength, L'\0');
    const std::wstring folder = request.initialFolder.wstring();
    OPENFILENAMEW settings{};
    settings.lStructSize = sizeof settings;
    settings.hwndOwner = owner;
    settings.lpstrFilter = filter;
    settings.nFilterIndex = 1;
    settings.lpstrFile = file.data();
    settings.nMaxFile = fileBufferLength;
    settings.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    settings.lpstrTitle = L"打开成员名单";
    // The current directory stays where it is: the save dialog opens there.
    settings.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                     OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    // The dialog holds its owner; the program's other windows wait too, as for the boxes: a
    // 填入 or a class chosen meanwhile would change the roster under the list being read.
    std::vector<HWND> held;
    for (HWND window : {mainWindow().window, addMemberDialogIfMade(), roster}) {
        if (window != nullptr && window != owner && EnableWindow(window, FALSE) == FALSE) {
            held.push_back(window);
        }
    }
    const BOOL confirmed = GetOpenFileNameW(&settings);
    for (HWND window : held) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    if (!confirmed) {
        // Zero is a cancel; anything else is a dialog that could not be shown.
        if (const DWORD failure = CommDlgExtendedError(); failure != 0) {
            showMessage(
                "无法打开选择文件的对话框，名单没有读取。（错误 " + std::to_string(failure) + "）",
                "信息：", MessageIcon::Warning);
        }
        return std::nullopt;
    }
    return std::filesystem::path(file.c_str());
}

}  // namespace tavolin
