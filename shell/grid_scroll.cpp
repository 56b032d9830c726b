/*
 * Works out the grid's scroll bars and scroll positions from sizes alone: layOutGridScrolling
 * decides which bars show and lays out each axis in the room left to it, then clampScrollPosition
 * and scrollPositionToShow keep positions inside an axis's maximum.
 */
#include "shell/grid_scroll.h"

#include <algorithm>

namespace tavolin {
namespace {

// With a bar shown, the page is what the view leaves beside a fixed header: view 300, header 60
// and body 300 give page 240 and maximum 60; a header of 300 or more scrolls with the body and the
// page is the whole view.
GridScrollAxis layOutAxis(int view, int header, int body) {
    GridScrollAxis axis;
    axis.view = std::max(0, view);
    axis.barShown = header + body > axis.view;
    axis.headerScrolls = axis.barShown && header >= axis.view;
    const int scrolling = axis.headerScrolls ? header + body : body;
    axis.page = axis.headerScrolls ? axis.view : std::max(0, axis.view - header);
    axis.maximum = axis.barShown ? std::max(0, scrolling - axis.page) : 0;
    return axis;
}

}  // namespace

GridScrollLayout layOutGridScrolling(int areaWidth, int areaHeight, const GridExtent& extent,
                                     int barExtent) {
    const int width = extent.headerWidth + extent.bodyWidth;
    const int height = extent.headerHeight + extent.bodyHeight;
    bool acrossBar = width > areaWidth;
    bool downBar = height > areaHeight;
    // A bar along one edge narrows the room in the other direction, which may then need its own.
    acrossBar = acrossBar || (downBar && width > areaWidth - barExtent);
    downBar = downBar || (acrossBar && height > areaHeight - barExtent);

    GridScrollLayout layout;
    layout.across =
        layOutAxis(areaWidth - (downBar ? barExtent : 0), extent.headerWidth, extent.bodyWidth);
    layout.down = layOutAxis(areaHeight - (acrossBar ? barExtent : 0), extent.headerHeight,
                             extent.bodyHeight);
    return layout;
}

int clampScrollPosition(int position, const GridScrollAxis& axis) {
    return std::clamp(position, 0, axis.maximum);
}

// A span that starts before the view, or cannot fit the page, goes to its start; one ending past
// the page is brought in to its end: page 240, position 0, start 240 and size 60 give 60.
int scrollPositionToShow(int position, int start, int size, const GridScrollAxis& axis) {
    if (start < position || size >= axis.page) {
        return clampScrollPosition(start, axis);
    }
    if (start + size > position + axis.page) {
        return clampScrollPosition(start + size - axis.page, axis);
    }
    return clampScrollPosition(position, axis);
}

}  // namespace tavolin
