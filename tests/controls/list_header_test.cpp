// The column titles: cut with "…" when they do not fit, whole in a tool tip,
// and drawn the same whether the list is enabled or not.
#include "list_fixture.h"
#include "screenshot.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

namespace {

class ListHeaderTest : public ListViewTest {
protected:
    void BuildTitles(const QStringList& titles, const std::vector<int>& widths)
    {
        for (qsizetype i = 0; i < titles.size(); ++i)
            view.AddColumn(titles[i], widths[static_cast<size_t>(i)]);
        owner.Fill(2, static_cast<int>(titles.size()));
        owner.Attach(view);
        view.SetRowCount(2);
        view.resize(600, 160);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QApplication::processEvents();
    }

    // Asks the header for its tool tip at the middle of a column; the tool
    // tip's text, or empty when none shows.
    QString ToolTipAt(int column)
    {
        QToolTip::hideText();
        QHeaderView* header = view.header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &help);
        // A tip that is going away stays visible for a moment: only a tip
        // shown for this event counts.
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QImage HeaderPicture() const { return view.header()->grab().toImage(); }
};

TEST_F(ListHeaderTest, ATitleThatDoesNotFitEndsInAnEllipsisAndShowsWholeAsToolTip)
{
    const QString title = QStringLiteral("Input Video Format");
    BuildTitles({QStringLiteral("Length"), title}, {200, 300});
    const struct {
        int width;
        bool cut;
    } cases[] = {{300, false}, {view.header()->fontMetrics().horizontalAdvance(title) + 30, false}, {90, true},
                 {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view.SetColumnWidth(1, c.width);
        QApplication::processEvents();
        const QString shown = view.ShownColumnTitle(1);
        if (c.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(title.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(ToolTipAt(1), title);
        } else {
            EXPECT_EQ(shown, title);
            EXPECT_EQ(ToolTipAt(1), QString());
        }
        // The column that fits has no tool tip.
        EXPECT_EQ(view.ShownColumnTitle(0), QStringLiteral("Length"));
        EXPECT_EQ(ToolTipAt(0), QString());
    }
    QToolTip::hideText();
}

TEST_F(ListHeaderTest, TheCutTitleIsWhatThePictureShows)
{
    // A wider column titled with the cut text paints the same label as the
    // narrow one with the whole title: nothing of the whole title shows
    // past the "…".
    const QString title = QStringLiteral("Input Video Format");
    BuildTitles({title}, {95});
    const QString shown = view.ShownColumnTitle(0);
    ASSERT_NE(shown, title);
    ASSERT_TRUE(view.isActiveWindow());
    const QImage whole = HeaderPicture();
    EXPECT_TRUE(SaveScreenshot(view, QStringLiteral("list_view_cut_title.png")));
    view.hide();

    KalvListView other;
    other.AddColumn(shown, 95 + 60);
    other.resize(view.size());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_EQ(other.ShownColumnTitle(0), shown);
    // The label, short of the narrow column's margin and border.
    const QRect label(0, 0, 95 - 10, whole.height());
    EXPECT_EQ(other.header()->grab().toImage().copy(label), whole.copy(label));
}

TEST_F(ListHeaderTest, ADisabledListDrawsItsTitlesAsAnEnabledOne)
{
    BuildTitles({QStringLiteral("Input File"), QStringLiteral("Input Video Format"), QStringLiteral("Status")},
                {150, 90, 100});
    view.SetRowCount(0);
    QApplication::processEvents();
    const QImage enabled = HeaderPicture();
    view.setEnabled(false);
    QApplication::processEvents();
    ASSERT_FALSE(view.header()->isEnabled());
    const QImage disabled = HeaderPicture();
    EXPECT_EQ(disabled, enabled);
    EXPECT_TRUE(SaveScreenshot(view, QStringLiteral("list_view_disabled_titles.png")));
    // The cut title still tells its whole name.
    EXPECT_EQ(ToolTipAt(1), QStringLiteral("Input Video Format"));
    QToolTip::hideText();
}

} // namespace
