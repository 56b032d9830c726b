#pragma once
// The schedule grid's scrolling as plain arithmetic, shared by every front-end's grid: which
// scroll bars the grid needs, how far each scrolls, and where it scrolls to show a cell. Sizes are
// pixels. The header row and column stay in place while the body scrolls under them, unless a
// header alone takes all the room, in which case it scrolls with the body so that every cell can
// still be reached.

namespace tavolin {

// One direction (across or down) of the grid.
struct GridScrollAxis {
    bool barShown = false;
    bool headerScrolls = false;
    // The room for cells in this direction once the other direction's bar has taken its share.
    int view = 0;
    // The part that scrolls: how much of it is in view, and the largest scroll position.
    int page = 0;
    int maximum = 0;
};

struct GridScrollLayout {
    GridScrollAxis across;  // columns; its bar lies along the bottom edge
    GridScrollAxis down;    // rows; its bar lies along the right edge
};

struct GridExtent {
    int headerWidth = 0;  // column 0
    int bodyWidth = 0;    // columns 1..5
    int headerHeight = 0;
    int bodyHeight = 0;
};

// `area` is the room inside the grid's border; a bar takes `barExtent` pixels across itself. A bar
// is shown when, and only when, the cells do not fit: the room the other bar leaves is what
// counts, so one bar can bring the other.
GridScrollLayout layOutGridScrolling(int areaWidth, int areaHeight, const GridExtent& extent,
                                     int barExtent);

// A scroll position kept inside 0..maximum.
int clampScrollPosition(int position, const GridScrollAxis& axis);

// The scroll position nearest to `position` that shows the scrolling part's span
// [start, start + size) whole, or from its start when it is larger than the page. `start` counts
// from the scrolling part's beginning (the first body cell, or the header when it scrolls).
int scrollPositionToShow(int position, int start, int size, const GridScrollAxis& axis);

}  // namespace tavolin
