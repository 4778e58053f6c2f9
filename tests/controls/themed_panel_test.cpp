// The themed panel: its two looks, restyling with its children, and taking
// over a designed panel.
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Panel.h"
#include "kit_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

using ThemedPanel = DefaultSchemeOneTest;

// A themed control that records the schemes it was given.
class RecordingGraphic : public kv_graphic_control {
public:
    using kv_graphic_control::kv_graphic_control;
    // Each scheme handed to ApplyStyle, in call order; it stays empty when a restyle never reaches
    // this child, which is what the restyle cases compare against.
    std::vector<int32_t> schemes;
    void ApplyStyle(int32_t scheme) override { schemes.push_back(scheme); }
};

// Redraws first so the pixels checked are the panel's current state, not whatever the last paint
// left in the back buffer.
QImage Drawn(kv_themed_panel& panel)
{
    panel.Redraw();
    return panel.BackBuffer();
}

// Counts the paints that act causes. The hook is cleared before returning because the lambda holds
// a reference to the local counter.
int Draws(kv_themed_panel& panel, const std::function<void()>& act)
{
    int draws = 0;
    panel.OnDrawn = [&](QWidget*) { ++draws; };
    act();
    // An act that only marks the panel invalid paints nothing by itself. Redrawing here counts it
    // as one draw, while an act that changed nothing leaves the count at zero.
    if (panel.IsInvalid())
        panel.Redraw();
    panel.OnDrawn = nullptr;
    return draws;
}

} // namespace

TEST_F(ThemedPanel, NewPanelShowsThePlainSetOfTheDefaultSchemeToItsEdges)
{
    kv_themed_panel panel;
    panel.resize(200, 40);
    EXPECT_FALSE(panel.ToolbarLook());
    // A new panel uses scheme 1. Split 1000 makes band 1 fill the whole height, and CornerOptions
    // 15 is checked as the default.
    EXPECT_EQ(panel.Scheme(), 1);
    EXPECT_EQ(panel.Style().split, 1000);
    EXPECT_EQ(panel.Style().colors, Color_Schemes[1].sets[kv_set_plain]);
    EXPECT_EQ(panel.Style().CornerOptions(), 15);
    EXPECT_TRUE(panel.Caption().isEmpty());

    const QImage img = Drawn(panel);
    // R = (-1, -1, 200, 40): band 1 alone runs from row -1 to row 41.
    const kv_color_set& plain = Color_Schemes[1].sets[kv_set_plain];
    // The paint rectangle reaches one pixel past each edge, so the gradient spans 42 rows and row
    // y sits at (y + 1) / 42, for example row 20 at 21/42. The last argument allows one step of
    // rounding.
    expectPixel(img, 100, 0, lerpKv(plain.band1_top, plain.band1_bottom, 1.0 / 42), 1);
    expectPixel(img, 100, 20, lerpKv(plain.band1_top, plain.band1_bottom, 21.0 / 42), 1);
    expectPixel(img, 100, 39, lerpKv(plain.band1_top, plain.band1_bottom, 40.0 / 42), 1);
    // The edge and middle columns are opaque on every row and never show the border or band 2, so
    // the plain look is one gradient right to the edges.
    for (int y = 0; y < 40; ++y)
        for (int x : {0, 1, 100, 198, 199}) {
            ASSERT_EQ(kvAlphaAt(img, x, y), 255) << x << "," << y;
            ASSERT_NE(kvAt(img, x, y), plain.border) << x << "," << y;
            ASSERT_NE(kvAt(img, x, y), plain.band2_top) << x << "," << y;
        }
}

