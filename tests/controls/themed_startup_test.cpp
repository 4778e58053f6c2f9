// What the themed controls leave for later so that a window shows sooner: a
// glyph taken from its source when the button first needs it, and a hidden
// panel that measures nothing inside until it is shown again.
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "kit_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using ThemedStartup = DefaultSchemeOneTest;

// A source that counts its calls.
struct counted_source {
    int calls = 0;
    QImage picture;

    std::function<QImage()> Source()
    {
        return [this] {
            ++calls;
            return picture;
        };
    }
};

TEST_F(ThemedStartup, AGlyphSourceIsCalledOnceWhenTheButtonFirstPaints)
{
    counted_source source;
    source.picture = SquareGlyph(16, Qt::red);
    kv_themed_button button;
    button.resize(60, 60);
    button.SetGlyph(source.Source());
    EXPECT_EQ(source.calls, 0) << "taken before it was needed";

    const QImage first = renderTransparent(button);
    EXPECT_EQ(source.calls, 1);
    ASSERT_EQ(button.Glyph().size(), QSize(16, 16));
    EXPECT_EQ(button.Glyph().format(), QImage::Format_ARGB32_Premultiplied);
    // The glyph sits centred above where a caption would go: its middle is red.
    EXPECT_EQ(first.pixelColor(30, 30), QColor(Qt::red));

    // Taken once: other paints and questions use the kept picture.
    button.Invalidate();
    renderTransparent(button);
    EXPECT_EQ(button.Glyph().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(source.calls, 1);
    SaveScreenshot(first, QStringLiteral("themed_button_glyph_source.png"));
}

TEST_F(ThemedStartup, AskingForTheGlyphTakesItFromItsSource)
{
    counted_source source;
    source.picture = SquareGlyph(8, Qt::blue);
    kv_themed_button button;
    button.SetGlyph(source.Source());
    EXPECT_EQ(button.Glyph().size(), QSize(8, 8));
    EXPECT_EQ(source.calls, 1);
}

TEST_F(ThemedStartup, APictureOrNoSourceReplacesAWaitingSource)
{
    struct replace_case {
        const char* name;
        std::function<void(kv_themed_button&)> replace;
        QSize glyph; // 0 x 0: no glyph
    };
    const replace_case cases[] = {
        {"picture", [](kv_themed_button& b) { b.SetGlyph(SquareGlyph(12, Qt::green)); }, QSize(12, 12)},
        {"null picture", [](kv_themed_button& b) { b.SetGlyph(QImage()); }, QSize(0, 0)},
        {"empty source", [](kv_themed_button& b) { b.SetGlyph(std::function<QImage()>()); }, QSize(0, 0)},
    };
    for (const replace_case& c : cases) {
        SCOPED_TRACE(c.name);
        counted_source source;
        source.picture = SquareGlyph(16, Qt::red);
        kv_themed_button button;
        button.SetGlyph(source.Source());
        button.Redraw();
        EXPECT_EQ(source.calls, 1);
        // A second source, replaced before the button paints again: never
        // called, and the replacement is painted.
        counted_source later;
        later.picture = SquareGlyph(16, Qt::red);
        button.SetGlyph(later.Source());
        c.replace(button);
        EXPECT_TRUE(button.IsInvalid());
        renderTransparent(button);
        EXPECT_EQ(later.calls, 0);
        EXPECT_EQ(button.Glyph().size(), c.glyph);
    }
}

TEST_F(ThemedStartup, ASourceWithoutAPictureLeavesNoGlyph)
{
    counted_source source; // a null picture
    kv_themed_button button;
    button.SetCaption(QStringLiteral("Open"));
    button.SetGlyph(source.Source());
    renderTransparent(button);
    EXPECT_EQ(source.calls, 1);
    EXPECT_TRUE(button.Glyph().isNull());
}

// A hidden panel with text inside, in a window's layout.
struct panel_window {
    QWidget window;
    kv_themed_panel* panel = nullptr;
    QLabel* label = nullptr;

    panel_window()
    {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QStringLiteral("Above")));
        panel = new kv_themed_panel(&window);
        label = new QLabel(QStringLiteral("Remaining time: a long while yet"), panel);
        auto* inside = new QVBoxLayout(panel);
        inside->setContentsMargins(10, 10, 10, 10);
        inside->addWidget(label);
        column->addWidget(panel);
        panel->hide();
    }
};

TEST_F(ThemedStartup, AHiddenPanelGivesNoSizeHintsAndIsMeasuredWhenShown)
{
    panel_window w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    EXPECT_FALSE(w.panel->sizeHint().isValid());
    EXPECT_FALSE(w.panel->minimumSizeHint().isValid());

    w.panel->show();
    QCoreApplication::processEvents();
    const QSize hint = w.panel->layout()->totalSizeHint();
    EXPECT_EQ(w.panel->sizeHint(), hint);
    EXPECT_EQ(w.panel->minimumSizeHint(), w.panel->layout()->totalMinimumSize());
    // The window made room for the panel and its text.
    EXPECT_GE(w.panel->height(), hint.height());
    EXPECT_GE(w.label->width(), w.label->sizeHint().width());
    EXPECT_GE(w.window.height(), w.panel->geometry().bottom() + 1);
    SaveScreenshot(w.window, QStringLiteral("themed_panel_shown_later.png"));

    // Hidden again: no hints.
    w.panel->hide();
    EXPECT_FALSE(w.panel->sizeHint().isValid());
}

TEST_F(ThemedStartup, APanelNotHiddenByItselfGivesItsHintsBeforeTheWindowShows)
{
    QWidget window;
    auto* panel = new kv_themed_panel(&window);
    auto* inside = new QVBoxLayout(panel);
    inside->addWidget(new QLabel(QStringLiteral("Shown with the window"), panel));
    EXPECT_TRUE(panel->sizeHint().isValid());
    EXPECT_EQ(panel->sizeHint(), inside->totalSizeHint());
}

} // namespace
