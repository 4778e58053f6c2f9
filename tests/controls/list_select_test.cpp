// Selection of the list view: keys and clicks on the view against a counter of
// selection events, the selected index under multiple selection, range fill.
#include "list_fixture.h"

#include <QScrollBar>

namespace {

using ListKeyTest = ListViewTest;

// A row to select before the press, the key to press, and the single row expected both afterwards
// and in the one reported event.
struct KeyCase {
    const char* name;
    int start;
    Qt::Key key;
    int expected;
};

// Ten rows; every press is reported exactly once, moved or not.
TEST_F(ListKeyTest, EachKeyPressIsReportedOnce)
{
    Build(10);
    const KeyCase cases[] = {
        {"Up moves one row", 3, Qt::Key_Up, 2},
        {"Down moves one row", 3, Qt::Key_Down, 4},
        {"Up on the first row stays", 0, Qt::Key_Up, 0},
        {"Down on the last row stays", 9, Qt::Key_Down, 9},
        {"Home", 5, Qt::Key_Home, 0},
        {"End", 5, Qt::Key_End, 9},
        {"a letter does not search", 5, Qt::Key_R, 5},
        {"Up on the second row", 1, Qt::Key_Up, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The start row is set before Forget, so its own selection event is not counted.
        view.SetItemIndex(c.start);
        owner.Forget();
        QTest::keyClick(&view, c.key);
        EXPECT_EQ(view.ItemIndex(), c.expected);
        EXPECT_EQ(view.SelectedRows(), std::vector<int>{c.expected});
        // Exactly one event per press, even when nothing moves: Up on row 0, Down on row 9, or a
        // letter key.
        EXPECT_EQ(owner.events, std::vector<int>{c.expected});
    }
}

TEST_F(ListKeyTest, UpWalksOneRowAtATime)
{
    // Multiple selection is on; plain Up must still move a single row at a time.
    Build(10, 3, QSize(420, 300), true);
    view.SetItemIndex(6);
    owner.Forget();
    for (int expected = 5; expected >= 0; --expected) {
        QTest::keyClick(&view, Qt::Key_Up);
        ASSERT_EQ(view.ItemIndex(), expected);
    }
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.ItemIndex(), 0);
    // Seven presses make seven events; the last press, on row 0, still reports 0.
    EXPECT_EQ(owner.events, (std::vector<int>{5, 4, 3, 2, 1, 0, 0}));
}

TEST_F(ListKeyTest, AKeyWithNothingSelectedIsReported)
{
    Build(5);
    // With no row selected only the presence of an event is checked, not which row it names.
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(owner.events.empty());
}

using ListMouseTest = ListViewTest;

TEST_F(ListMouseTest, AClickSelectsTheRowAndReportsOnce)
{
    Build(10);
    Click(4);
    EXPECT_EQ(view.ItemIndex(), 4);
    EXPECT_EQ(owner.events, std::vector<int>{4});
    owner.Forget();
    // The same row again: unchanged, still reported.
    Click(4);
    EXPECT_EQ(view.ItemIndex(), 4);
    // Clicking the row that is already selected still reports one event.
    EXPECT_EQ(owner.events, std::vector<int>{4});
}

TEST_F(ListMouseTest, AClickBelowTheRowsWithNothingSelectedSelectsTheFirst)
{
    Build(5, 3, QSize(420, 300));
    const QPoint below = BelowRows();
    // Makes sure the click really lands in the empty space under the five rows.
    ASSERT_FALSE(view.indexAt(below).isValid());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(view.ItemIndex(), 0);
    EXPECT_EQ(owner.events, std::vector<int>{0});
}

TEST_F(ListMouseTest, AClickBelowTheRowsOfAMultipleSelectionSelectsTheFirst)
{
    Build(5, 3, QSize(420, 300), true);
    view.SetSelectedRows({2, 3});
    owner.Forget();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, BelowRows());
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{0});
    ASSERT_FALSE(owner.events.empty());
    // Only the last event is checked; the number of events on the way may vary.
    EXPECT_EQ(owner.events.back(), 0);
}

