#pragma once
// The Qt front-end (Linux): what it implements of FrontEnd, and its factory, which the program
// installs at start-up. The members are defined beside what they work on: app_windows.cpp (the
// main window, the add-member dialog, the name box, the clipboard, the boxes), roster_window.cpp,
// save_dialog.cpp, open_dialog.cpp, event_pump.cpp and start_up.cpp.

#include <memory>

#include "shell/front_end.h"

namespace tavolin {

class QtFrontEnd final : public FrontEnd {
public:
    int startUp(int& argc, char** argv) override;
    int runEventLoop() override;
    void pumpEvents() override;
    void postToUiThread(std::function<void()> work) override;

    void createMainWindow() override;
    void createAddMemberDialog() override;
    void showMainWindow() override;
    void showAddMemberDialog() override;
    void hideAddMemberDialog() override;
    void destroyWindows() override;
    void createRosterWindow() override;
    void showRosterWindow() override;
    void hideRosterWindow() override;

    std::u16string nameBoxText() override;
    void setNameBoxText(std::u16string_view text) override;
    void setClipboardText(std::u16string_view text) override;
    std::u16string clipboardText() override;

    void showMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                        MessageIcon icon) override;
    bool askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) override;
    std::optional<std::filesystem::path> askSaveFilePath(const SaveDialogRequest& request) override;
    std::optional<std::filesystem::path> askOpenFilePath(const OpenDialogRequest& request) override;
};

std::unique_ptr<FrontEnd> makeQtFrontEnd();

}  // namespace tavolin
