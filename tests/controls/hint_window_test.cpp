// The shared hint window: placement inside its panel, size from the wrapped
// text, auto-hide, click, release and reuse.
#include "Gui_Hint_Window.h"

#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The message shared by the placement, measure and screenshot tests; it holds quotes but no
// markup, so its measured size depends only on the font and the width limit.
const QString result_text =
    QStringLiteral("Done. Click \"Explore converted files\" or \"Play output file\" to view new files.");

// The hint windows that are children of `parent` (a released one lingers,
// hidden, until deferred deletions run).
QList<kv_hint_window*> HintsIn(const QWidget& parent)
{
    // Only direct children are counted, so a hint moved into a child widget of the panel (as in
    // MovesToAnotherParent) no longer shows up here or in Shown().
    return parent.findChildren<kv_hint_window*>(Qt::FindDirectChildrenOnly);
}

void RunDeferredDeletes()
{
    // Runs the pending deleteLater deletions without running the rest of the event loop, so a test
    // decides exactly when a released window disappears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int MaxHintWidth(const QWidget& widget)
{
    // Half the screen width, capped at 800: a 1920-pixel-wide screen gives 800, a 1280-pixel one
    // gives 640. The size expectations assume the window wraps its text to this same limit.
    return std::min(widget.screen()->geometry().width() / 2, 800);
}

// The text's own rectangle when wrapped the way the window wraps it.
QSize TextSize(const kv_hint_window& window, const QString& text)
{
    // The area the text may fill: the width limit and the screen height less 20. If the window's
    // own limits change, this helper must change with them or every size check fails.
    const QRect area(0, 0, MaxHintWidth(window), window.screen()->geometry().height() - 20);
    // The window's own TextFlags are used so that wrapping and alignment match what it paints.
    return window.fontMetrics().boundingRect(area, window.TextFlags(), text).size();
}

class HintWindow : public ::testing::Test {
protected:
    // Each test gets a fresh 720x160 panel with two buttons; the hint positions are derived from
    // the Explore button's geometry.
    void SetUp() override
    {
        panel = std::make_unique<QWidget>();
        panel->resize(720, 160);
        // Without auto-fill the grab would not show the panel colour, and the screenshot test
        // compares the hint's rounded corners against that colour.
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(0x3a, 0x5f, 0x8c));
        panel->setPalette(pal);
        play = new QPushButton(QStringLiteral("Play"), panel.get());
        play->setGeometry(10, 20, 100, 40);
        explore = new QPushButton(QStringLiteral("Explore"), panel.get());
        explore->setGeometry(120, 20, 100, 40);
        panel->show();
        // Geometries and painting are only real once the window is exposed; the ASSERT ends the
        // test early if it never is.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    void TearDown() override
    {
        // Releases the shared window and deletes it now, while its parent still exists, so the
        // next test starts with no shared window.
        Hint_Hide();
        RunDeferredDeletes();
        panel.reset();
    }

    // The one visible hint in the panel.
    kv_hint_window* Shown() const
    {
        // Returns the last visible hint found, or null when none is visible.
        kv_hint_window* found = nullptr;
        for (kv_hint_window* hint : HintsIn(*panel))
            if (hint->isVisible()) {
                // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function
                // that returns a value; a second visible hint is reported but the search goes on.
                EXPECT_EQ(found, nullptr) << "two visible hints";
                found = hint;
            }
        return found;
    }

    std::unique_ptr<QWidget> panel;
    QPushButton* play = nullptr;
    QPushButton* explore = nullptr;
};

TEST_F(HintWindow, EmptyTextOrMissingParentDoesNothing)
{
    // An empty text must not even create a window in the panel.
    Hint_Show(QString(), panel.get(), 10, 10, 0);
    EXPECT_TRUE(HintsIn(*panel).isEmpty());

    Hint_Show(QStringLiteral("first"), panel.get(), 10, 10, 0);
    kv_hint_window* hint = Shown();
    ASSERT_NE(hint, nullptr);
    const QRect before = hint->geometry();

    // Neither an empty text nor a null parent may change the existing hint, even with a new
    // position and a 5-second hide time.
    Hint_Show(QString(), panel.get(), 200, 90, 5);
    Hint_Show(QStringLiteral("elsewhere"), nullptr, 200, 90, 5);
    EXPECT_EQ(Shown(), hint);
    EXPECT_EQ(hint->Text(), QStringLiteral("first"));
    EXPECT_EQ(hint->geometry(), before);
    // The first show passed 0 seconds, so auto-hide stays off; the ignored calls' 5 seconds must
    // not have switched it on.
    EXPECT_FALSE(hint->AutoHide());
}

TEST_F(HintWindow, PlacedAtThePointAndSizedToTheWrappedText)
{
    struct Case {
        const char* name;
        QString text;
        bool wraps;
    };
    const Case cases[] = {
        {"short", QStringLiteral("No files converted."), false},
        {"result", result_text, false},
        {"long", QString(QStringLiteral("word ")).repeated(60).trimmed(), true},
        {"line breaks", QStringLiteral("one\ntwo\nthree"), false},
    };
    // QRect::right() is left + width - 1, so right() + 1 is the first pixel past the button: with
    // geometry (120, 20, 100, 40) right() is 219 and x is 240; y is 22.
    const int x = explore->geometry().right() + 1 + 20;
    const int y = explore->y() + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hint_Show(c.text, panel.get(), x, y, 0);
        kv_hint_window* hint = Shown();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->parentWidget(), panel.get());
        EXPECT_FALSE(hint->isWindow());
        // The hint sits exactly at the given point, with no offset and no clamping.
        EXPECT_EQ(hint->pos(), QPoint(x, y));
        EXPECT_EQ(hint->Text(), c.text);
        const QSize text = TextSize(*hint, c.text);
        // The window is always 20 pixels larger than its text rectangle in each dimension.
        EXPECT_EQ(hint->size(), text + QSize(20, 20));
        EXPECT_LE(text.width(), MaxHintWidth(*hint));
        // For the long case the test checks that the text really wraps: unwrapped it is wider than
        // the limit, and wrapped it takes more than two lines. That way the case exercises
        // wrapping with any font.
        if (c.wraps) {
            EXPECT_GT(text.height(), 2 * hint->fontMetrics().height());
            EXPECT_GT(hint->fontMetrics().horizontalAdvance(c.text), MaxHintWidth(*hint));
        }
    }
}

