// The list view's rows: count changes, the empty text, the row-data contract,
// columns, and that the owner is asked only for the rows it paints.
#include "list_fixture.h"
#include "screenshot.h"
#include "text_contrast.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

using ListRowCountTest = ListViewTest;

TEST_F(ListRowCountTest, NegativeCountIsZeroAndAnEqualCountResetsNothing)
{
    Build(0);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    // Starting from zero rows, -5 is taken as 0, which equals the current count, so the spy sees
    // no model reset.
    view.SetRowCount(-5);
    EXPECT_EQ(view.GetRowCount(), 0);
    EXPECT_EQ(resets.count(), 0);

    // Going from 0 to 3 resets the model once, and repeating the same count of 3 below adds no
    // second reset.
    view.SetRowCount(3);
    EXPECT_EQ(view.GetRowCount(), 3);
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(resets.count(), 1);
    view.SetRowCount(3);
    EXPECT_EQ(resets.count(), 1);

    // -1 is taken as 0, which differs from the current 3, so the model resets a second time and
    // reports no rows.
    view.SetRowCount(-1);
    EXPECT_EQ(view.GetRowCount(), 0);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}

// With row 8 of 10 selected, shrinking to 5 rows leaves 4 as the highest valid index, so the
// selection moves there and the owner hears it once.
TEST_F(ListRowCountTest, ShrinkingBelowTheSelectedRowSelectsTheNewLastRow)
{
    Build(10);
    view.SetItemIndex(8);
    // Clearing the owner's record after SetItemIndex leaves only the events that SetRowCount
    // itself reports.
    owner.Forget();
    view.SetRowCount(5);
    EXPECT_EQ(view.ItemIndex(), 4);
    EXPECT_EQ(view.currentIndex().row(), 4);
    EXPECT_EQ(owner.events, std::vector<int>{4});
}

TEST_F(ListRowCountTest, ShrinkingToNothingLeavesNoSelectionAndReportsIt)
{
    Build(10);
    view.SetItemIndex(2);
    owner.Forget();
    // With no rows left, there is no row to fall back to, so the index becomes -1 and the current
    // index is invalid.
    view.SetRowCount(0);
    EXPECT_EQ(view.ItemIndex(), -1);
    EXPECT_TRUE(view.SelectedRows().empty());
    EXPECT_FALSE(view.currentIndex().isValid());
    // The owner must hear that the selected row is gone.
    EXPECT_EQ(owner.events, std::vector<int>{-1});
}

TEST_F(ListRowCountTest, GrowingWithoutSelectionSelectsNothing)
{
    Build(3);
    // Growing from 3 to 8 rows with nothing selected reports no event and leaves the index at -1.
    view.SetRowCount(8);
    EXPECT_EQ(view.ItemIndex(), -1);
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(ListRowCountTest, OnlyTheSelectedIndexSurvivesACountChange)
{
    Build(10, 3, QSize(420, 300), true);
    // The rows are given out of order; SelectedRows returns them sorted, and ItemIndex is the
    // lowest of them, 1.
    view.SetSelectedRows({5, 1, 3});
    EXPECT_EQ(view.SelectedRows(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(view.ItemIndex(), 1);
    // After the count changes from 10 to 20, rows 3 and 5 drop out of the selection and only the
    // item index, 1, stays selected.
    view.SetRowCount(20);
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(view.ItemIndex(), 1);
}

TEST_F(ListRowCountTest, UpdateItemCountKeepsTheSelectedIndex)
{
    Build(10);
    view.SetItemIndex(6);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    // Unlike SetRowCount with an equal count, UpdateItemCount resets the model even though the
    // count is unchanged, and the selected index 6 survives the reset.
    view.UpdateItemCount();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(view.ItemIndex(), 6);
}

using ListEmptyTextTest = ListViewTest;

TEST_F(ListEmptyTextTest, ShowsABlankLineThenTheTextIndented)
{
    Build(0);
    view.SetEmptyText(QStringLiteral("x"));
    EXPECT_EQ(view.GetRowCount(), 0);
    ASSERT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QString());
    EXPECT_EQ(Cell(1, 0), QStringLiteral("   x"));
    EXPECT_EQ(Cell(1, 1), QString());
    EXPECT_EQ(Cell(1, 2), QString());
    // The text is not cut at the first column's edge.
    EXPECT_TRUE(view.isFirstColumnSpanned(1, QModelIndex()));
    // The grab forces a real paint, so the check below covers painting as well as direct model
    // reads.
    view.grab();
    // The owner is not asked while there are no rows.
    EXPECT_TRUE(owner.asked.empty());
}

TEST_F(ListEmptyTextTest, RowsReplaceTheTextAndItComesBackWithoutThem)
{
    Build(0);
    view.SetEmptyText(QStringLiteral("Drop files here"));
    owner.Fill(4, 3);
    view.SetRowCount(4);
    EXPECT_EQ(view.model()->rowCount(), 4);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("row 1"));
    EXPECT_FALSE(view.isFirstColumnSpanned(1, QModelIndex()));
    // Dropping back to zero rows brings the two text lines back.
    view.SetRowCount(0);
    ASSERT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("   Drop files here"));
}

