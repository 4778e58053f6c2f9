// The back-buffer mechanism of the base controls: when the buffer is redrawn,
// when repaints are requested, and what shows through it.
#include "Gui_Controls_Base.h"
#include "kit_test_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

// Counts the redraws of its back buffer and fills it with one colour.
template <typename Base>
class Counting : public Base {
public:
    using Base::Base;
    // Number of DrawContent calls; the first show already makes it 1, and tests compare it against
    // that.
    int draws = 0;
    // The back buffer's size at the most recent draw, so a test can check a redraw happened at the
    // new size rather than the old one.
    QSize drawn_size;
    // Set by the zero-size test: any draw while it is true fails the test.
    bool forbid = false;
    // Colour poured over the whole buffer after the base has drawn; the all-zero default has alpha
    // 0 and leaves the base drawing untouched.
    kv_color fill = 0x00000000;

protected:
    // Records the call and the buffer size before delegating, so a draw is counted even if the
    // base draws nothing.
    void DrawContent() override
    {
        ++draws;
        drawn_size = this->BackBuffer().size();
        if (forbid)
            ADD_FAILURE() << "drawn while it has no pixels";
        // The base runs first so that the fill, when set, overwrites whatever it drew.
        Base::DrawContent();
        if (kvAlpha(fill) != 0)
            this->Buffer().fill(toQColor(fill));
    }
};

using CountingGraphic = Counting<kv_graphic_control>;
using CountingCustom = Counting<kv_custom_control>;

// Counts paint events reaching the control through an event filter.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the control still handle the event, so counting does not suppress
        // painting.
        return false;
    }
};

// A shown window holding one control.
template <typename Control>
struct Shown {
    // Declared before the control so the window exists when the control's initializer uses it as
    // parent; Qt deletes the control along with the window.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Control* control = new Control(window.get());
    PaintCounter counter;