TEST_F(HintWindow, ShowsMarkupAsPlainText)
{
    Hint_Show(QStringLiteral("bold"), panel.get(), 0, 0, 0);
    const int plain = Shown()->width();
    // Tags are not interpreted: Text() keeps them, and the window is wider than for "bold" because
    // the tags are measured as ordinary characters.
    Hint_Show(QStringLiteral("<b>bold</b>"), panel.get(), 0, 0, 0);
    kv_hint_window* hint = Shown();
    EXPECT_EQ(hint->Text(), QStringLiteral("<b>bold</b>"));
    EXPECT_GT(hint->width(), plain) << "the tags take room of their own";
    EXPECT_EQ(hint->size(), TextSize(*hint, QStringLiteral("<b>bold</b>")) + QSize(20, 20));
}

TEST_F(HintWindow, HideTimeIsClampedAndDrivesTheTimer)
{
    struct Case {
        int32_t seconds;
        int32_t kept;
    };
    // Negative hide times become 0; times above 864000 are cut to 864000. The kept value times
    // 1000 must fit an int: 864000 * 1000 = 864,000,000, which is below 2,147,483,647.
    const Case cases[] = {
        {-5, 0}, {INT32_MIN, 0}, {0, 0}, {10, 10}, {864000, 864000}, {864001, 864000}, {INT32_MAX, 864000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Hint_Show(QStringLiteral("timed"), panel.get(), 5, 5, c.seconds);
        kv_hint_window* hint = Shown();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->HideTime(), c.kept);
        // The timer runs only when the kept time is positive, and its interval is in milliseconds.
        EXPECT_EQ(hint->AutoHide(), c.kept > 0);
        EXPECT_EQ(hint->Timer().isActive(), c.kept > 0);
        if (c.kept > 0) {
            EXPECT_EQ(hint->Timer().interval(), c.kept * 1000);
        }
    }
}

