// The front-end driver for the Win32 front-end: the user's input as messages to the real
// controls, the save dialog and the boxes it raises found by their class ("#32770") and control
// ids, and played from a thread timer, which keeps firing inside their modal loops.

#include "driver.h"

#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <deque>

#include "app/bind_handlers.h"
#include "shell/front_end.h"
#include "shell/win32/app_windows.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/schedule_grid.h"
#include "shell/win32/wide_text.h"
#include "win32_input.h"

namespace tavolin::testing {
namespace {

using win32::click;
using win32::runPending;

// The file name field of the save dialog (cmb13, a ComboBoxEx32 in Wine; edt1 elsewhere) and its
// file type list (cmb1).
constexpr int fileNameFieldId = 0x47C;
constexpr int fileNameEditId = 0x480;
constexpr int fileTypeListId = 0x470;

std::vector<ShownMessage> shownMessages;
std::vector<AskedQuestion> askedQuestions;
std::vector<std::string> clipboardTexts;
HWND clipboardWatch = nullptr;

// A clipboard viewer: the system tells it of every change as the change is made (a sent
// message), so that each text is read before the next replaces it.
HWND nextViewer = nullptr;

LRESULT CALLBACK clipboardWatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWCLIPBOARD:
            clipboardTexts.push_back(clipboardText());
            if (nextViewer != nullptr) SendMessageW(nextViewer, message, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            if (reinterpret_cast<HWND>(wParam) == nextViewer) {
                nextViewer = reinterpret_cast<HWND>(lParam);
            } else if (nextViewer != nullptr) {
                SendMessageW(nextViewer, message, wParam, lParam);
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void watchClipboard() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &clipboardWatchProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TavolinTestClipboardWatch";
    RegisterClassExW(&windowClass);
    clipboardWatch = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
    // Joining the chain reports the clipboard as it is; that is no change of the test's.
    nextViewer = SetClipboardViewer(clipboardWatch);
    runPending();
    clipboardTexts.clear();
}

void unwatchClipboard() {
    if (clipboardWatch == nullptr) return;
    ChangeClipboardChain(clipboardWatch, nextViewer);
    DestroyWindow(clipboardWatch);
    clipboardWatch = nullptr;
    nextViewer = nullptr;
}

HWND buttonOf(Button button) {
    switch (button) {
        case Button::LoadTerms:
            return mainWindow().loadTermsButton;
        case Button::Save:
            return mainWindow().saveButton;
        case Button::AddMember:
            return mainWindow().addMemberButton;
        case Button::FillIn:
            break;
    }
    return addMemberDialog().fillInButton;
}

HWND fieldOf(ListRole list) {
    const tavolin::win32::ComboBox* box = listControl(list);
    return box != nullptr ? box->field() : nullptr;
}

HWND saveDialogNameEdit(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, fileNameEditId)) return edit;
    HWND field = GetDlgItem(dialog, fileNameFieldId);
    if (field == nullptr) return nullptr;
    // The edit inside the name field's combo box.
    HWND combo = FindWindowExW(field, nullptr, L"ComboBox", nullptr);
    HWND edit = FindWindowExW(combo != nullptr ? combo : field, nullptr, L"Edit", nullptr);
    return edit != nullptr ? edit : field;
}

bool isSaveDialog(HWND dialog) {
    return GetDlgItem(dialog, fileNameFieldId) != nullptr ||
           GetDlgItem(dialog, fileNameEditId) != nullptr;
}

// Plays a script of steps on the next save dialog from a thread timer; see saveViaDialog.
class SaveDialogDriver {
public:
    explicit SaveDialogDriver(std::vector<SaveStep> steps) : steps_(steps.begin(), steps.end()) {
        current_ = this;
        started_ = GetTickCount64();
        timer_ = SetTimer(nullptr, 0, 10, &SaveDialogDriver::tick);
    }
    ~SaveDialogDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    SaveDialogDriver(const SaveDialogDriver&) = delete;
    SaveDialogDriver& operator=(const SaveDialogDriver&) = delete;