TEST_F(ThemedPanel, ToolbarLookSplitsIntoTheBarBands)
{
    kv_themed_panel panel;
    panel.resize(200, 40);
    // Drawing first leaves the panel valid, so the single draw counted next comes from the look
    // change alone.
    Drawn(panel);
    EXPECT_EQ(Draws(panel, [&] { panel.SetToolbarLook(true); }), 1);
    EXPECT_TRUE(panel.ToolbarLook());
    EXPECT_EQ(panel.Style().split, 470);
    EXPECT_EQ(panel.Style().colors, Color_Schemes[1].sets[kv_set_bar]);
    const QImage img = panel.BackBuffer();
    // 41 * 470 / 1000 = 19: band 2 starts at row 19.
    expectPixel(img, 100, 19, 0xFFECDBC2);
    // Band 1 covers rows -1 to 18, which is 20 rows, so row 0 is at 1/20 and row 18 at 19/20.
    expectPixel(img, 100, 0, lerpKv(0xFFFFF2D2, 0xFFF2E1C7, 1.0 / 20), 1);
    expectPixel(img, 100, 18, lerpKv(0xFFFFF2D2, 0xFFF2E1C7, 19.0 / 20), 1);
    // Band 2 starts at row 19, so row 39 is 20 rows in, at 20/21.
    expectPixel(img, 100, 39, lerpKv(0xFFECDBC2, 0xFFFBECCF, 20.0 / 21), 1);
    for (int y : {0, 19, 39})
        for (int x : {0, 199}) {
            // At the top, split and bottom rows the edge columns stay opaque and never take the
            // colour 0xFFD4C5AE.
            EXPECT_EQ(kvAlphaAt(img, x, y), 255);
            EXPECT_NE(kvAt(img, x, y), 0xFFD4C5AEu);
        }

    // The same value again does nothing.
    EXPECT_EQ(Draws(panel, [&] { panel.SetToolbarLook(true); }), 0);
    EXPECT_FALSE(panel.IsInvalid());

    // Back to the plain look.
    panel.SetToolbarLook(false);
    // Switching back restores both the split and the colour set, not just one of them.
    EXPECT_EQ(panel.Style().split, 1000);
    EXPECT_EQ(panel.Style().colors, Color_Schemes[1].sets[kv_set_plain]);
}

TEST_F(ThemedPanel, RestylingReachesThemedChildrenAsAsked)
{
    // P { B1, Q { B2, PB } }
    struct Fixture {
        std::unique_ptr<kv_themed_panel> p = std::make_unique<kv_themed_panel>();
        RecordingGraphic* b1 = new RecordingGraphic(p.get());
        QLabel* label = new QLabel(QStringLiteral("plain"), p.get());
        kv_themed_panel* q = new kv_themed_panel(p.get());
        RecordingGraphic* b2 = new RecordingGraphic(q);
        kv_progress_bar* pb = new kv_progress_bar(q);
    };
    struct Case {
        // load decides only whether P itself reloads its colours. propagate decides whether its
        // children are reached, and a reached Q reloads even when load is false.
        bool load, propagate;
        bool p_reloads, q_reloads, buttons;
    };
    for (const Case& c : {Case{true, true, true, true, true}, Case{false, true, false, true, true},
                          Case{true, false, true, false, false}}) {
        SCOPED_TRACE("load " + std::to_string(c.load) + " propagate " + std::to_string(c.propagate));
        Fixture f;
        // Q is in the toolbar look, so its check below expects the bar set: a reload must keep Q's
        // look.
        f.q->SetToolbarLook(true);
        // Taken before the restyle so the final check can show the progress bar keeps its own
        // colours through any restyle.
        const kv_color_set bar_colors = f.pb->BarStyle().colors;
        f.p->ApplyStyle(2, c.load, c.propagate);
        EXPECT_EQ(f.p->Scheme(), 2);
        EXPECT_EQ(f.p->Style().colors, Color_Schemes[c.p_reloads ? 2 : 1].sets[kv_set_plain]);
        EXPECT_EQ(f.q->Style().colors, Color_Schemes[c.q_reloads ? 2 : 1].sets[kv_set_bar]);
        EXPECT_EQ(f.q->Scheme(), c.q_reloads ? 2 : 1);
        EXPECT_EQ(f.b1->schemes, c.buttons ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        // B2 sits inside Q, so it gets scheme 2 only when the restyle passes through Q.
        EXPECT_EQ(f.b2->schemes, c.buttons ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(f.pb->BarStyle().colors, bar_colors);
    }
}

TEST_F(ThemedPanel, KeptSchemeServesALaterLookChange)
{
    kv_themed_panel panel;
    // Load false records scheme 2 but keeps scheme 1's colours. The next look change then loads
    // its set from the kept scheme 2.
    panel.ApplyStyle(2, false, true);
    EXPECT_EQ(panel.Style().colors, Color_Schemes[1].sets[kv_set_plain]);
    panel.SetToolbarLook(true);
    EXPECT_EQ(panel.Style().colors, Color_Schemes[2].sets[kv_set_bar]);
}

TEST_F(ThemedPanel, StyleChangesRepaintThePanel)
{
    kv_themed_panel panel;
    panel.resize(50, 20);
    Drawn(panel);
    // Changing a colour through Style() only marks the panel invalid; nothing is drawn until the
    // Redraw in Drawn.
    panel.Style().SetBand1Top(0xFF0000FF);
    EXPECT_TRUE(panel.IsInvalid());
    const QImage img = Drawn(panel);
    // A height of 20 gives a 22-row gradient, so row 0 is at 1/22.
    expectPixel(img, 25, 0, lerpKv(0xFF0000FF, Color_Schemes[1].sets[kv_set_plain].band1_bottom, 1.0 / 22), 1);
}

TEST_F(ThemedPanel, ReplaceTakesOverADesignedPanelWithItsChildren)
{
    QWidget window;
    window.resize(400, 200);
    auto* designed = new QFrame(&window);
    designed->setGeometry(10, 20, 300, 60);
    designed->setToolTip(QStringLiteral("tools"));
    QFont font = designed->font();
    font.setPointSize(17);
    designed->setFont(font);
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QStringLiteral("B%1").arg(i), designed);
        b->setGeometry(5 + 70 * i, 8 + i, 60 + i, 30);
        buttons.push_back(b);
    }
    // A button hidden before the takeover must still be hidden after it.
    buttons[2]->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QPointer<QFrame> watch(designed);
    // Replace deletes the designed frame before it returns, which is why the QPointer reads null
    // at once.
    kv_themed_panel* panel = kv_themed_panel::Replace(designed);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_EQ(panel->geometry(), QRect(10, 20, 300, 60));
    EXPECT_EQ(panel->toolTip(), QStringLiteral("tools"));
    EXPECT_EQ(panel->font().pointSize(), 17);
    EXPECT_TRUE(panel->isVisible());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->parentWidget(), panel);
        EXPECT_EQ(buttons[i]->geometry(), QRect(5 + 70 * i, 8 + i, 60 + i, 30));
        EXPECT_EQ(buttons[i]->isHidden(), i == 2);
    }
    // Direct children come back in creation order, so the takeover keeps the buttons' stacking
    // order.
    const QList<QPushButton*> order = panel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(order.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], buttons[i]);
}