TEST_F(HintWindow, HidesItselfAfterItsTimeAndIsReusedAfterwards)
{
    // A one-second hide time; QTRY polls while processing events, so the timer can fire within the
    // five-second limit.
    Hint_Show(QStringLiteral("going soon"), panel.get(), 5, 5, 1);
    QPointer<kv_hint_window> hint = Shown();
    ASSERT_TRUE(hint);
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), 5000);
    // Once the window has hidden itself its timer must have stopped.
    EXPECT_FALSE(hint->Timer().isActive());

    // Hiding by timeout does not release the window: the next show reuses the same object, and the
    // panel still holds one hint.
    Hint_Show(QStringLiteral("back"), panel.get(), 5, 5, 0);
    EXPECT_EQ(Shown(), hint.data());
    EXPECT_EQ(HintsIn(*panel).size(), 1);
}

TEST_F(HintWindow, SameTextRestartsTheTimeWithoutRepaintingNewTextRepaintsAtOnce)
{
    // Two seconds, so that a coarse timer's slack (5 %) stays well below the
    // half second waited.
    Hint_Show(QStringLiteral("steady"), panel.get(), 5, 5, 2);
    kv_hint_window* hint = Shown();
    ASSERT_NE(hint, nullptr);
    // OnDrawn counts every paint of the hint.
    int paints = 0;
    hint->OnDrawn = [&] { ++paints; };
    // Flushes the first paint so that it is not counted against the later steps.
    QApplication::processEvents();
    QTest::qWait(500);
    // About 2000 - 500 = 1500 ms should remain; 1700 leaves room for timer slack.
    const int remaining = hint->Timer().remainingTime();
    EXPECT_LT(remaining, 1700);
    const int settled = paints;

    Hint_Show(QStringLiteral("steady"), panel.get(), 5, 5, 2);
    // Showing the same text again restarts the full two seconds: more than 1850 ms left, where
    // continuing would leave about 1500.
    EXPECT_GT(hint->Timer().remainingTime(), 1850);
    QApplication::processEvents();
    // The same text must cause no paint, even after pending events have run.
    EXPECT_EQ(paints, settled);

    Hint_Show(QStringLiteral("changed"), panel.get(), 5, 5, 2);
    // A changed text is painted inside Hint_Show itself, with no event processing in between.
    EXPECT_GT(paints, settled) << "painted before control returns to the event loop";
    // The lambda captures the local counter by reference, and the hint lives on until TearDown, so
    // the callback is cleared before the counter goes out of scope.
    hint->OnDrawn = nullptr;
}

