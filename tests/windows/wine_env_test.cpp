// The environment every Windows test relies on, checked under the Wine runner: the ANSI code page
// of the run, what Windows' own code pages can and cannot convert, loopback sockets and an HTTP
// server on them, windows with Chinese text drawn in a font that has its glyphs, the display DPI,
// and exit codes that reach the parent whichever way a program with a window ends.
//
// Run as `wine_env_test --window-child HOW CODE` it is the child of the exit-code tests: it shows a
// window and ends by HOW (return, ExitProcess, TerminateProcess) with CODE.

// Winsock 2 before windows.h, which would otherwise bring in the old Winsock.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kWeekdayGbk[] = "\xD0\xC7\xC6\xDA\xD2\xBB";  // 星期一
const wchar_t kWeekday[] = L"星期一";
const wchar_t kCaption[] = L"空闲时间表";
const wchar_t kLabel[] = L"星期一 第一节：张三、李四";
const char kLabelGbk[] =
    "\xD0\xC7\xC6\xDA\xD2\xBB \xB5\xDA\xD2\xBB\xBD\xDA\xA3\xBA\xD5\xC5\xC8\xFD"
    "\xA1\xA2\xC0\xEE\xCB\xC4";

std::wstring environmentVariable(const wchar_t* name) {
    wchar_t value[256];
    DWORD length = GetEnvironmentVariableW(name, value, 256);
    return length > 0 && length < 256 ? std::wstring(value, length) : std::wstring();
}

// The runner's settings of this run, as Wine hands the host's environment to the program.
UINT expectedAnsiCodePage() {
    std::wstring locale = environmentVariable(L"LC_ALL");
    if (locale.rfind(L"zh_CN", 0) == 0) return 936;
    if (locale.rfind(L"en_US", 0) == 0) return 1252;
    return 0;
}

int expectedDpi() {
    std::wstring dpi = environmentVariable(L"TAVOLIN_WINE_DPI");
    return dpi.empty() ? 96 : _wtoi(dpi.c_str());
}

std::wstring windowText(HWND window) {
    wchar_t text[256];
    int length = GetWindowTextW(window, text, 256);
    return std::wstring(text, length);
}

// A top-level window with a Chinese caption and a label in the system's message font, as the
// program's windows are; it counts the paints it is sent.
struct ChineseWindow {
    HWND frame = nullptr;
    HWND label = nullptr;
    HFONT font = nullptr;
    int paints = 0;
    int frameRepaints = 0;
    bool destroyed = false;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ChineseWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<ChineseWindow*>(
                reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self != nullptr) {
            if (message == WM_PAINT) ++self->paints;
            if (message == WM_NCPAINT) ++self->frameRepaints;
            if (message == WM_NCDESTROY) self->destroyed = true;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    ChineseWindow() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"TavolinWineEnvWindow";
        RegisterClassW(&windowClass);  // fails harmlessly when a former window registered it
        frame = CreateWindowExW(0, windowClass.lpszClassName, kCaption, WS_OVERLAPPEDWINDOW, 40, 40,
                                420, 160, nullptr, nullptr, instance, this);
        label = CreateWindowExW(0, L"STATIC", kLabel, WS_CHILD | WS_VISIBLE, 12, 12, 380, 28, frame,
                                nullptr, instance, nullptr);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = CreateFontIndirectW(&metrics.lfMessageFont);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ~ChineseWindow() {
        if (frame != nullptr && IsWindow(frame)) DestroyWindow(frame);
        DeleteObject(font);
    }
    ChineseWindow(const ChineseWindow&) = delete;
    ChineseWindow& operator=(const ChineseWindow&) = delete;

    // Shows the window and dispatches messages until it has been painted, or the time is up.
    bool showAndWaitForPaint(DWORD milliseconds) {
        ShowWindow(frame, SW_SHOW);
        UpdateWindow(frame);
        DWORD start = GetTickCount();
        while (paints == 0 && GetTickCount() - start < milliseconds) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(5);
        }
        return paints > 0;
    }
};

int runWindowChild(const std::string& how, int code) {
    ChineseWindow window;
    if (window.frame == nullptr || !window.showAndWaitForPaint(10000)) return 200;
    if (how == "ExitProcess") ExitProcess(static_cast<UINT>(code));
    // The way the program ends once its clean-ups are done, without a DLL-detach shutdown.
    if (how == "TerminateProcess") TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    if (how != "return") return 201;
    DestroyWindow(window.frame);
    return code;
}

// ---- Code pages -------------------------------------------------------------------------------

