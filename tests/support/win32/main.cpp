// The one main of the window test programs on the Win32 front-end: a profile folder of the
// program's own, the front-end's start-up, the web layer.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/win32/win32_front_end.h"
#include "web/http.h"
#include "windows_test.h"

namespace tavolin::testing {
namespace {

std::filesystem::path homeFolder;

int runTests(int argc, char** argv) {
    // A profile folder of its own, so that a test sees anything the program leaves there.
    std::error_code failed;
    homeFolder = std::filesystem::temp_directory_path(failed) /
                 ("tavolin-home-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(homeFolder, failed);
    if (failed) {
        std::fprintf(stderr, "cannot make the test home folder %s: %s\n",
                     homeFolder.string().c_str(), failed.message().c_str());
        return 2;
    }
    for (const wchar_t* name : {L"USERPROFILE", L"HOME", L"APPDATA", L"LOCALAPPDATA"}) {
        SetEnvironmentVariableW(name, homeFolder.c_str());
    }
    int result = 0;
    installFrontEnd(makeWin32FrontEnd());
    if (const int failure = installedFrontEnd()->startUp(argc, argv); failure != 0) return failure;
    initialiseWebAccess();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
    std::filesystem::remove_all(homeFolder, failed);
    return result;
}

}  // namespace

const std::filesystem::path& testHomeFolder() {
    return homeFolder;
}

}  // namespace tavolin::testing

int main(int argc, char** argv) {
    return tavolin::testing::runTests(argc, argv);
}