TEST_F(HintWindow, ClickHidesAndTheNextShowReusesTheWindow)
{
    Hint_Show(QStringLiteral("click me"), panel.get(), 40, 70, 0);
    // The QPointer becomes null if the window is deleted, which is how the test tells hiding from
    // releasing.
    QPointer<kv_hint_window> hint = Shown();
    ASSERT_TRUE(hint);
    QTest::mouseClick(hint.data(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(hint->isVisible());
    // Runs any deferred deletion a click might have scheduled; the pointer must still be set
    // afterwards.
    QApplication::processEvents();
    EXPECT_TRUE(hint) << "a click only hides";

    // The hidden window takes the new text and the new position, and no second window is created.
    Hint_Show(QStringLiteral("again"), panel.get(), 60, 80, 0);
    EXPECT_EQ(Shown(), hint.data());
    EXPECT_EQ(hint->Text(), QStringLiteral("again"));
    EXPECT_EQ(hint->pos(), QPoint(60, 80));
    EXPECT_EQ(HintsIn(*panel).size(), 1);
}

TEST_F(HintWindow, HideReleasesAndTheNextShowMakesANewWindowEvenBeforeTheOldIsDeleted)
{
    Hint_Show(QStringLiteral("old"), panel.get(), 5, 5, 0);
    QPointer<kv_hint_window> old = Shown();
    ASSERT_TRUE(old);

    Hint_Hide();
    // Hint_Hide only schedules the deletion, so the old window still exists here but is hidden.
    ASSERT_TRUE(old) << "deletion waits for the event loop";
    EXPECT_FALSE(old->isVisible());
    // A second Hide, with no shared window left, must be harmless.
    Hint_Hide();

    // No deferred deletion has run yet, as inside a pump of a running batch.
    Hint_Show(QStringLiteral("new"), panel.get(), 5, 5, 0);
    kv_hint_window* fresh = Shown();
    ASSERT_NE(fresh, nullptr);
    // Show must not reuse the released window even though it still exists.
    EXPECT_NE(fresh, old.data());
    EXPECT_FALSE(old->isVisible());

    // Deleting the old window must not touch the new one: afterwards it is the panel's only hint
    // and stays visible.
    RunDeferredDeletes();
    EXPECT_FALSE(old);
    EXPECT_EQ(HintsIn(*panel), QList<kv_hint_window*>{fresh});
    EXPECT_TRUE(fresh->isVisible());
}

TEST_F(HintWindow, DestroyedWithItsParentAndMadeAgainForTheNext)
{
    // A separate top-level parent whose destruction takes its child hint with it.
    auto other = std::make_unique<QWidget>();
    other->resize(300, 100);
    other->show();
    Hint_Show(QStringLiteral("inside the other"), other.get(), 5, 5, 0);
    QPointer<kv_hint_window> gone = HintsIn(*other).value(0);
    ASSERT_TRUE(gone);
    other.reset();
    // The hint was deleted along with its parent.
    EXPECT_FALSE(gone);

    // The next show must build a new window rather than use the deleted one.
    Hint_Show(QStringLiteral("here"), panel.get(), 5, 5, 0);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Text(), QStringLiteral("here"));
    // Two Hides in a row, the second with nothing shown, must be harmless.
    Hint_Hide();
    Hint_Hide();
}

TEST_F(HintWindow, MovesToAnotherParent)
{
    // The child widget sits inside the panel; after the move, Shown() cannot see the hint any
    // more, so the test keeps its own pointer.
    QWidget other(panel.get());
    other.setGeometry(300, 10, 400, 140);
    other.show();
    Hint_Show(QStringLiteral("in the panel"), panel.get(), 5, 5, 0);
    kv_hint_window* hint = Shown();
    ASSERT_NE(hint, nullptr);
    Hint_Show(QStringLiteral("in the other"), &other, 7, 9, 0);
    // The same window is reparented and stays visible, positioned relative to its new parent.
    EXPECT_EQ(hint->parentWidget(), &other);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->pos(), QPoint(7, 9));
    // Released and deleted here because `other` is destroyed when the test body ends, which is
    // before TearDown runs.
    Hint_Hide();
    RunDeferredDeletes();
}

TEST_F(HintWindow, MeasureMakesAnUnshownWindowThatShowTakesOver)
{
    QRect rect;
    // Measuring creates the shared window without showing it; Hint_Window_Get(true) fetches that
    // window.
    Hint_Measure(result_text, rect);
    kv_hint_window* hint = Hint_Window_Get(true);
    EXPECT_FALSE(hint->isVisible());
    // The measured rectangle starts at the origin and has the same size that a show would give.
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(rect.size(), TextSize(*hint, result_text) + QSize(20, 20));

    Hint_Show(result_text, panel.get(), 3, 4, 0);
    EXPECT_EQ(Shown(), hint);
    // Show takes over the measured window and puts the measured size at the given point.
    EXPECT_EQ(hint->geometry(), rect.translated(3, 4));

    // Without a text the whole area that may be used.
    const QRect screen = hint->screen()->geometry();
    // With an empty text the result is the screen size less 20 in each dimension.
    hint->Measure(0, QString(), rect);
    EXPECT_EQ(rect, QRect(0, 0, screen.width() - 20, screen.height() - 20));
    // A negative first argument gives the same width as 0.
    hint->Measure(-3, QString(), rect);
    EXPECT_EQ(rect.width(), screen.width() - 20);
}

