// The schedule grid's model, without a window: what every front-end's grid shows, where a point
// falls, what a drag, a key and an edit do. The viewport is the standard grid's room inside its
// border (364 x 404 from 2, 2), scroll bars 16 pixels thick.

#include "shell/grid_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolin {
namespace {

constexpr GridRect standardViewport{2, 2, 364, 404};
constexpr int bar = 16;

class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setChangeListener([this] { ++changes; });
        grid.setViewport(standardViewport, bar);
        changes = 0;
    }

    // Drags the right edge of `column` by `by` pixels.
    void dragColumnEdge(int column, int by) {
        const GridRect cell = grid.cellRect(1, column);
        const GridPoint from{cell.right(), cell.top + cell.height / 2};
        grid.mousePressed(from);
        grid.mouseMoved({from.x + by, from.y});
        grid.mouseReleased();
    }

    GridModel grid;
    int changes = 0;
};

TEST_F(GridModelTest, CellsKeepTheirStoredBytesAndTheGridItsBounds) {
    grid.setCellText(1, 1, "A\x81");
    grid.setCellText(7, 5, "\xd5\xc5\xc8\xfd");  // 张三
    EXPECT_EQ(grid.cellText(1, 1), "A\x81");
    EXPECT_EQ(grid.shownText(1, 1), u"A\uFFFD");
    EXPECT_EQ(grid.shownText(7, 5), u"张三");
    EXPECT_EQ(changes, 2);
    for (const GridCell outside : {GridCell{8, 1}, GridCell{1, 6}, GridCell{-1, 0}}) {
        SCOPED_TRACE(std::to_string(outside.row) + "," + std::to_string(outside.column));
        grid.setCellText(outside.row, outside.column, "x");
        EXPECT_EQ(grid.cellText(outside.row, outside.column), "");
        EXPECT_TRUE(grid.cellRect(outside.row, outside.column).isEmpty());
    }
    EXPECT_EQ(changes, 2);
}

TEST_F(GridModelTest, StandardSizesFitWithoutScrollBars) {
    for (int row = 0; row < GridModel::rowCount; ++row) {
        for (int column = 0; column < GridModel::columnCount; ++column) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const GridRect expected{2 + 60 * column, 2 + 50 * row, 60, 50};
            EXPECT_EQ(grid.cellRect(row, column), expected);
            EXPECT_EQ(grid.visibleCellRect(row, column), expected);
        }
    }
    EXPECT_FALSE(grid.scrolling().across.barShown);
    EXPECT_FALSE(grid.scrolling().down.barShown);
    EXPECT_EQ(grid.cellsView(), standardViewport);
    EXPECT_EQ(grid.wheel(false), GridWheel::None);
}