TEST_F(ThemedPanel, ReplaceKeepsTheLayoutOfTheDesignedPanelAndItsPlace)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* top = new QLabel(QStringLiteral("above"));
    auto* designed = new QFrame;
    auto* inner = new QHBoxLayout(designed);
    auto* a = new QPushButton(QStringLiteral("A"));
    auto* b = new QPushButton(QStringLiteral("B"));
    inner->addWidget(a);
    inner->addWidget(b);
    outer->addWidget(top);
    outer->addWidget(designed);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    kv_themed_panel* panel = kv_themed_panel::Replace(designed);
    EXPECT_EQ(outer->indexOf(panel), 1);
    // The designed frame's layout object itself moves to the panel; the panel does not get a copy.
    EXPECT_EQ(panel->layout(), inner);
    EXPECT_EQ(a->parentWidget(), panel);
    EXPECT_EQ(b->parentWidget(), panel);
    // Resizing the window after the takeover shows the moved layout still places the buttons
    // inside the panel.
    window.resize(320, 220);
    QApplication::processEvents();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(panel->geometry().contains(a->geometry().translated(panel->pos())));
}

TEST_F(ThemedPanel, AssignFromTakesTheCaption)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Output  Folder"), &window);
    kv_themed_panel panel(&window);
    panel.AssignFrom(label);
    // The caption is copied as it stands, with both spaces kept.
    EXPECT_EQ(panel.Caption(), QStringLiteral("Output  Folder"));
    EXPECT_FALSE(panel.testAttribute(Qt::WA_SetFont)); // the label had no font of its own
}

// A picture of panels in both looks and schemes 1 and 2, with a progress
// bar on one of them.
TEST_F(ThemedPanel, ScreenshotOfPanels)
{
    QWidget window;
    window.resize(420, 230);
    auto* plain = new kv_themed_panel(&window);
    plain->setGeometry(0, 0, 420, 230);
    auto* bar = new kv_themed_panel(plain);
    bar->setGeometry(0, 0, 420, 60);
    bar->SetToolbarLook(true);
    auto* green = new kv_themed_panel(plain);
    green->setGeometry(10, 80, 400, 60);
    green->SetToolbarLook(true);
    // Loading and propagating scheme 2 gives this panel scheme 2's bar colours, beside the scheme
    // 1 bar above it.
    green->ApplyStyle(2, true, true);
    auto* progress = new kv_progress_bar(plain);
    progress->setGeometry(10, 160, 400, 28);
    // Position 0 in the range 0 to 100. The SetPosition below then draws 62.5%.
    progress->SetParams(0, 0, 100);
    progress->SetPosition(62.5);
    auto* label = new QLabel(QStringLiteral("Plain look, scheme 1"), plain);
    label->setGeometry(10, 198, 300, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(SaveScreenshot(window, "themed_panels.png"));
}
