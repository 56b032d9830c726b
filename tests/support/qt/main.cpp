// The one main of the window test programs on the Qt front-end: a home folder of the program's
// own, the offscreen platform unless another is named, a QApplication, the web layer.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>

#include "shell/qt/qt_front_end.h"
#include "web/http.h"
#include "windows_test.h"

namespace tavolin::testing {
namespace {

std::filesystem::path homeFolder;

int runTests(int argc, char** argv) {
    // A home folder of its own, so that a test sees anything the program leaves there.
    char pattern[] = "/tmp/tavolin-home-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 2;
    homeFolder = pattern;
    ::setenv("HOME", pattern, 1);
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        ::unsetenv(name);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication application(argc, argv);
        installFrontEnd(makeQtFrontEnd());
        initialiseWebAccess();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(homeFolder, ignored);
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
