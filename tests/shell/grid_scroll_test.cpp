// The grid's scroll arithmetic, without a window.

#include "shell/grid_scroll.h"

#include <gtest/gtest.h>

namespace tavolin {
namespace {

// Width of either scroll bar in pixels; each bar shown takes this much from the other axis's room,
// so a bar can make the other axis need one too.
constexpr int bar = 16;

// The standard grid: a 60-pixel header column and five body columns, a 50-pixel header row and
// seven body rows, inside the 364 x 404 pixels within the border.
constexpr GridExtent standard{60, 300, 50, 350};

// The bars depend on each other: a 370 x 399 area is 1 pixel short in height, the bar for the rows
// leaves 354 of the 360 columns' width, so both bars show and the across maximum is 360 - 354 = 6.
TEST(GridScrolling, BarsOnlyWhenTheCellsDoNotFit) {
    struct Row {
        const char* name;
        int areaWidth;
        int areaHeight;
        GridExtent extent;
        bool acrossBar;
        bool downBar;
        bool headerColumnScrolls;
        int acrossMaximum;
        int downMaximum;
    };
    // The maximum is the whole extent less the view: at 359 wide, both bars show, and the across
    // maximum is 360 - 343 = 17.
    const Row rows[] = {
        {"standard sizes fit", 364, 404, standard, false, false, false, 0, 0},
        {"exactly fitting needs no bar", 360, 400, standard, false, false, false, 0, 0},
        {"one pixel too wide, and the bar takes the rows' room", 359, 404, standard, true, true,
         false, 360 - (359 - bar), 400 - (404 - bar)},
        {"too wide with room left below", 300, 500, standard, true, false, false, 60, 0},
        {"too tall with room left beside", 500, 300, standard, false, true, false, 0, 100},
        {"the bar for the rows makes the columns too wide", 370, 399, standard, true, true, false,
         360 - (370 - bar), 400 - (399 - bar)},
        {"a header wider than the room scrolls with the body",
         364,
         404,
         {400, 300, 50, 350},
         true,
         true,
         true,
         700 - (364 - bar),
         400 - (404 - bar)},
        {"a header that leaves a pixel stays in place",
         364,
         500,
         {363, 300, 50, 350},
         true,
         false,
         false,
         300 - 1,
         0},
        {"no room at all", 0, 0, standard, true, true, true, 360, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GridScrollLayout layout =
            layOutGridScrolling(row.areaWidth, row.areaHeight, row.extent, bar);
        EXPECT_EQ(layout.across.barShown, row.acrossBar);
        EXPECT_EQ(layout.down.barShown, row.downBar);
        EXPECT_EQ(layout.across.headerScrolls, row.headerColumnScrolls);
        EXPECT_EQ(layout.across.maximum, row.acrossMaximum);
        EXPECT_EQ(layout.down.maximum, row.downMaximum);
        // The view is the area less any bar across it, clamped at zero, so the 0 x 0 area gives 0
        // rather than -16.
        EXPECT_EQ(layout.across.view, std::max(0, row.areaWidth - (row.downBar ? bar : 0)));
        EXPECT_EQ(layout.down.view, std::max(0, row.areaHeight - (row.acrossBar ? bar : 0)));
        // Scrolled to its end, the scrolling part ends exactly at the edge of its room.
        const int scrolling =
            row.extent.bodyWidth + (layout.across.headerScrolls ? row.extent.headerWidth : 0);
        // The page is the scrolling view, so maximum plus page covers the scrolling cells. At 359
        // wide the page is 343 - 60 = 283, and 17 + 283 = 300. A 363-pixel fixed header leaves a
        // page of 1, so the maximum is 299.
        if (layout.across.barShown) {
            EXPECT_EQ(layout.across.maximum + layout.across.page, scrolling);
        }
    }
}

TEST(GridScrolling, ScrollsAsLittleAsNeededToShowACell) {
    GridScrollAxis axis;
    axis.barShown = true;
    // With a page of 100 and a maximum of 200, positions run from 0 to 200. A cell at 120 of size
    // 60 ends at 180, so showing it needs 180 - 100 = 80.
    axis.page = 100;
    axis.maximum = 200;
    struct Row {
        const char* name;
        int position;
        int start;
        int size;
        int expected;
    };
    // A cell taller than the page is shown from its start. A cell whose end would need 240 is
    // clamped to 200.
    const Row rows[] = {
        {"already in view", 50, 60, 60, 50},
        {"before the view", 100, 60, 60, 60},
        {"after the view", 0, 120, 60, 80},
        {"larger than the page: from its start", 0, 120, 150, 120},
        {"past the end is clamped", 0, 280, 60, 200},
        {"from a position out of range", 500, 150, 10, 150},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(scrollPositionToShow(row.position, row.start, row.size, axis), row.expected);
    }
    // Out-of-range positions clamp to the nearest end.
    EXPECT_EQ(clampScrollPosition(-5, axis), 0);
    EXPECT_EQ(clampScrollPosition(201, axis), 200);
}

}  // namespace
}  // namespace tavolin