TEST_F(GridModelTest, PointsFallOnGridLinesWithinTheGripAndOnBodyCells) {
    using Kind = GridLine::Kind;
    struct Row {
        const char* name;
        GridPoint point;
        GridLine line;
        bool bodyCell;
        GridCell cell;
    };
    // Column 2's right edge is x = 181, row 3's bottom edge y = 201.
    const Row rows[] = {
        {"a body cell's middle", {150, 175}, {}, true, {3, 2}},
        {"on a column edge", {181, 175}, {Kind::ColumnEdge, 2}, true, {3, 2}},
        {"two pixels right of it", {183, 175}, {Kind::ColumnEdge, 2}, true, {3, 3}},
        {"three pixels right of it", {184, 175}, {}, true, {3, 3}},
        {"on a row edge", {150, 201}, {Kind::RowEdge, 3}, true, {3, 2}},
        {"two pixels above it", {150, 199}, {Kind::RowEdge, 3}, true, {3, 2}},
        {"a header cell", {30, 25}, {}, false, {}},
        {"the header column's edge", {61, 125}, {Kind::ColumnEdge, 0}, false, {}},
        {"outside the cells", {370, 175}, {}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(grid.lineAt(row.point), row.line);
        const std::optional<GridCell> cell = grid.bodyCellAt(row.point);
        ASSERT_EQ(cell.has_value(), row.bodyCell);
        if (cell) {
            EXPECT_EQ(*cell, row.cell);
        }
    }
}

TEST_F(GridModelTest, DraggingALineResizesDownToTheSmallestSize) {
    const GridRect body = grid.cellRect(2, 2);
    const GridPoint edge{body.right(), body.top + 10};
    EXPECT_EQ(grid.mouseMoved(edge), GridCursor::ResizeColumn);
    grid.mousePressed(edge);
    ASSERT_TRUE(grid.dragging());
    EXPECT_EQ(grid.mouseMoved({edge.x + 20, edge.y + 30}), GridCursor::ResizeColumn);
    EXPECT_EQ(grid.columnWidth(2), 80);
    EXPECT_EQ(grid.mouseMoved({edge.x - 200, edge.y}), GridCursor::ResizeColumn);
    EXPECT_EQ(grid.columnWidth(2), GridModel::smallestSize);
    grid.mouseReleased();
    EXPECT_FALSE(grid.dragging());
    EXPECT_EQ(grid.rowHeight(2), 50);
    EXPECT_EQ(grid.mouseMoved({150, 175}), GridCursor::Normal);

    // A press on a cell makes it current and drags nothing.
    const GridRect corner = grid.cellRect(7, 5);
    grid.mousePressed({corner.left + 10, corner.top + 10});
    EXPECT_FALSE(grid.dragging());
    EXPECT_EQ(grid.current(), (GridCell{7, 5}));
}

// Scroll bars only once the cells no longer fit; positions stay in range, the keys bring the
// current cell into view and an edited cell that scrolls away has nowhere to show its editor.
TEST_F(GridModelTest, ScrollingKeepsInRangeAndFollowsTheCurrentCell) {
    dragColumnEdge(2, 4);
    EXPECT_FALSE(grid.scrolling().across.barShown);
    dragColumnEdge(2, 1);
    ASSERT_TRUE(grid.scrolling().across.barShown);
    // The bar along the bottom takes the last row's room, so the rows need one too.
    ASSERT_TRUE(grid.scrolling().down.barShown);
    EXPECT_EQ(grid.horizontalBarRect(), (GridRect{2, 2 + 404 - bar, 364 - bar, bar}));
    EXPECT_EQ(grid.wheel(false), GridWheel::Rows);
    EXPECT_EQ(grid.wheel(true), GridWheel::Columns);

    const int maximum = grid.scrolling().across.maximum;
    EXPECT_GT(maximum, 0);
    grid.setHorizontalScroll(maximum + 100);
    EXPECT_EQ(grid.horizontalScroll(), maximum);
    grid.setHorizontalScroll(-5);
    EXPECT_EQ(grid.horizontalScroll(), 0);

    // Far wider: the far corner is out of view until the keys go there.
    dragColumnEdge(2, 300);
    EXPECT_TRUE(grid.visibleCellRect(7, 5).isEmpty());
    for (int step = 0; step < 6; ++step) {
        grid.keyPressed(GridKey::Down);
        EXPECT_EQ(grid.keyPressed(GridKey::Right), GridKeyAction::Moved);
    }
    EXPECT_EQ(grid.current(), (GridCell{7, 5}));
    EXPECT_EQ(grid.visibleCellRect(7, 5), grid.cellRect(7, 5));
    EXPECT_EQ(grid.horizontalScroll(), grid.scrolling().across.maximum);
    ASSERT_TRUE(grid.startEditing());
    EXPECT_FALSE(grid.editorRect().isEmpty());
    grid.setHorizontalScroll(0);
    grid.setVerticalScroll(0);
    EXPECT_TRUE(grid.editorRect().isEmpty());

    // Dragged back where its edge shows: no bar, and nothing scrolled.
    grid.finishEditing(true, u"");
    grid.setHorizontalScroll(grid.scrolling().across.maximum);
    dragColumnEdge(2, -305);
    EXPECT_FALSE(grid.scrolling().across.barShown);
    EXPECT_FALSE(grid.scrolling().down.barShown);
    EXPECT_EQ(grid.horizontalScroll(), 0);
    EXPECT_EQ(grid.verticalScroll(), 0);
}

TEST_F(GridModelTest, KeysMoveWithinTheBodyAndAskToEdit) {
    struct Row {
        const char* name;
        GridCell from;
        GridKey key;
        GridKeyAction action;
        GridCell to;
    };
    const Row rows[] = {
        {"up stays below the header row", {1, 3}, GridKey::Up, GridKeyAction::Moved, {1, 3}},
        {"left stays right of the header column",
         {4, 1},
         GridKey::Left,
         GridKeyAction::Moved,
         {4, 1}},
        {"down", {4, 1}, GridKey::Down, GridKeyAction::Moved, {5, 1}},
        {"down stops at Sunday", {7, 2}, GridKey::Down, GridKeyAction::Moved, {7, 2}},
        {"right stops at the evening", {3, 5}, GridKey::Right, GridKeyAction::Moved, {3, 5}},
        {"F2 edits", {2, 2}, GridKey::F2, GridKeyAction::StartEditing, {2, 2}},
        {"Return edits", {2, 2}, GridKey::Return, GridKeyAction::StartEditing, {2, 2}},
        {"Escape does nothing", {2, 2}, GridKey::Escape, GridKeyAction::None, {2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.setCurrent(row.from);
        EXPECT_EQ(grid.keyPressed(row.key), row.action);
        EXPECT_EQ(grid.current(), row.to);
    }
    EXPECT_EQ(GridModel::editorKeyPressed(GridKey::Return), EditorKeyAction::Commit);
    EXPECT_EQ(GridModel::editorKeyPressed(GridKey::Escape), EditorKeyAction::Cancel);
    EXPECT_EQ(GridModel::editorKeyPressed(GridKey::Up), EditorKeyAction::None);
}

// An edit the user did not change keeps the cell's bytes, also bytes that do not decode; a changed
// one is stored as typed; a dropped one changes nothing.
TEST_F(GridModelTest, EditingKeepsUnchangedBytesAndStoresWhatWasTyped) {
    grid.setCellText(1, 1, "A\x81");
    grid.setCurrent({1, 1});
    std::optional<GridModel::EditStart> start = grid.startEditing();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text, u"A\uFFFD");
    EXPECT_TRUE(start->selectAll);
    EXPECT_FALSE(grid.startEditing()) << "already editing";
    EXPECT_TRUE(grid.finishEditing(true, u"A\uFFFD"));
    EXPECT_EQ(grid.cellText(1, 1), "A\x81");
    EXPECT_FALSE(grid.finishEditing(true, u"late"));

    start = grid.startEditing(u"W");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text, u"W");
    EXPECT_FALSE(start->selectAll);
    EXPECT_EQ(grid.editingCell(), (GridCell{1, 1}));
    EXPECT_TRUE(grid.finishEditing(true, u"Wu李😀"));
    EXPECT_EQ(grid.cellText(1, 1), utf8ToText("Wu李😀"));

    grid.startEditing();
    EXPECT_TRUE(grid.finishEditing(false, u"gone"));
    EXPECT_EQ(grid.cellText(1, 1), utf8ToText("Wu李😀"));
    EXPECT_FALSE(grid.editing());

    // A double click edits a body cell, never a header or a grid line.
    EXPECT_TRUE(grid.mouseDoubleClicked({150, 175}));
    EXPECT_EQ(grid.current(), (GridCell{3, 2}));
    EXPECT_FALSE(grid.mouseDoubleClicked({30, 175}));
    EXPECT_FALSE(grid.mouseDoubleClicked({181, 175}));
}

// A change worked out from a cell's text (a name appended, as the fill-in appends it) that reaches
// the cell under edit goes in at once and once more when the edit ends, onto the text the edit
// leaves: as if it had come just after the edit. Nothing typed and no name is lost.
TEST_F(GridModelTest, ChangesToTheEditedCellApplyOntoWhatTheEditLeaves) {
    const auto appendName = [](const char* name) -> CellTextChange {
        return [name = Text(name)](const Text& text) {
            return text.empty() ? name : text + "-" + name;
        };
    };
    enum class End { KeptChanged, KeptUnchanged, Dropped };
    struct Case {
        const char* start;
        End end;
        std::vector<const char*> names;  // appended while the edit is under way
        const char* cell;
    };
    const Case cases[] = {
        {"", End::KeptChanged, {}, "meeting"},
        {"", End::KeptChanged, {"A"}, "meeting-A"},
        {"", End::KeptChanged, {"A", "B"}, "meeting-A-B"},
        {"", End::KeptUnchanged, {}, ""},
        {"", End::KeptUnchanged, {"A"}, "A"},
        {"", End::KeptUnchanged, {"A", "B"}, "A-B"},
        {"", End::Dropped, {}, ""},
        {"", End::Dropped, {"A"}, "A"},
        {"", End::Dropped, {"A", "B"}, "A-B"},
        {"x", End::KeptChanged, {}, "meeting"},
        {"x", End::KeptChanged, {"A"}, "meeting-A"},
        {"x", End::KeptChanged, {"A", "B"}, "meeting-A-B"},
        {"x", End::KeptUnchanged, {}, "x"},
        {"x", End::KeptUnchanged, {"A"}, "x-A"},
        {"x", End::KeptUnchanged, {"A", "B"}, "x-A-B"},
        {"x", End::Dropped, {}, "x"},
        {"x", End::Dropped, {"A"}, "x-A"},
        {"x", End::Dropped, {"A", "B"}, "x-A-B"},
    };
    for (const Case& c : cases) {
        const char* const ends[] = {"kept changed", "kept unchanged", "dropped"};
        SCOPED_TRACE(std::string("start \"") + c.start + "\", " + ends[static_cast<int>(c.end)] +
                     ", " + std::to_string(c.names.size()) + " names");
        grid.setCellText(1, 5, c.start);
        grid.setCellText(2, 5, "");
        grid.setCurrent({1, 5});
        ASSERT_TRUE(grid.startEditing());
        Text shown = c.start;
        for (const char* name : c.names) {
            grid.changeCellText(1, 5, appendName(name));
            // The cell under the editor shows it at once.
            shown = appendName(name)(shown);
            EXPECT_EQ(grid.cellText(1, 5), shown);
        }
        // Another cell's change is its own.
        grid.changeCellText(2, 5, appendName("C"));
        const std::u16string edited = c.end == End::KeptChanged ? u"meeting" : textToUtf16(c.start);
        EXPECT_TRUE(grid.finishEditing(c.end != End::Dropped, edited));
        EXPECT_EQ(grid.cellText(1, 5), c.cell);
        EXPECT_EQ(grid.cellText(2, 5), "C");
        // Done with: neither a change after the edit nor the next edit takes them again.
        grid.changeCellText(1, 5, appendName("D"));
        EXPECT_EQ(grid.cellText(1, 5), appendName("D")(c.cell));
        ASSERT_TRUE(grid.startEditing());
        EXPECT_TRUE(grid.finishEditing(true, u"next"));
        EXPECT_EQ(grid.cellText(1, 5), "next");
    }
}

// A writer about to read and replace cells wholesale first has the front-end end the edit, keeping
// what its editor holds; without a front-end the cell keeps its text.
TEST_F(GridModelTest, EndingTheEditForAWholeTableWriterKeepsWhatWasTyped) {
    int asked = 0;
    grid.setEditEnder([this, &asked] {
        ++asked;
        grid.finishEditing(true, u"typed");
    });
    grid.finishEditingAsTyped();
    EXPECT_EQ(asked, 0) << "nothing was being edited";

    grid.setCurrent({2, 3});
    ASSERT_TRUE(grid.startEditing());
    grid.changeCellText(2, 3, [](const Text& text) { return text + "+"; });
    grid.finishEditingAsTyped();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(grid.cellText(2, 3), "typed+");

    grid.setEditEnder(nullptr);
    ASSERT_TRUE(grid.startEditing());
    grid.finishEditingAsTyped();
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(grid.cellText(2, 3), "typed+");
}

}  // namespace
}  // namespace tavolin