    const SaveDialogSeen& seen() const { return seen_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ != nullptr && !current_->busy_) current_->poll();
    }

    static bool answersABox(SaveStep::Kind kind) {
        return kind == SaveStep::Yes || kind == SaveStep::No || kind == SaveStep::Ok;
    }

    static HWND visibleSaveDialog() {
        for (HWND dialog : win32::visibleDialogs()) {
            if (isSaveDialog(dialog)) return dialog;
        }
        return nullptr;
    }

    void poll() {
        if (GetTickCount64() - started_ > 20000) {
            for (HWND dialog : win32::visibleDialogs()) {
                win32::pressButton(dialog, isSaveDialog(dialog) ? IDCANCEL : IDNO);
                win32::pressButton(dialog, IDOK);
            }
            return;
        }
        for (HWND box : win32::visibleDialogs()) {
            // A box answered a moment ago may still be closing.
            if (isSaveDialog(box) || box == answered_) continue;
            seen_.boxes.push_back({win32::messageBoxText(box), visibleSaveDialog() != nullptr});
            int button = GetDlgItem(box, IDYES) != nullptr ? IDYES : IDOK;
            if (!steps_.empty() && answersABox(steps_.front().kind)) {
                const SaveStep::Kind kind = steps_.front().kind;
                steps_.pop_front();
                button = kind == SaveStep::Yes ? IDYES : kind == SaveStep::No ? IDNO : IDOK;
            }
            answered_ = box;
            win32::pressButton(box, button);
            return;
        }
        HWND dialog = visibleSaveDialog();
        // A press posted to the dialog has run by now: a timer fires only when no posted
        // message waits.
        if (dialog == nullptr) return;
        if (!seen_.opened) record(dialog);
        if (steps_.empty() || answersABox(steps_.front().kind)) {
            seen_.leftOpen = true;
            steps_.clear();
            win32::pressButton(dialog, IDCANCEL);
            return;
        }
        const SaveStep step = steps_.front();
        steps_.pop_front();
        HWND nameEdit = saveDialogNameEdit(dialog);
        if (step.kind == SaveStep::Cancel || nameEdit == nullptr) {
            win32::pressButton(dialog, IDCANCEL);
            return;
        }
        busy_ = true;
        // Into the focused field, key by key, as a user types.
        SetFocus(nameEdit);
        SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        for (const wchar_t unit : win32::wide(step.typed)) {
            SendMessageW(nameEdit, WM_CHAR, unit, 1);
        }
        if (step.beforeReturn) step.beforeReturn();
        busy_ = false;
        win32::pressButton(dialog, IDOK);
    }

    void record(HWND dialog) {
        seen_.opened = true;
        wchar_t folder[MAX_PATH * 4] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 4, reinterpret_cast<LPARAM>(folder));
        seen_.folder = win32::utf8(folder);
        if (HWND nameEdit = saveDialogNameEdit(dialog)) {
            seen_.typedName = win32::windowTextUtf8(nameEdit);
        }
        if (HWND types = GetDlgItem(dialog, fileTypeListId)) {
            seen_.filterShown = win32::windowTextUtf8(types);
        }
    }

    static inline SaveDialogDriver* current_ = nullptr;
    std::deque<SaveStep> steps_;
    UINT_PTR timer_ = 0;
    ULONGLONG started_ = 0;
    bool busy_ = false;
    HWND answered_ = nullptr;
    SaveDialogSeen seen_;
};

}  // namespace

void startWindows() {
    termCodes.clear();
    shownMessages.clear();
    askedQuestions.clear();
    clipboardTexts.clear();
    createWindows();
    bindHandlers();
    showMainWindow();
    setMessageHook([](std::string_view text, std::string_view caption, MessageIcon icon) {
        shownMessages.push_back({std::string(text), std::string(caption), icon});
    });
    watchClipboard();
    HWND window = mainWindow().window;
    ASSERT_TRUE(win32::waitFor(
        [window] { return IsWindowVisible(window) && GetForegroundWindow() == window; }));
}

void stopWindows() {
    unwatchClipboard();
    setMessageHook(nullptr);
    setQuestionHook(nullptr);
    destroyWindowsForTest();
    termCodes.clear();
}