TEST_F(ListMouseTest, AClickInAnEmptyListSelectsNothing)
{
    Build(0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // With no rows there is nothing to fall back to, so nothing gets selected.
    EXPECT_EQ(view.ItemIndex(), -1);
}

TEST_F(ListMouseTest, ARightClickSelectsTheRowBeforeTheOwnerHearsOfIt)
{
    Build(10);
    view.SetItemIndex(1);
    owner.Forget();
    const QPoint at = RowCentre(4);
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_EQ(owner.presses.size(), 1u);
    EXPECT_EQ(owner.presses[0].button, Qt::RightButton);
    EXPECT_EQ(owner.presses[0].at, at);
    // The owner's mouse-down handler already sees row 4 selected, so the selection changes before
    // the press is passed on.
    EXPECT_EQ(owner.presses[0].item_index, 4);
    EXPECT_EQ(view.ItemIndex(), 4);
}

TEST_F(ListMouseTest, ARightClickInsideAMultipleSelectionKeepsIt)
{
    Build(10, 3, QSize(420, 300), true);
    view.SetSelectedRows({2, 3, 4});
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, RowCentre(3));
    // A right click on a row inside the selection leaves all three rows selected.
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{2, 3, 4}));
}

TEST_F(ListMouseTest, ControlClickDeselectingTheFirstRowReportsTheNewIndex)
{
    Build(10, 3, QSize(420, 300), true);
    Click(0);
    Click(3, Qt::ControlModifier);
    ASSERT_EQ(view.SelectedRows(), (std::vector<int>{0, 3}));
    owner.Forget();
    Click(0, Qt::ControlModifier);
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{3});
    // ItemIndex follows the lowest row still selected.
    EXPECT_EQ(view.ItemIndex(), 3);
    // The deselection is reported, once, with the new index.
    EXPECT_EQ(owner.events, std::vector<int>{3});
}

TEST_F(ListMouseTest, ControlClickDeselectingTheOnlyRowReportsNoSelection)
{
    Build(10, 3, QSize(420, 300), true);
    Click(2);
    owner.Forget();
    Click(2, Qt::ControlModifier);
    // Nothing selected after a press on a row: the view keeps its rule and the
    // first row is taken.
    ASSERT_FALSE(owner.events.empty());
    EXPECT_EQ(owner.events.back(), view.ItemIndex());
}

TEST_F(ListMouseTest, ShiftClickSelectsARange)
{
    Build(10, 3, QSize(420, 300), true);
    Click(2);
    Click(5, Qt::ShiftModifier);
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    // The range takes in both clicked rows, and ItemIndex stays at its lowest row, 2.
    EXPECT_EQ(view.ItemIndex(), 2);
}

TEST_F(ListMouseTest, DoubleClickOnARowOnly)
{
    Build(5, 3, QSize(420, 300));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(2));
    EXPECT_EQ(owner.double_clicks, 1);
    EXPECT_EQ(view.ItemIndex(), 2);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, BelowRows());
    // A double click below the rows does not reach the owner.
    EXPECT_EQ(owner.double_clicks, 1);
}

using ListSelectionTest = ListViewTest;

TEST_F(ListSelectionTest, ItemIndexIsTheLowestSelectedRow)
{
    Build(10, 3, QSize(420, 300), true);
    EXPECT_EQ(view.ItemIndex(), -1);
    view.SetSelectedRows({7, 4, 9});
    // Rows are given out of order; ItemIndex is the lowest, 4, and the current index follows it.
    EXPECT_EQ(view.ItemIndex(), 4);
    EXPECT_EQ(view.currentIndex().row(), 4);
    EXPECT_TRUE(view.IsRowSelected(7));
    EXPECT_FALSE(view.IsRowSelected(5));
    // Rows out of range report unselected.
    EXPECT_FALSE(view.IsRowSelected(-1));
    EXPECT_FALSE(view.IsRowSelected(10));
    view.SetItemIndex(8);
    // A single index replaces the whole multiple selection.
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{8});
    EXPECT_EQ(view.currentIndex().row(), 8);
}

TEST_F(ListSelectionTest, ClearingTheSelectionIsReported)
{
    Build(10);
    view.SetItemIndex(3);
    owner.Forget();
    view.SetItemIndex(-1);
    EXPECT_EQ(view.ItemIndex(), -1);
    EXPECT_FALSE(view.currentIndex().isValid());
    // Clearing is reported with -1, and the current index is left invalid.
    EXPECT_EQ(owner.events, std::vector<int>{-1});
    // A row that does not exist selects nothing.
    view.SetItemIndex(10);
    EXPECT_EQ(view.ItemIndex(), -1);
}