TEST(WineCodePage, AnsiCodePageFollowsTheHostLocale) {
    UINT expected = expectedAnsiCodePage();
    ASSERT_NE(expected, 0u) << "the runner sets LC_ALL to zh_CN.UTF-8 or en_US.UTF-8";
    EXPECT_EQ(GetACP(), expected);
}

TEST(WineCodePage, Gbk936ConvertsChineseButLosesWhatIsOutsideGbk) {
    wchar_t wide[16]{};
    int length = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, kWeekdayGbk, 6, wide, 16);
    EXPECT_EQ(std::wstring(wide, length), kWeekday);

    char narrow[16]{};
    length = WideCharToMultiByte(936, 0, kWeekday, 3, narrow, 16, nullptr, nullptr);
    EXPECT_EQ(std::string(narrow, length), kWeekdayGbk);

    // U+20000 is in GB18030 but not in GBK: code page 936 puts the default character in its place.
    const wchar_t outsideGbk[] = {0xD840, 0xDC00};
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(936, 0, outsideGbk, 2, narrow, 16, nullptr, &usedDefault);
    EXPECT_TRUE(usedDefault);

    // GB18030's four-byte form of U+0080 is no character of code page 936.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, "\x81\x30\x81\x30", 4, wide, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

// Why the program carries its own GB18030 codec: Wine has no code page 54936.
TEST(WineCodePage, HasNoGb18030CodePage) {
    EXPECT_FALSE(IsValidCodePage(54936));
    wchar_t wide[16];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(54936, 0, kWeekdayGbk, 6, wide, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---- Sockets ----------------------------------------------------------------------------------

class WineSockets : public testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }

    static sockaddr_in loopback(u_short port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    static u_short portOf(SOCKET s) {
        sockaddr_in address{};
        int length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
};

TEST_F(WineSockets, LoopbackServerAndClientExchangeBytes) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(listener, INVALID_SOCKET);
    sockaddr_in address = loopback(0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    address = loopback(portOf(listener));

    // Every byte value, GBK text and more than one socket buffer's worth.
    std::string sent(kWeekdayGbk);
    for (int i = 0; i < 300000; ++i) sent += static_cast<char>(i * 7 % 256);

    // The server echoes everything until the client has sent all, then closes.
    std::thread server([listener] {
        SOCKET peer = accept(listener, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return;
        char buffer[8192];
        int received;
        while ((received = recv(peer, buffer, sizeof buffer, 0)) > 0) {
            for (int done = 0; done < received;) {
                int n = send(peer, buffer + done, received - done, 0);
                if (n <= 0) break;
                done += n;
            }
        }
        closesocket(peer);
    });

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << WSAGetLastError();
    // The echo is read while sending, so that neither side blocks on a full buffer.
    std::string echoed;
    std::thread reader([client, &echoed] {
        char buffer[8192];
        int received;
        while ((received = recv(client, buffer, sizeof buffer, 0)) > 0)
            echoed.append(buffer, received);
    });
    for (size_t done = 0; done < sent.size();) {
        int n = send(client, sent.data() + done, static_cast<int>(sent.size() - done), 0);
        ASSERT_GT(n, 0) << WSAGetLastError();
        done += static_cast<size_t>(n);
    }
    shutdown(client, SD_SEND);
    reader.join();
    server.join();
    closesocket(client);
    closesocket(listener);
    EXPECT_EQ(echoed.size(), sent.size());
    EXPECT_TRUE(echoed == sent);
}

TEST_F(WineSockets, ConnectionToAClosedPortIsRefused) {
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopback(0);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    address = loopback(portOf(probe));
    closesocket(probe);

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(client);
}

// The test servers of the request tests are cpp-httplib servers on loopback.
TEST_F(WineSockets, HttplibServerAnswersOnLoopback) {
    httplib::Server server;
    server.Get("/page", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Set-Cookie", "term=" + request.get_param_value("term") + "; path=/");
        response.set_content(kWeekdayGbk, "text/html; charset=gb2312");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&server] { server.listen_after_bind(); });

    httplib::Client client("127.0.0.1", port);
    auto response = client.Get("/page?term=2024-2025-1");
    server.stop();
    serving.join();
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, kWeekdayGbk);
    EXPECT_EQ(response->get_header_value("Set-Cookie"), "term=2024-2025-1; path=/");
}

// ---- Windows ----------------------------------------------------------------------------------

TEST(WineWindows, ChineseWindowIsShownPaintedAndDestroyed) {
    ChineseWindow window;
    ASSERT_NE(window.frame, nullptr);
    ASSERT_NE(window.label, nullptr);
    ASSERT_TRUE(window.showAndWaitForPaint(5000)) << "no WM_PAINT within 5 s";
    EXPECT_TRUE(IsWindowVisible(window.frame));
    EXPECT_GT(window.frameRepaints, 0) << "the frame was never drawn";
    EXPECT_EQ(windowText(window.frame), kCaption);
    EXPECT_EQ(windowText(window.label), kLabel);
    if (GetACP() == 936) {  // the ANSI functions hand out GBK, as on a Chinese Windows
        char narrow[128];
        int length = GetWindowTextA(window.label, narrow, sizeof narrow);
        EXPECT_EQ(std::string(narrow, length), kLabelGbk);
    }

    HWND frame = window.frame;
    EXPECT_TRUE(DestroyWindow(frame));
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(window.destroyed);
}

// What a character looks like in a font: its pixels, drawn black on white.
std::vector<DWORD> drawnCharacter(HFONT font, wchar_t character) {
    const int size = 48;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, &character, 1);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits),
                              static_cast<const DWORD*>(bits) + size * size);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// Without the prefix's font mapping Wine's UI fonts (Tahoma and what falls back to it: the system