void click(Button button) {
    HWND target = buttonOf(button);
    ASSERT_NE(target, nullptr);
    click(target);
    if (button == Button::AddMember) {
        ASSERT_TRUE(win32::waitFor([] { return addMemberDialogShown(); }));
    }
}

bool addMemberDialogShown() {
    HWND dialog = addMemberDialog().dialog;
    return dialog != nullptr && IsWindowVisible(dialog);
}

void chooseItem(ListRole list, int index) {
    tavolin::win32::ComboBox* box = listControl(list);
    ASSERT_NE(box, nullptr);
    click(box->field());
    SendMessageW(box->handle(), CB_SHOWDROPDOWN, TRUE, 0);
    HWND shownList = box->list();
    ASSERT_TRUE(win32::waitFor([shownList] { return IsWindowVisible(shownList) != FALSE; }));
    SendMessageW(shownList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT item{};
    ASSERT_NE(SendMessageW(shownList, LB_GETITEMRECT, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(&item)),
              LB_ERR);
    click(shownList, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    ASSERT_TRUE(win32::waitFor([shownList] { return !IsWindowVisible(shownList); }));
    ASSERT_EQ(chosenIndex(list), index);
}

void pressArrowKey(ListRole list, ArrowKey key) {
    HWND field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    SetFocus(field);
    win32::pressKey(field, key == ArrowKey::Up ? VK_UP : VK_DOWN);
}

void typeInto(ListRole list, std::string_view utf8) {
    HWND field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    click(field, {4, 4});
    SendMessageW(field, EM_SETSEL, 0, -1);
    win32::typeText(field, utf8);
}

void finishTyping(ListRole list, FieldEnd end) {
    HWND field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    if (end == FieldEnd::Return) {
        win32::pressKey(field, VK_RETURN);
    } else if (list == ListRole::DialogClassList) {
        click(addMemberDialog().memberNameBox, {30, 12});
    } else {
        click(mainWindow().scheduleGrid->handle(), {100, 100});
    }
}

std::string fieldText(ListRole list) {
    const tavolin::win32::ComboBox* box = listControl(list);
    return box != nullptr ? win32::windowTextUtf8(box->handle()) : std::string();
}

std::vector<Text> items(ListRole list) {
    std::vector<Text> texts;
    for (int i = 0; i < itemCount(list); ++i) texts.push_back(itemText(list, i));
    // The control shows as many items as the program holds.
    const tavolin::win32::ComboBox* box = listControl(list);
    EXPECT_EQ(box != nullptr ? SendMessageW(box->handle(), CB_GETCOUNT, 0, 0) : -1,
              itemCount(list));
    return texts;
}

void typeName(std::string_view utf8) {
    HWND box = addMemberDialog().memberNameBox;
    ASSERT_NE(box, nullptr);
    click(box, {4, 4});
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CLEAR, 0, 0);
    win32::typeText(box, utf8);
    ASSERT_EQ(win32::windowTextUtf8(box), std::string(utf8));
}

std::vector<ShownMessage>& messages() {
    return shownMessages;
}

void answerQuestions(bool yes) {
    setQuestionHook([yes](std::string_view text, std::string_view caption) {
        askedQuestions.push_back({std::string(text), std::string(caption)});
        return yes;
    });
}

std::vector<AskedQuestion>& questions() {
    return askedQuestions;
}

SaveDialogSeen saveViaDialog(std::vector<SaveStep> steps) {
    SaveDialogDriver driver(std::move(steps));
    click(Button::Save);
    return driver.seen();
}

std::string clipboardText() {
    // The system's clipboard manager may hold it for a moment after a change.
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(nullptr) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return {};
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = win32::utf8(characters);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void putOnClipboard(std::string_view utf8) {
    frontend::setClipboardText(tavolin::win32::utf16FromWide(win32::wide(utf8)));
}

std::vector<std::string>& clipboardHistory() {
    return clipboardTexts;
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    return win32::waitFor(done, milliseconds);
}

}  // namespace tavolin::testing