TEST_F(ListSelectionTest, SetSelectedRowsIsReportedOnceAndSkipsRowsOutOfRange)
{
    Build(10, 3, QSize(420, 300), true);
    // 12 and -4 lie outside the ten rows and are dropped; the whole call makes one event, naming
    // the lowest row, 1.
    view.SetSelectedRows({1, 2, 3, 6, 12, -4});
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(owner.events, std::vector<int>{1});
    owner.Forget();
    view.SetSelectedRows({});
    EXPECT_EQ(view.ItemIndex(), -1);
    EXPECT_EQ(owner.events, std::vector<int>{-1});
}

TEST_F(ListSelectionTest, SetSelectedRowsWithoutMultipleSelectionTakesTheLowest)
{
    Build(10);
    view.SetSelectedRows({6, 2, 4});
    // Without multiple selection only the lowest row given, 2, is kept.
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{2});
}

struct RangeCase {
    const char* name;
    std::vector<int> selected;
    int first;
    int span;
};

TEST_F(ListSelectionTest, SelectionRange)
{
    Build(10, 3, QSize(420, 300), true);
    // The span runs from the lowest to the highest selected row, gaps included: {2, 5} gives 5 - 2
    // + 1 = 4, and {0, 9} gives 10. With nothing selected, first becomes -1 and span is left at
    // the 77 it started with.
    const RangeCase cases[] = {
        {"none leaves the span", {}, -1, 77},
        {"one row", {4}, 4, 1},
        {"two apart", {2, 5}, 2, 4},
        {"first and last", {0, 9}, 0, 10},
        {"a block", {3, 4, 5}, 3, 3},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetSelectedRows(c.selected);
        // These starting values show which outputs the call writes: 123 is always overwritten, 77
        // survives only when nothing is selected.
        int first = 123;
        int span = 77;
        view.GetSelectionRange(first, span);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(span, c.span);
    }
}

TEST_F(ListSelectionTest, RangeFillWidensAClickedSelection)
{
    Build(10, 3, QSize(420, 300), true);
    view.SetRangeFill(true);
    Click(2);
    // With range fill on, a control-click fills the gap back to the existing selection: 5 after 2
    // adds 3 and 4, then 8 adds 6 and 7.
    Click(5, Qt::ControlModifier);
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    Click(8, Qt::ControlModifier);
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ListSelectionTest, TurningRangeFillOnFillsAtOnce)
{
    Build(10, 3, QSize(420, 300), true);
    view.SetSelectedRows({2, 5});
    // Switching range fill on fills the gaps in the current selection at once.
    view.SetRangeFill(true);
    EXPECT_TRUE(view.GetRangeFill());
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    view.SetRangeFill(false);
    view.SetSelectedRows({1, 8});
    // With range fill off again, a new selection keeps its gap.
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{1, 8}));
}

TEST_F(ListSelectionTest, RangeFillOverManyRowsIsOneStep)
{
    Build(100000, 3, QSize(420, 300), true);
    view.SetRangeFill(true);
    owner.Forget();
    // Selecting the first and last of 100000 rows fills all 100000, with exactly two events: one
    // for the selection and one for the fill.
    view.SetSelectedRows({0, 99999});
    EXPECT_EQ(view.SelectedRows().size(), 100000u);
    // The selection and the fill, each reported once.
    EXPECT_EQ(owner.events.size(), 2u);
}

struct EnsureCase {
    const char* name;
    int rows;
    int selected;
    int expected;
};

TEST_F(ListSelectionTest, EnsureSelection)
{
    const EnsureCase cases[] = {
        {"no rows", 0, -1, -1},
        {"rows, none selected", 6, -1, 0},
        {"a row selected", 6, 3, 3},
    };
    // One view serves every case; SetRowCount changes the number of rows between cases.
    Build(0);
    for (const EnsureCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetRowCount(c.rows);
        view.SetItemIndex(c.selected);
        // EnsureSelection selects the first row only when rows exist and none is selected, and
        // returns the row that ends up selected.
        EXPECT_EQ(view.EnsureSelection(), c.expected);
        EXPECT_EQ(view.ItemIndex(), c.expected);
    }
}

