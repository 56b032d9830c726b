#pragma once
// The base fixture of the window tests, and what the support library's main gives every test
// program: the front-end's platform up (Qt: a QApplication on the offscreen platform), the web
// layer initialised, and a home folder of the program's own.

#include <gtest/gtest.h>

#include <filesystem>

#include "driver.h"

namespace tavolin::testing {

// A fresh home folder for this test program, removed when it ends, so that a test sees anything
// the program leaves in the home.
const std::filesystem::path& testHomeFolder();

// The windows started in SetUp and stopped in TearDown, as the executables run them.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { startWindows(); }
    void TearDown() override { stopWindows(); }
};

}  // namespace tavolin::testing