    // The window is 200 x 150 and the control sits at (10, 10), so window pixels left of or above
    // x, y = 10 show only the window.
    explicit Shown(QSize size = QSize(50, 30))
    {
        window->resize(200, 150);
        control->setGeometry(QRect(QPoint(10, 10), size));
        control->installEventFilter(&counter);
        window->show();
        // Waits until the window is really on screen so the first paint, and with it the first
        // draw, can happen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    // Runs the event loop a few rounds so events posted while handling earlier ones, such as a
    // paint after a resize, are also handled.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace

// A control draws its buffer once, at its first paint, at its own size, in premultiplied ARGB.
TEST(BaseControls, NewControlIsDrawnAtItsFirstPaintAtItsSize)
{
    Shown<CountingGraphic> s;
    EXPECT_EQ(s.control->draws, 1);
    EXPECT_EQ(s.control->drawn_size, QSize(50, 30));
    EXPECT_EQ(s.control->BackBuffer().size(), QSize(50, 30));
    EXPECT_EQ(s.control->BackBuffer().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(s.control->CachedSize(), QSize(50, 30));
    EXPECT_FALSE(s.control->IsInvalid());

    // A window repaint only copies the buffer.
    s.control->repaint();
    EXPECT_EQ(s.control->draws, 1);
}

// Resizing to the same 50 x 30 neither draws nor invalidates; only a real size change draws again
// and raises OnDrawn.
TEST(BaseControls, OnlyAResizeToAnotherSizeRedraws)
{
    Shown<CountingGraphic> s;
    int drawn_events = 0;
    s.control->OnDrawn = [&](QWidget* sender) {
        EXPECT_EQ(sender, s.control);
        ++drawn_events;
    };
    s.control->resize(50, 30);
    s.settle();
    EXPECT_EQ(s.control->draws, 1);
    EXPECT_FALSE(s.control->IsInvalid());

    s.control->resize(70, 44);
    s.settle();
    EXPECT_EQ(s.control->draws, 2);
    // One event, not two, because the handler was attached after the first draw.
    EXPECT_EQ(drawn_events, 1);
    EXPECT_EQ(s.control->drawn_size, QSize(70, 44));
    EXPECT_EQ(s.control->CachedSize(), QSize(70, 44));
}

TEST(BaseControls, EnabledChangesRedrawAndTheSameValueRequestsNothing)
{
    Shown<CountingGraphic> s;
    // Reset because showing the window already counted paints.
    s.counter.paints = 0;
    s.control->setEnabled(true);
    EXPECT_FALSE(s.control->IsInvalid());
    s.settle();
    EXPECT_EQ(s.counter.paints, 0);
    EXPECT_EQ(s.control->draws, 1);

    s.control->setEnabled(false);
    // The control is marked invalid at once, but the draw waits for the next paint, after
    // settling.
    EXPECT_TRUE(s.control->IsInvalid());
    s.settle();
    EXPECT_EQ(s.control->draws, 2);

    // A disabled parent disables the control too, which must look disabled.
    s.control->setEnabled(true);
    s.settle();
    const int before = s.control->draws;
    // Disabling the window disables the child through Qt, and that must redraw it too.
    s.window->setEnabled(false);
    s.settle();
    EXPECT_FALSE(s.control->isEnabled());
    EXPECT_EQ(s.control->draws, before + 1);
}

// Holds nest: two BeginUpdate calls need two EndUpdate calls, and nothing held is drawn until the
// last one.
TEST(BaseControls, HeldControlIgnoresChangesAndRedrawsOnceAfterTheLastEndUpdate)
{
    Shown<CountingGraphic> s;
    s.control->BeginUpdate();
    s.control->BeginUpdate();
    for (int i = 0; i < 5; ++i)
        s.control->Changed();
    // Changed while held does not even mark the control invalid.
    EXPECT_FALSE(s.control->IsInvalid());
    s.control->resize(60, 30);
    s.control->repaint(); // painting is skipped while held
    s.settle();
    EXPECT_EQ(s.control->draws, 1);

    s.control->EndUpdate();
    s.settle();
    EXPECT_EQ(s.control->draws, 1);
    EXPECT_EQ(s.control->UpdateCount(), 1);

    // The last release marks it invalid, and the single draw that follows happens at the size set
    // during the hold, 60 x 30.
    s.control->EndUpdate();
    EXPECT_TRUE(s.control->IsInvalid());
    s.settle();
    EXPECT_EQ(s.control->draws, 2);
    EXPECT_EQ(s.control->drawn_size, QSize(60, 30));

    // Without a BeginUpdate, EndUpdate changes nothing.
    s.control->EndUpdate();
    EXPECT_FALSE(s.control->IsInvalid());
    EXPECT_EQ(s.control->UpdateCount(), 0);
    s.settle();
    EXPECT_EQ(s.control->draws, 2);
}

// Widths or heights of zero: the constructor, Invalidate, Redraw and RepaintNow must all do
// nothing, and the control is not left invalid.
TEST(BaseControls, ControlWithoutPixelsNeverDraws)
{
    for (const QSize& size : {QSize(0, 20), QSize(20, 0), QSize(0, 0)}) {
        Shown<CountingGraphic> s(size);
        s.control->forbid = true;
        s.control->Invalidate();
        s.control->Redraw();
        s.control->RepaintNow();
        s.settle();
        EXPECT_EQ(s.control->draws, 0);
        EXPECT_FALSE(s.control->IsInvalid());
        // Growing it later draws it.
        s.control->forbid = false;
        s.control->resize(12, 12);
        s.settle();
        EXPECT_EQ(s.control->draws, 1);
    }
}

// No settle here: RepaintNow must draw and paint before it returns, so draws is already 2.
TEST(BaseControls, RepaintNowRedrawsAndShowsBeforeItReturns)
{
    Shown<CountingGraphic> s;
    s.counter.paints = 0;
    s.control->fill = 0xFF00FF00;
    s.control->RepaintNow();
    EXPECT_EQ(s.control->draws, 2);
    EXPECT_GE(s.counter.paints, 1);
    expectPixel(s.control->BackBuffer(), 3, 3, 0xFF00FF00);
}

// While being set up, invalidation and repaint draw nothing; after clearing the flag a synchronous
// repaint draws the pending change.
TEST(BaseControls, ControlBeingSetUpPaintsNothing)
{
    Shown<CountingGraphic> s;
    s.control->SetBeingSetUp(true);
    s.control->Invalidate();
    s.control->repaint();
    s.settle();
    EXPECT_EQ(s.control->draws, 1);
    s.control->SetBeingSetUp(false);
    s.control->repaint();
    EXPECT_EQ(s.control->draws, 2);
}

// Window background set to opaque 0xFF0000FF, which toQRgb turns into red, with the control left
// transparent over it.
TEST(BaseControls, TransparentPixelsShowTheParent)
{
    Shown<CountingGraphic> s;
    QPalette palette = s.window->palette();
    palette.setColor(QPalette::Window, toQColor(0xFF0000FF));
    s.window->setPalette(palette);
    s.window->setAutoFillBackground(true);

    // Pixel (20, 20) lies inside the control (10 to 59, 10 to 39), so it shows the window through
    // the cleared buffer.
    s.control->Changed(); // draws nothing: cleared to transparent
    QImage shot = s.window->grab().toImage();
    expectPixel(shot, 20, 20, 0xFF0000FF);

    s.control->fill = 0x80FF0000; // half-transparent blue over red
    s.control->Changed();
    shot = s.window->grab().toImage();
    // A half-alpha fill composited over the window's colour: the blend at 128/256, with room for
    // rounding.
    expectPixel(shot, 20, 20, Color_Blend(0xFF0000FF, 0xFFFF0000, 128, 256), 2);
    // Pixel (5, 5) is outside the control and keeps the window's colour.
    expectPixel(shot, 5, 5, 0xFF0000FF);
}

// The custom base behaves the same: Changed invalidates, a resize redraws, and it neither fills
// its background nor claims opaque painting, so the parent shows through.
TEST(BaseControls, CustomControlIsTheSameMechanism)
{
    Shown<CountingCustom> s;
    EXPECT_EQ(s.control->draws, 1);
    s.control->ApplyStyle(2, true, true); // the base has no colours
    s.control->Changed();
    EXPECT_TRUE(s.control->IsInvalid());
    s.settle();
    EXPECT_EQ(s.control->draws, 2);
    s.control->resize(80, 20);
    s.settle();
    EXPECT_EQ(s.control->draws, 3);
    EXPECT_EQ(s.control->UpdateCount(), 0);
    EXPECT_FALSE(s.control->autoFillBackground());
    EXPECT_FALSE(s.control->testAttribute(Qt::WA_OpaquePaintEvent));
}