TEST_F(ListEmptyTextTest, AnEmptyTextShowsAnEmptyList)
{
    Build(0);
    view.SetEmptyText(QStringLiteral("x"));
    // Setting an empty text afterwards removes both text lines, so the model reports no rows at
    // all.
    view.SetEmptyText(QString());
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.GetEmptyText(), QString());
}

TEST_F(ListEmptyTextTest, ItsLinesAreSelectedLikeRowsButAreNoRows)
{
    Build(0);
    view.SetEmptyText(QStringLiteral("Nothing here"));
    owner.Forget();
    // Clicking the text's second line sets the item index to 1 and reports it, even though
    // GetRowCount is still 0.
    Click(1);
    EXPECT_EQ(view.ItemIndex(), 1);
    EXPECT_EQ(owner.events, std::vector<int>{1});
    // No row to choose, so no selection is forced either.
    view.SetItemIndex(-1);
    EXPECT_EQ(view.EnsureSelection(), -1);
    // A double click on a line of the text plays nothing.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(1));
    EXPECT_EQ(owner.double_clicks, 0);
}

using ListRowDataTest = ListViewTest;

TEST_F(ListRowDataTest, TheRecordComesPresetAndEmpty)
{
    Build(0, 3);
    // The owner appends to whatever it finds: a reused list would grow.
    owner.Fill(20, 3);
    // The first grab paints the rows, Invalidate drops what was painted, and the second grab asks
    // the owner again, so records from more than one paint are checked.
    view.SetRowCount(20);
    view.grab();
    view.Invalidate();
    view.grab();
    ASSERT_FALSE(owner.entries.empty());
    // Every record the owner received must start with image -1, an empty caption, no sub items,
    // this view as sender and an index within the 20 rows.
    for (const ListOwner::Entry& e : owner.entries) {
        EXPECT_EQ(e.image, -1);
        EXPECT_EQ(e.caption, QString());
        EXPECT_EQ(e.sub_items, 0);
        EXPECT_EQ(e.sender, &view);
        EXPECT_GE(e.index, 0);
        EXPECT_LT(e.index, 20);
    }
    // Fill gives each row the caption "row N" and each column C the text "N.C", so row 3 column 2
    // reads "3.2".
    EXPECT_EQ(Cell(3, 0), QStringLiteral("row 3"));
    EXPECT_EQ(Cell(3, 2), QStringLiteral("3.2"));
}