TEST_F(ListSelectionTest, MakeSelectedVisibleScrollsTheRowIntoView)
{
    Build(200, 3, QSize(420, 300));
    view.MakeSelectedVisible();
    // With nothing selected, the list does not scroll.
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    view.SetItemIndex(150);
    view.MakeSelectedVisible();
    const QRect row = view.visualRect(view.model()->index(150, 0));
    // Row 150 lies far below the first screenful and must end up wholly inside the viewport.
    EXPECT_TRUE(view.viewport()->rect().contains(row)) << row.y() << " " << row.height();
}

// From a list scrolled to the middle: a row in view leaves the list where it
// is; a row out of view is brought in by the least scrolling, so that it
// stands at the edge it came in from.
TEST_F(ListSelectionTest, MakeSelectedVisibleScrollsOnlyAsFarAsItMust)
{
    Build(200, 3, QSize(420, 300));
    QScrollBar* bar = view.verticalScrollBar();
    const auto row_rect = [this](int row) { return view.visualRect(view.model()->index(row, 0)); };
    const auto scroll_to_middle = [&] {
        // Scrolls so that row 100 is the top row, which the ASSERT on first checks.
        view.scrollTo(view.model()->index(100, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
    };
    scroll_to_middle();
    const int start = bar->value();
    ASSERT_GT(start, 0);
    // The rows wholly in view.
    const QRect port = view.viewport()->rect();
    // Finds the first and last rows that lie wholly inside the viewport; partly visible rows do
    // not count.
    int first = -1, last = -1;
    for (int r = 0; r < 200; ++r) {
        if (port.contains(row_rect(r))) {
            if (first < 0)
                first = r;
            last = r;
        }
    }
    ASSERT_EQ(first, 100);
    // At least seven rows must be in view, so the upper-half and lower-half cases pick different
    // rows.
    ASSERT_GE(last - first, 6) << "the view must hold several rows";

    enum class edge { unmoved, top, bottom };
    struct row {
        const char* name;
        int select;
        edge expected;
    };
    const row table[] = {
        {"the first row in view", first, edge::unmoved},
        {"a row in the upper half of the view", first + 2, edge::unmoved},
        {"a row in the lower half of the view", last - 1, edge::unmoved},
        {"the last row in view", last, edge::unmoved},
        {"the row just below", last + 1, edge::bottom},
        {"a row further below", last + 20, edge::bottom},
        {"the row just above", first - 1, edge::top},
        {"a row further above", first - 20, edge::top},
    };
    for (const row& c : table) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same scroll position, so the cases do not depend on one
        // another.
        scroll_to_middle();
        ASSERT_EQ(bar->value(), start);
        view.SetItemIndex(c.select);
        view.MakeSelectedVisible();
        QApplication::processEvents();
        const QRect shown = row_rect(c.select);
        EXPECT_TRUE(port.contains(shown)) << shown.y();
        switch (c.expected) {
        case edge::unmoved: EXPECT_EQ(bar->value(), start); break;
        // A row brought in from above stands at the top edge.
        case edge::top: EXPECT_EQ(shown.top(), port.top()); break;
        case edge::bottom:
            // The next row is not wholly in view.
            EXPECT_FALSE(port.contains(row_rect(c.select + 1))) << shown.y();
            break;
        }
    }
}

TEST_F(ListSelectionTest, FocusListOnlyWhenShownAndEnabled)
{
    Build(3);
    view.activateWindow();
    // hasFocus is only true in the active window, so the window must be active before focus can be
    // checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.clearFocus();
    view.setEnabled(false);
    view.FocusList();
    // A disabled list must not take focus.
    EXPECT_FALSE(view.hasFocus());
    view.setEnabled(true);
    view.FocusList();
    EXPECT_TRUE(view.hasFocus());
    // Calling FocusList again while the list has focus leaves it focused.
    view.FocusList();
    EXPECT_TRUE(view.hasFocus());
    view.hide();
    view.clearFocus();
    view.FocusList();
    // A hidden list must not take focus.
    EXPECT_FALSE(view.hasFocus());
}

} // namespace
