// The layout table's own consistency: what a slip of one number or name in it would do to a
// window, found before anybody looks at the window. Where each control stands is checked by the
// window tests against numbers of their own.

#include "shell/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolin::layout {
namespace {

struct Placed {
    std::string name;
    Rect rect;
    Shown shown;
};

// Every control and button of the window, as it stands there.
std::vector<Placed> placedIn(Window window) {
    std::vector<Placed> placed;
    for (const ControlPlace& control : windowLayout(window).controls)
        placed.push_back({control.name, control.rect, control.shown});
    if (window == Window::Roster) {
        for (const RosterButtonPlace& button : rosterButtons())
            placed.push_back({button.name, button.rect, button.shown});
    }
    return placed;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

bool seenTogether(Shown a, Shown b) {
    return a == b || a == Shown::Always || b == Shown::Always;
}

constexpr Window everyWindow[] = {Window::Main, Window::AddMemberDialog, Window::Roster};

TEST(Layout, EveryControlLiesInsideItsWindowWithASize) {
    for (const Window window : everyWindow) {
        const WindowLayout& shape = windowLayout(window);
        for (const Placed& control : placedIn(window)) {
            SCOPED_TRACE(std::string(shape.name) + " " + control.name);
            EXPECT_GT(control.rect.width, 0);
            EXPECT_GT(control.rect.height, 0);
            EXPECT_GE(control.rect.left, 0);
            EXPECT_GE(control.rect.top, 0);
            EXPECT_LE(control.rect.left + control.rect.width, shape.size.width);
            EXPECT_LE(control.rect.top + control.rect.height, shape.size.height);
        }
    }
}

// Controls shown at once never cover each other (the credit line lies under the buttons on
// purpose: they draw over it and take its clicks), and the tests find each by a name of its own.
TEST(Layout, ControlsShownTogetherNeitherOverlapNorShareAName) {
    for (const Window window : everyWindow) {
        const std::vector<Placed> placed = placedIn(window);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& a = placed[i];
                const Placed& b = placed[j];
                SCOPED_TRACE(a.name + " / " + b.name);
                EXPECT_NE(a.name, b.name);
                const std::string credit = place(Control::CreditLine).name;
                if (window == Window::Main && (a.name == credit || b.name == credit)) continue;
                EXPECT_FALSE(seenTogether(a.shown, b.shown) && overlap(a.rect, b.rect));
            }
        }
    }
}

TEST(Layout, TheCreditSpanLiesBetweenTheButtonsBesideIt) {
    const Rect roster = place(Control::RosterButton).rect;
    const Rect addMember = place(Control::AddMemberButton).rect;
    EXPECT_GE(creditSpanLeft, roster.left + roster.width);
    EXPECT_LE(creditSpanRight, addMember.left);
}

}  // namespace
}  // namespace tavolin::layout
