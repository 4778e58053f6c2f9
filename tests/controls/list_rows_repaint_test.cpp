// Repainting some rows of the owner-data list view: only those rows are
// asked again, and the view on screen then shows the owner's current data
// everywhere.
#include "list_fixture.h"

#include "screen_grab.h"
#include "screenshot.h"

#include <QScrollBar>

#include <set>

using ListRowsRepaintTest = ListViewTest;

TEST_F(ListRowsRepaintTest, OnlyTheGivenRowsAreAskedAgainAndShowTheirNewTexts)
{
    Build(50, 3, QSize(420, 300));
    ASSERT_EQ(OnScreen(*view.viewport()), Fresh(*view.viewport()));
    owner.rows[3][1] = QStringLiteral("changed");
    owner.rows[4][2] = QStringLiteral("also changed");
    owner.Forget();

    view.InvalidateRows(3, 4);
    QApplication::processEvents();
    EXPECT_EQ(std::set<int>(owner.asked.begin(), owner.asked.end()), std::set<int>({3, 4}));
    const QImage shown = OnScreen(*view.viewport());
    SaveScreenshot(shown, "list_rows_repainted.png");
    EXPECT_EQ(shown, Fresh(*view.viewport()));
    EXPECT_EQ(Cell(3, 1), QStringLiteral("changed"));
}

TEST_F(ListRowsRepaintTest, RangesAreLimitedToTheRowsAndToTheView)
{
    Build(50, 3, QSize(420, 300));
    const std::vector<int> visible = VisibleRows();
    ASSERT_LT(visible.back(), 40);
    struct range_case {
        int first, last;
        std::set<int> asked;
    };
    const range_case cases[] = {
        {-5, 1, {0, 1}},   // from before the first row
        {45, 99, {}},      // past the last row, and out of view
        {7, 6, {}},        // an empty range
        {-3, -1, {}},      // wholly before the rows
    };
    for (const range_case& c : cases) {
        QApplication::processEvents();
        owner.Forget();
        view.InvalidateRows(c.first, c.last);
        QApplication::processEvents();
        EXPECT_EQ(std::set<int>(owner.asked.begin(), owner.asked.end()), c.asked)
            << "rows " << c.first << ".." << c.last;
    }
}

TEST_F(ListRowsRepaintTest, ARowPartlyScrolledOutIsRepaintedWhereItShows)
{
    Build(50, 3, QSize(420, 300));
    const int step = view.visualRect(view.model()->index(0, 0)).height();
    ASSERT_GT(step, 2);
    // Half a row scrolled: the first row shows only its lower half.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.verticalScrollBar()->setValue(step / 2);
    QApplication::processEvents();
    owner.rows[0][0] = QStringLiteral("top changed");
    owner.rows[0][2] = QStringLiteral("top changed too");
    owner.Forget();

    view.InvalidateRows(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(std::set<int>(owner.asked.begin(), owner.asked.end()), std::set<int>({0}));
    EXPECT_EQ(OnScreen(*view.viewport()), Fresh(*view.viewport()));
}
