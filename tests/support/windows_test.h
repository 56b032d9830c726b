#pragma once
// The base fixture of the window tests, and what the support library's main gives every test
// program: the front-end's platform up (Qt: a QApplication on the offscreen platform), the web
// layer initialised, and a home folder of the program's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "driver.h"
#include "shell/controls.h"

namespace tavolin {
class SampleSite;
}  // namespace tavolin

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

// The windows with the program's requests to the school's site routed to the built-in sample site
// on loopback: one site for the test suite, its record of requests cleared before each test.
class SampleSiteWindowsTest : public WindowsTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static SampleSite& site();
};

// ---- Helpers of the window tests
// ------------------------------------------------------------------

inline constexpr ListRole allLists[] = {ListRole::TermList, ListRole::ClassList,
                                        ListRole::DialogClassList};

inline const char* listName(ListRole list) {
    switch (list) {
        case ListRole::TermList:
            return "term list";
        case ListRole::ClassList:
            return "class list";
        case ListRole::DialogClassList:
            break;
    }
    return "dialog class list";
}

// Counts a list's chosen-item events, with the choice each one found; the event is bound to it
// while it lives and unbound after.
class ChosenSpy {
public:
    explicit ChosenSpy(ListRole list) : event_(eventOf(list)) {
        bindHandler(event_, [this, list] { choices_.push_back(chosenIndex(list)); });
    }
    ~ChosenSpy() { bindHandler(event_, nullptr); }
    ChosenSpy(const ChosenSpy&) = delete;
    ChosenSpy& operator=(const ChosenSpy&) = delete;

    int count() const { return static_cast<int>(choices_.size()); }
    int choiceAt(int event) const { return choices_.at(event); }
    void clear() { choices_.clear(); }

private:
    static ControlEvent eventOf(ListRole list) {
        switch (list) {
            case ListRole::TermList:
                return ControlEvent::TermChosen;
            case ListRole::ClassList:
                return ControlEvent::ClassChosen;
            case ListRole::DialogClassList:
                break;
        }
        return ControlEvent::DialogClassChosen;
    }

    ControlEvent event_;
    std::vector<int> choices_;
};

}  // namespace tavolin::testing