// font, the dialogs' "MS Shell Dlg 2") draw every Chinese character as the same empty box.
TEST(WineWindows, UiFontsDrawChineseCharacters) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    auto named = [](const wchar_t* face) {
        LOGFONTW font{};
        font.lfHeight = -16;
        font.lfCharSet = DEFAULT_CHARSET;
        wcscpy(font.lfFaceName, face);
        return CreateFontIndirectW(&font);
    };
    struct Row {
        const char* name;
        HFONT font;
        bool owned;
    };
    const Row rows[] = {
        {"message font", CreateFontIndirectW(&metrics.lfMessageFont), true},
        {"caption font", CreateFontIndirectW(&metrics.lfCaptionFont), true},
        {"system font", static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), false},
        {"default GUI font", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false},
        {"MS Shell Dlg", named(L"MS Shell Dlg"), true},
        {"MS Shell Dlg 2", named(L"MS Shell Dlg 2"), true},
        {"Tahoma", named(L"Tahoma"), true},
        {"SimSun", named(L"SimSun"), true},
        {"宋体", named(L"宋体"), true},
        {"Microsoft YaHei", named(L"Microsoft YaHei"), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DWORD> first = drawnCharacter(row.font, L'星');
        std::vector<DWORD> second = drawnCharacter(row.font, L'期');
        EXPECT_NE(std::count(first.begin(), first.end(), first.front()),
                  static_cast<long>(first.size()))
            << "nothing drawn";
        EXPECT_NE(first, second) << "two characters drawn alike: boxes";
        if (row.owned) DeleteObject(row.font);
    }
}

// Wine's own fonts: Marlett draws the buttons of the window frames (without it they show letters).
TEST(WineWindows, FrameButtonsFontIsThere) {
    HFONT marlett =
        CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett");
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, marlett);
    wchar_t face[LF_FACESIZE];
    GetTextFaceW(screen, LF_FACESIZE, face);
    EXPECT_STREQ(face, L"Marlett");
    SelectObject(screen, old);
    DeleteObject(marlett);
    ReleaseDC(nullptr, screen);
}

TEST(WineWindows, DisplayDpiIsTheRunsDpi) {
    int dpi = expectedDpi();
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), dpi);
    ReleaseDC(nullptr, screen);

    // The system's UI font is 9 points at every DPI.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(metrics.lfMessageFont.lfHeight, -MulDiv(9, dpi, 72));

    // Newer than Windows 7, so looked up at run time as the program does.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    ASSERT_NE(getDpiForWindow, nullptr);
    ChineseWindow window;
    EXPECT_EQ(getDpiForWindow(window.frame), static_cast<UINT>(dpi));
}

TEST(WineWindows, ExitCodeComesThroughAfterAWindow) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    struct Row {
        const wchar_t* how;
        DWORD code;
    };
    const Row rows[] = {{L"return", 5},
                        {L"ExitProcess", 37},
                        {L"TerminateProcess", 0},
                        {L"TerminateProcess", 41},
                        {L"TerminateProcess", 1000}};
    for (const Row& row : rows) {
        std::wstring command = L"\"" + std::wstring(self) + L"\" --window-child " + row.how + L" " +
                               std::to_wstring(row.code);
        SCOPED_TRACE(testing::Message()
                     << "child ends by " << std::string(row.how, row.how + wcslen(row.how))
                     << " with " << row.code);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process))
            << GetLastError();
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, row.code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--window-child") == 0) {
        return runWindowChild(argv[2], std::atoi(argv[3]));
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