TEST_F(ListRowDataTest, MissingSubItemsAreEmptyCellsAndExtraOnesAreIgnored)
{
    Build(0, 4);
    // Rows hold one, two and six texts in a four-column view: missing texts become empty cells,
    // and row 2 shows "d" in its last column while "e" and "f" are dropped.
    owner.rows = {{"only caption"}, {"a", "b"}, {"a", "b", "c", "d", "e", "f"}};
    view.SetRowCount(3);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("only caption"));
    EXPECT_EQ(Cell(0, 1), QString());
    EXPECT_EQ(Cell(0, 3), QString());
    EXPECT_EQ(Cell(1, 1), QStringLiteral("b"));
    EXPECT_EQ(Cell(1, 2), QString());
    EXPECT_EQ(Cell(2, 3), QStringLiteral("d"));
    // The view has four columns, so column index 4 has no model index.
    EXPECT_FALSE(view.model()->index(2, 4).isValid());
}

TEST_F(ListRowDataTest, ImageIndexPicksAnImageOrNone)
{
    Build(0, 2);
    const QIcon file = view.style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon folder = view.style()->standardIcon(QStyle::SP_DirIcon);
    view.SetImages({file, folder});
    owner.Fill(4, 2);
    // Indexes 0 and 1 pick one of the two images; -1 and 7, which is past the two images, both
    // give a null icon.
    owner.images = {0, 1, -1, 7};
    view.SetRowCount(4);
    auto icon = [&](int row, int col) {
        return qvariant_cast<QIcon>(view.model()->index(row, col).data(Qt::DecorationRole));
    };
    // Icons are compared by cacheKey, which matches when the model hands back the same icon that
    // was passed to SetImages.
    EXPECT_EQ(icon(0, 0).cacheKey(), file.cacheKey());
    EXPECT_EQ(icon(1, 0).cacheKey(), folder.cacheKey());
    EXPECT_TRUE(icon(2, 0).isNull());
    EXPECT_TRUE(icon(3, 0).isNull());
    // Only the first column carries the image, and the rows are high enough
    // for it.
    EXPECT_TRUE(icon(0, 1).isNull());
    EXPECT_GE(view.visualRect(view.model()->index(0, 0)).height(),
              view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view));
}

TEST_F(ListRowDataTest, WithoutAnOwnerTheRowsAreEmpty)
{
    Build(0, 3);
    // With no handler installed, the view must still answer with empty cells and paint without
    // calling anything.
    view.OnRowData = nullptr;
    view.SetRowCount(5);
    EXPECT_EQ(Cell(2, 0), QString());
    EXPECT_EQ(Cell(2, 2), QString());
    view.grab();
}