TEST_F(HintWindow, NestedShowAtDoesNothing)
{
    Hint_Show(QStringLiteral("A"), panel.get(), 5, 5, 0);
    kv_hint_window* hint = Shown();
    ASSERT_NE(hint, nullptr);
    bool nested = false;
    // The callback fires while ShowAt is painting "B" and tries to show "C" from inside that
    // paint; the flag keeps the lambda from calling ShowAt more than once.
    hint->OnDrawn = [&] {
        if (!nested) {
            nested = true;
            hint->ShowAt(QRect(300, 100, 50, 30), QStringLiteral("C"));
        }
    };
    const QRect wanted(20, 30, 120, 40);
    hint->ShowAt(wanted, QStringLiteral("B"));
    hint->OnDrawn = nullptr;
    // The nested call did happen, yet it left no trace: the text and geometry are those of the
    // outer call.
    EXPECT_TRUE(nested);
    EXPECT_EQ(hint->Text(), QStringLiteral("B"));
    EXPECT_EQ(hint->geometry(), wanted);
}

TEST_F(HintWindow, AlignmentFlagsFollowTheReadingDirection)
{
    struct Case {
        int32_t alignment;
        Qt::LayoutDirection direction;
        int horizontal;
    };
    const Case cases[] = {
        {0, Qt::LeftToRight, Qt::AlignLeft},   {1, Qt::LeftToRight, Qt::AlignRight},
        {2, Qt::LeftToRight, Qt::AlignHCenter}, {0, Qt::RightToLeft, Qt::AlignRight},
        {1, Qt::RightToLeft, Qt::AlignLeft},   {2, Qt::RightToLeft, Qt::AlignHCenter},
    };
    // A window of its own, separate from the shared one and never shown; only its flags are read.
    kv_hint_window hint(panel.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        SCOPED_TRACE(c.direction);
        hint.alignment = c.alignment;
        hint.setLayoutDirection(c.direction);
        const int flags = hint.TextFlags();
        // AlignAbsolute is masked out so the check accepts both absolute and direction-relative
        // forms: 0 is the leading edge, 1 the trailing edge and 2 the centre, so left and right
        // swap under right-to-left.
        EXPECT_EQ(flags & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute, c.horizontal);
        EXPECT_TRUE(flags & Qt::TextWordWrap);
        EXPECT_TRUE(flags & Qt::AlignTop);
    }
}

TEST_F(HintWindow, LooksLikeAToolTipOverThePanel)
{
    // The same spot as in the placement test, just right of the Explore button.
    const int x = explore->geometry().right() + 1 + 20;
    Hint_Show(result_text, panel.get(), x, explore->y() + 2, 0);
    kv_hint_window* hint = Shown();
    ASSERT_NE(hint, nullptr);
    // Lets the hint paint before the panel and its children are grabbed.
    QApplication::processEvents();
    const QImage image = panel->grab().toImage();
    SaveScreenshot(image, QStringLiteral("hint_over_panel.png"));

    const QRect r = hint->geometry();
    // The hint must lie wholly inside the panel, or the pixel checks below would read outside it.
    EXPECT_TRUE(r.right() < panel->width() && r.bottom() < panel->height()) << "the text fits the panel";
    const QColor base = hint->palette().color(QPalette::ToolTipBase);
    const QColor back = panel->palette().color(QPalette::Window);
    // Inside the outline the tool-tip colour; the rounded corner shows the panel.
    EXPECT_EQ(image.pixelColor(r.left() + 4, r.bottom() - 4).rgb(), base.rgb());
    // Both corner pixels show the panel colour, which is only possible if the hint's corners are
    // rounded.
    EXPECT_EQ(image.pixelColor(r.topLeft()).rgb(), back.rgb());
    EXPECT_EQ(image.pixelColor(r.bottomRight()).rgb(), back.rgb());
    // Some text pixels in the tool-tip text colour's neighbourhood.
    const QColor ink = hint->palette().color(QPalette::ToolTipText);
    int dark = 0;
    // Counts pixels within 60 grey levels of the text colour, keeping 10 pixels from each edge so
    // the outline and corners stay out of the count; more than 50 means text was drawn.
    for (int px = r.left() + 10; px < r.right() - 10; ++px)
        for (int py = r.top() + 10; py < r.bottom() - 10; ++py)
            if (qAbs(qGray(image.pixel(px, py)) - qGray(ink.rgb())) < 60)
                ++dark;
    EXPECT_GT(dark, 50);
}

} // namespace
