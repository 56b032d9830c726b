// The Win32 front-end's event pump and the way onto the user-interface thread. Apart from
// start-up, so that the windows alone (tools, benchmarks) need nothing of the web layer's
// requests.

#include "shell/win32/event_pump.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "shell/win32/app_windows.h"
#include "shell/win32/win32_front_end.h"

namespace tavolin {
namespace win32 {
namespace {

constexpr wchar_t postBoxClass[] = L"TavolinUiThread";
constexpr UINT runPostedWork = WM_APP + 1;

// The window that receives the work posted to the user-interface thread; a message-only window
// of that thread.
std::atomic<HWND> postBox{nullptr};
std::mutex postedMutex;
std::deque<std::function<void()>> postedWork;

// One piece of work per wake-up: between two pieces the thread goes back to its loop, where
// what the user does and what needs painting comes first (dispatch).
void runPosted() {
    std::function<void()> work;
    {
        const std::lock_guard lock(postedMutex);
        if (postedWork.empty()) return;
        work = std::move(postedWork.front());
        postedWork.pop_front();
    }
    work();
}

void deliver(MSG& message) {
    if (takeDialogKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// The input, paints and timers waiting in the queue. The system hands posted messages out before
// them, and a batch whose every step posts the next would keep the windows from answering (and
// from painting) until its end. Bounded, should a window keep asking to be painted.
void deliverWaiting() {
    constexpr int most = 64;
    MSG waiting;
    for (int i = 0;
         i < most && PeekMessageW(&waiting, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_PAINT);
         ++i) {
        if (waiting.message == WM_QUIT) {
            // The loop that waits for it must still see it.
            PostQuitMessage(static_cast<int>(waiting.wParam));
            return;
        }
        deliver(waiting);
    }
    for (int i = 0; i < most && PeekMessageW(&waiting, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); ++i)
        deliver(waiting);
}

LRESULT CALLBACK postBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == runPostedWork) {
        runPosted();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool openPostBox() {
    if (postBox.load() != nullptr) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &postBoxProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = postBoxClass;
    RegisterClassExW(&windowClass);
    HWND box = CreateWindowExW(0, postBoxClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    postBox.store(box);
    return box != nullptr;
}

void dispatch(MSG& message) {
    if (message.message == runPostedWork && message.hwnd != nullptr &&
        message.hwnd == postBox.load()) {
        deliverWaiting();
    }
    deliver(message);
}

void postToUiThread(std::function<void()> work) {
    HWND box = postBox.load();
    if (box == nullptr || !work) return;
    {
        const std::lock_guard lock(postedMutex);
        postedWork.push_back(std::move(work));
    }
    // One wake-up per piece of work; a wake-up that finds the queue empty does nothing.
    PostMessageW(box, runPostedWork, 0, 0);
}

}  // namespace win32

void Win32FrontEnd::pumpEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The loop that waits for it must still see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        win32::dispatch(message);
    }
}

void Win32FrontEnd::postToUiThread(std::function<void()> work) {
    win32::postToUiThread(std::move(work));
}

}  // namespace tavolin