TEST_F(ListRowDataTest, TextsAreShownAsTheyAre)
{
    Build(0, 2);
    // HTML tags, an entity, leading blanks, colons and backslashes must all reach the cell
    // unchanged.
    owner.rows = {{"<b>not bold</b>.mp4", "/v/a:b\\c/"}, {"  two blanks", "&amp; 100%"}};
    view.SetRowCount(2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("<b>not bold</b>.mp4"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("/v/a:b\\c/"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("  two blanks"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("&amp; 100%"));
}

TEST_F(ListRowDataTest, ACountChangedByTheOwnerReachesTheViewAfterThePaint)
{
    Build(0, 3);
    owner.Fill(20, 3);
    view.SetRowCount(20);
    bool shrunk = false;
    auto serve = view.OnRowData;
    // The wrapper shrinks the count to 4 during the first request of the paint, then still serves
    // the row it was asked for.
    view.OnRowData = [&](KalvListView* sender, KalvListViewData& row) {
        if (!shrunk) {
            shrunk = true;
            sender->SetRowCount(4);
        }
        serve(sender, row);
    };
    view.grab();
    // GetRowCount shows the new count at once, but the model keeps its old rows until pending
    // events run, so the paint that triggered the change finishes on them.
    EXPECT_EQ(view.GetRowCount(), 4);
    QApplication::processEvents();
    EXPECT_EQ(view.model()->rowCount(), 4);
    // This paint runs on the four-row model.
    view.grab();
}

TEST_F(ListRowDataTest, AFailedRequestIsAskedAgain)
{
    Build(0, 2);
    owner.Fill(3, 2);
    view.SetRowCount(3);
    auto serve = view.OnRowData;
    bool fail = true;
    // Every request throws while fail is set, and the exception leaves data() to the caller.
    view.OnRowData = [&](KalvListView* sender, KalvListViewData& row) {
        if (fail)
            throw std::runtime_error("no data");
        serve(sender, row);
    };
    view.Invalidate();
    EXPECT_THROW(view.model()->index(1, 0).data(), std::runtime_error);
    // Once the handler stops failing, the next read asks again and gets row 1, so the failed
    // request left no entry behind.
    fail = false;
    EXPECT_EQ(Cell(1, 0), QStringLiteral("row 1"));
}

// A Linux file name may hold a line feed or a tab: each shows as the
// replacement sign on the row's one line instead of hiding the rest.
TEST_F(ListRowDataTest, ControlCharactersShowAsSigns)
{
    Build(0, 2);
    // The first row holds a line feed, a tab and a carriage return, and the second begins with a
    // NUL character.
    owner.rows = {{QStringLiteral("a\nb.mp4"), QStringLiteral("/t\tx/\r")}, {QString(QChar(0)) + "z"}};
    view.SetRowCount(2);
    // Each control character becomes one U+FFFD sign, so the text keeps its length and stays on
    // one line.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("a\uFFFDb.mp4"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("/t\uFFFDx/\uFFFD"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("\uFFFDz"));
}

// The owner is asked once per painted row per paint, and never for a row out of
// view.
using ListFetchTest = ListViewTest;

TEST_F(ListFetchTest, APaintAsksForTheVisibleRowsOnce)
{
    // At 300 pixels high, between six and thirty-nine of the 50 rows must show, starting at row 0,
    // so asking for every row would be told apart from asking only for painted ones.
    Build(50, 7, QSize(600, 300));
    const std::vector<int> visible = VisibleRows();
    ASSERT_GT(visible.size(), 5u);
    ASSERT_LT(visible.size(), 40u);
    EXPECT_EQ(visible.front(), 0);

    view.grab();
    // AskedCounts maps each requested row to how often it was asked; as a std::map its keys come
    // out ascending, so they can be compared with the visible rows directly.
    std::map<int, int> counts = owner.AskedCounts();
    std::vector<int> asked;
    for (auto [row, n] : counts) {
        asked.push_back(row);
        EXPECT_EQ(n, 1) << "row " << row;
    }
    EXPECT_EQ(asked, visible);
}

TEST_F(ListFetchTest, EveryPaintShowsFreshData)
{
    Build(50, 3, QSize(420, 300));
    // The first grab fills the row, and Cell reads column 1 of row 2 as the owner gave it.
    view.grab();
    EXPECT_EQ(Cell(2, 1), QStringLiteral("2.1"));
    const size_t first = owner.asked.size();

    owner.rows[2][1] = QStringLiteral("changed");
    // The second grab asks for every visible row again, doubling the request count, so the changed
    // text shows without any call to the view.
    view.grab();
    EXPECT_EQ(owner.asked.size(), 2 * first);
    EXPECT_EQ(Cell(2, 1), QStringLiteral("changed"));

    owner.rows[2][1] = QStringLiteral("again");
    // After Invalidate, a direct read picks up the new text without a paint.
    view.Invalidate();
    EXPECT_EQ(Cell(2, 1), QStringLiteral("again"));
}

TEST_F(ListFetchTest, ScrolledRowsAreAskedAndTheTopIsNot)
{
    Build(1000, 3, QSize(420, 300));
    // Scrolling to the end of 1000 rows and letting the scroll settle leaves row 999 as the last
    // visible row.
    view.scrollToBottom();
    QApplication::processEvents();
    owner.Forget();
    view.grab();
    const std::vector<int> visible = VisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.back(), 999);
    // The rows asked in this paint are exactly the visible ones, and row 0, scrolled out at the
    // top, is not among them.
    std::set<int> asked(owner.asked.begin(), owner.asked.end());
    EXPECT_EQ(asked, std::set<int>(visible.begin(), visible.end()));
    EXPECT_EQ(asked.count(0), 0u);
}

TEST_F(ListFetchTest, ACountChangeAsksForNoRowOutOfView)
{
    Build(1000, 3, QSize(420, 300));
    view.SetItemIndex(900);
    view.MakeSelectedVisible();
    QApplication::processEvents();
    const std::vector<int> visible = VisibleRows();
    // The owner learns of row 1000 before the view does, so any request for it can be answered.
    owner.Fill(1001, 3);
    owner.Forget();
    view.SetRowCount(1001);
    QApplication::processEvents();
    view.grab();
    // No row above the first one that was visible before the change is asked for, although the
    // count change resets the model.
    for (int r : owner.asked)
        EXPECT_GE(r, visible.front()) << "asked for row " << r;
}

TEST(ListColumnsTest, AddedColumnsHaveTheirCaptionsWidthsAndAlignment)
{
    KalvListView view;
    const char* captions[] = {"Input File", "Input Folder", "Length", "Input Video Format",
                              "Input Audio Format", "Status", "Output File Name"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(view.AddColumn(QString::fromLatin1(captions[i]), 0, Qt::AlignLeft), i);
    EXPECT_EQ(view.ColumnCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(view.model()->headerData(i, Qt::Horizontal).toString(), QString::fromLatin1(captions[i]));
    const int widths[] = {222, 148, 120, 111, 111, 100, 148};
    for (int i = 0; i < 7; ++i)
        view.SetColumnWidth(i, widths[i]);
    view.resize(1200, 300);
    view.show();
    // Section sizes are read only after the window is exposed, so the header has laid out the
    // widths.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(view.header()->sectionSize(i), widths[i]) << "column " << i;
    // A width of 0 is kept, a negative one is 0, an unknown column is ignored.
    view.SetColumnWidth(2, 0);
    EXPECT_EQ(view.header()->sectionSize(2), 0);
    view.SetColumnWidth(3, -10);
    EXPECT_EQ(view.header()->sectionSize(3), 0);
    // Columns 7 and -1 do not exist: neither call adds a column, and the last column keeps its 148
    // pixels.
    view.SetColumnWidth(7, 50);
    view.SetColumnWidth(-1, 50);
    EXPECT_EQ(view.ColumnCount(), 7);
    EXPECT_EQ(view.header()->sectionSize(6), 148);

    const int right = view.AddColumn(QStringLiteral("Size"), 60, Qt::AlignRight);
    view.SetRowCount(1);
    const auto align = [&](const QVariant& v) { return v.value<Qt::Alignment>(); };
    // Cells and header both add vertical centring to the horizontal alignment given to AddColumn,
    // for the new right-aligned column and the first, left-aligned one.
    EXPECT_EQ(align(view.model()->index(0, right).data(Qt::TextAlignmentRole)), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(align(view.model()->index(0, 0).data(Qt::TextAlignmentRole)), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(align(view.model()->headerData(right, Qt::Horizontal, Qt::TextAlignmentRole)),
              Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(ListViewTest, FittingAColumnMeasuresTheRowsInView)
{
    Build(500, 3, QSize(420, 300));
    owner.rows[3][1] = QStringLiteral("a much longer text than any other in this column");
    owner.rows[400][1] = QStringLiteral("an even longer text that is far out of view and never painted at all");
    // Narrowing the column to 40 first means the fitted width has to grow to reach the longer
    // visible text.
    view.SetColumnWidth(1, 40);
    view.resizeColumnToContents(1);
    const int fitted = view.header()->sectionSize(1);
    // The fitted width holds the visible row 3 text but stays below the row 400 text, which Qt
    // never measured.
    EXPECT_GE(fitted, view.fontMetrics().horizontalAdvance(owner.rows[3][1]));
    EXPECT_LT(fitted, view.fontMetrics().horizontalAdvance(owner.rows[400][1]));
    // Qt looks one row past the bottom edge, no further.
    const std::vector<int> visible = VisibleRows();
    for (int r : owner.asked)
        EXPECT_LE(r, visible.back() + 1) << "asked for row " << r;
}

TEST_F(ListViewTest, ScreenshotWithRows)
{
    const QIcon video = view.style()->standardIcon(QStyle::SP_MediaPlay);
    const QIcon audio = view.style()->standardIcon(QStyle::SP_MediaVolume);
    const QIcon opening = view.style()->standardIcon(QStyle::SP_BrowserReload);
    // The three images are picked by owner.images below: 0 for most rows, 1 for the audio-only row
    // and 2 for the opening row.
    view.SetImages({video, audio, opening});
    const char* captions[] = {"Input File", "Input Folder", "Length", "Input Video Format",
                              "Input Audio Format", "Status", "Output File Name"};
    const int widths[] = {170, 130, 105, 185, 165, 105, 120};
    for (int i = 0; i < 7; ++i)
        view.AddColumn(QString::fromLatin1(captions[i]), widths[i]);
    // Multi-select lets rows 1 and 2 show as selected together.
    view.SetMultiSelect(true);
    owner.Attach(view);
    // The rows mix leading blanks, HTML-like text, a line feed, a tab and blank cells, so the
    // picture shows how each is drawn.
    owner.rows = {
        {"  holiday 2019.mp4", "/home/ana/Videos/", "00:03:12", "h264,  1920x1080,  29.97 fps",
         "aac,  48000 Hz, stereo", "  Converted", "holiday 2019.avi"},
        {"  <b>not bold</b>.mkv", "/home/ana/Videos/", "00:00:41 (sel)", "vp9,  1280x720,  25 fps",
         "opus,  48000 Hz, stereo", "  Queued", " "},
        {"  voice memo.m4a", "/home/ana/Music/", "00:12:05", "- no video -", "aac,  44100 Hz, mono",
         "CONVERTING...", " "},
        {"  broken.avi", "/media/usb/", "00:00:00", "-- NOT SUPPORTED --", "mp3,  44100 Hz, stereo", "  ERROR!",
         " "},
        {"  line\nfeed.mp4", "/tmp/x\ty/", "00:00:05", "mpeg4,  320x240,  25 fps", "- no audio -", "  Skipped", " "},
        {" clip & more.mov", "/tmp/a:b\\c/", " ", " ", " ", "OPENING...", " "},
    };
    owner.images = {0, 0, 1, 0, 0, 2};
    view.SetRowCount(6);
    view.SetSelectedRows({1, 2});
    view.resize(1000, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(view, QStringLiteral("list_view_rows.png")));
}

// A list disabled while a batch runs shows the statuses the user watches:
// its text, on the rows and on the selected one, stands as far from its
// background as readable text must, and the selection still shows.
TEST_F(ListViewTest, ADisabledListKeepsItsTextReadable)
{
    Build(4, 3, QSize(420, 160));
    view.SetSelectedRows({1});
    view.setEnabled(false);
    // Pending events run first so the disabled state is painted before the viewport is grabbed.
    QApplication::processEvents();
    const QImage picture = view.viewport()->grab().toImage();
    // Rows 0 and 1 cover an unselected and a selected row; 4.5 is the WCAG minimum contrast ratio
    // for normal text.
    for (int row : {0, 1})
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            EXPECT_GE(TextContrast(picture, view.visualRect(view.model()->index(row, column))), 4.5);
        }
    const auto back = [&](int row) { return Background(picture, view.visualRect(view.model()->index(row, 1))); };
    // The selected row's background in column 1 must differ from the unselected row's, or the
    // selection would not show while disabled.
    EXPECT_NE(back(1), back(0));
    EXPECT_TRUE(SaveScreenshot(view, QStringLiteral("list_view_disabled.png")));
}

TEST_F(ListViewTest, ScreenshotOfTheEmptyText)
{
    Build(0, 3, QSize(420, 160));
    view.SetEmptyText(QStringLiteral("Add files with Open or drop them here"));
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(view, QStringLiteral("list_view_empty.png")));
}

} // namespace
