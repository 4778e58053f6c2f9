// One picture of every themed control in every scheme and state, for a
// person to look at: controls_gallery.png in the screenshots folder.
#include "Gui_Controls_Helpers.h"
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "kit_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// A play sign on a rounded square, with soft edges: a glyph with real alpha.
QImage PlayGlyph(int size, QColor color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The rectangle is inset by half a pixel and shrunk by one so its antialiased edge stays
    // inside the image. The corner radius is a fifth of the size, so 4.8 for the 24-pixel glyph.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    p.setBrush(Qt::white);
    const qreal s = size;
    // The triangle runs from 25% to 75% of the height, with its point at 76% of the width. For
    // size 24 the corners are (8.64, 6), (8.64, 18) and (18.24, 12).
    p.drawPolygon(QPolygonF{QPointF(s * 0.36, s * 0.25), QPointF(s * 0.36, s * 0.75), QPointF(s * 0.76, s * 0.5)});
    return image;
}

// How a button of the gallery is brought into its state.
struct Pose {
    const char* caption;
    kv_button_kind kind;
    // Called with the button only after the window is shown and every button has been sent a
    // leave.
    std::function<void(kv_themed_button*)> apply;
};

const std::vector<Pose>& PushPoses()
{
    // Order matters: the test's expected-state lists and the button indices read these poses by
    // position, six per panel.
    static const std::vector<Pose> poses = {
        {"Normal", kv_button_push, [](kv_themed_button*) {}},
        {"Hot", kv_button_push, [](kv_themed_button* b) { SendEnter(b, {20, 20}); }},
        {"Pressed", kv_button_push,
         [](kv_themed_button* b) {
             // The pointer enters before the press, so the press lands on a button that already
             // sees the pointer over it.
             SendEnter(b, {20, 20});
             QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, {20, 20});
         }},
        {"Disabled", kv_button_push, [](kv_themed_button* b) { b->setEnabled(false); }},
        {"Up", kv_button_toggle, [](kv_themed_button*) {}},
        {"Down", kv_button_toggle, [](kv_themed_button* b) { b->SetDown(true); }},
    };
    return poses;
}

const std::vector<Pose>& SplitPoses()
{
    static const std::vector<Pose> poses = {
        {"Normal", kv_button_split, [](kv_themed_button*) {}},
        {"Hot", kv_button_split, [](kv_themed_button* b) { SendEnter(b, {20, 20}); }},
        {"Zone", kv_button_split,
         [](kv_themed_button* b) {
             // Five pixels in from the right edge, the point where the test expects InZone to be
             // true for the first and second "Zone" poses.
             SendEnter(b, {b->width() - 5, 20});
             SendMove(b, {b->width() - 5, 20});
         }},
        {"Pressed", kv_button_split,
         [](kv_themed_button* b) {
             SendEnter(b, {20, 20});
             QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, {20, 20});
         }},
        {"Zone", kv_button_split,
         [](kv_themed_button* b) {
             SendEnter(b, {b->width() - 5, 20});
             SendMove(b, {b->width() - 5, 20});
             QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, {b->width() - 5, 20});
         }},
        {"Disabled", kv_button_split, [](kv_themed_button* b) { b->setEnabled(false); }},
    };
    return poses;
}

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kButtonW = 92, kButtonH = 66;
constexpr int kSplitW = 112;
// 66 + 2 * 6 = 78: one gap above and below each row of buttons.
constexpr int kPanelH = kButtonH + 2 * kGap;
constexpr int kLabelH = 22;
constexpr int kGlyph = 24;

// The index is the scheme number handed to ApplyStyle; the constructor's loop runs over these four
// names.
const char* const kSchemeNames[] = {"Scheme 0 (grey)", "Scheme 1 (blue)", "Scheme 2 (green)", "Scheme 3 (flat)"};

// The window owns every widget through parenting. The vectors hold plain pointers in creation
// order, and the test indexes buttons by that order.
struct Gallery {
    QWidget window;
    std::vector<kv_themed_panel*> panels;
    std::vector<kv_themed_button*> buttons;
    std::vector<kv_progress_bar*> bars;
    std::vector<QLabel*> labels;
    // One deferred action per button, run by the test after the window is exposed.
    std::vector<std::function<void()>> poses;

    QLabel* Label(const QString& text, int x, int y)
    {
        auto* label = new QLabel(text, &window);
        label->setTextFormat(Qt::PlainText);
        label->move(x, y);
        // The width is taken from sizeHint so the test's no-clipping check on labels holds; the
        // height is fixed at kLabelH.
        label->resize(label->sizeHint().width(), kLabelH);
        labels.push_back(label);
        return label;
    }

    kv_themed_panel* Panel(int scheme, bool toolbar, const std::vector<Pose>& poses, int button_w, int x, int y)
    {
        auto* panel = new kv_themed_panel(&window);
        const int n = static_cast<int>(poses.size());
        // The width is gap + n * (button_w + gap), so six push buttons of 92 give 6 + 6 * 98 =
        // 594.
        panel->setGeometry(x, y, kGap + n * (button_w + kGap), kPanelH);
        for (int i = 0; i < n; ++i) {
            auto* b = new kv_themed_button(panel);
            b->setGeometry(kGap + i * (button_w + kGap), kGap, button_w, kButtonH);
            b->SetKind(poses[static_cast<size_t>(i)].kind);
            b->SetCaption(QString::fromLatin1(poses[static_cast<size_t>(i)].caption));
            b->SetGlyph(PlayGlyph(kGlyph, QColor(0x2E, 0x7D, 0x32)));
            b->SetSpacing(4);
            buttons.push_back(b);
            // The std::function is copied into the closure together with b, so each closure stands
            // on its own.
            const auto apply = poses[static_cast<size_t>(i)].apply;
            this->poses.push_back([b, apply] { apply(b); });
        }
        panel->SetToolbarLook(toolbar);
        panel->ApplyStyle(scheme, true, true);
        panels.push_back(panel);
        return panel;
    }

    Gallery()
    {
        int y = kMargin;
        int right = 0;
        for (int scheme = 0; scheme < 4; ++scheme) {
            Label(QString::fromLatin1(kSchemeNames[scheme]), kMargin, y);
            Label(QStringLiteral("tool-bar look: push and toggle buttons"), kMargin + 150, y);
            // 8 + 6 + 6 * 98 + 12 = 614. The push panel spans x 8 to 601, which leaves about 12
            // pixels between the two panels.
            const int split_x = kMargin + kGap + 6 * (kButtonW + kGap) + 2 * kGap;
            Label(QStringLiteral("plain look: split buttons"), split_x, y);
            y += kLabelH;
            kv_themed_panel* bar = Panel(scheme, true, PushPoses(), kButtonW, kMargin, y);
            kv_themed_panel* plain = Panel(scheme, false, SplitPoses(), kSplitW, split_x, y);
            // right holds the rightmost inclusive pixel column. For the split panel that is 614 +
            // 6 + 6 * 118 - 1 = 1327.
            right = std::max({right, bar->geometry().right(), plain->geometry().right()});
            // Each scheme row advances 78 + 6 + 4 = 88 pixels below its labels.
            y += kPanelH + kGap + 4;
        }
        Label(QStringLiteral("Progress bar at 0, 1, 42.5 and 100"), kMargin, y);
        y += kLabelH;
        const double positions[] = {0, 1, 42.5, 100};
        // Four bars with three gaps fill the span from kMargin to right: (1327 - 8 - 18) / 4 = 325
        // with integer division.
        const int bar_w = (right - kMargin - 3 * kGap) / 4;
        for (int i = 0; i < 4; ++i) {
            auto* bar = new kv_progress_bar(&window);
            bar->setGeometry(kMargin + i * (bar_w + kGap), y, bar_w, 30);
            bar->SetParams(0, 0, 100);
            bar->SetPosition(positions[i]);
            bars.push_back(bar);
        }
        y += 30 + kMargin;
        // The +1 turns the inclusive right() into a width, and kMargin mirrors the left margin:
        // 1327 + 1 + 8 = 1336.
        window.resize(right + 1 + kMargin, y);
    }
};

TEST(Gallery, EveryThemedControlInEverySchemeAndState)
{
    // Runs before any panel is built, since Panel calls ApplyStyle right away.
    Theme_Init();
    Gallery g;
    g.window.show();
    // Waiting for exposure gives the widgets real geometry and lets synthetic events reach them;
    // the ASSERT ends the test if the window never shows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.window));
    QCoreApplication::processEvents();
    // Every button gets a leave first, so each pose starts from the same un-hovered state.
    for (kv_themed_button* b : g.buttons)
        SendLeave(b);
    for (const auto& pose : g.poses)
        pose();

    // What a person would notice: labels cut off, controls over each other
    // or outside their panel, states that did not take.
    for (QLabel* label : g.labels)
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    // findChildren looks recursively, so it also returns buttons nested deeper inside the panel.
    for (kv_themed_panel* panel : g.panels) {
        const QList<kv_themed_button*> inside = panel->findChildren<kv_themed_button*>();
        for (kv_themed_button* b : inside) {
            EXPECT_TRUE(panel->rect().contains(b->geometry()));
            for (kv_themed_button* other : inside)
                EXPECT_TRUE(b == other || !b->geometry().intersects(other->geometry()));
        }
    }
    // Each unordered pair of panels is compared once; with eight panels that makes 28 checks.
    for (size_t i = 0; i + 1 < g.panels.size(); ++i)
        for (size_t j = i + 1; j < g.panels.size(); ++j)
            EXPECT_FALSE(g.panels[i]->geometry().intersects(g.panels[j]->geometry()));
    for (QLabel* label : g.labels)
        for (QWidget* w : std::vector<QWidget*>(g.panels.begin(), g.panels.end()))
            EXPECT_FALSE(label->geometry().intersects(w->geometry())) << label->text().toStdString();
    // Only the last bar is checked, because it is the rightmost and lowest, so it catches errors
    // in the window size sums.
    EXPECT_TRUE(g.window.rect().contains(g.bars.back()->geometry()));

    // Each button's caption and glyph fit inside it.
    for (kv_themed_button* b : g.buttons) {
        // The metrics are built against the button's back buffer so the text measure matches that
        // paint device.
        const QImage& buffer = b->BackBuffer();
        const QFontMetrics fm(b->StateStyle(kv_state_normal).PaintFont(), &buffer);
        const QSize text(fm.horizontalAdvance(b->Caption()), fm.height());
        // The layout is worked out again from the button's own inputs. The zone width is passed
        // only for split buttons and is zero otherwise, and the body spans places.body_width.
        const kv_button_places places =
            ButtonLayout(b->width(), b->height(), b->Margins(), b->Glyph().size(), text, b->Layout(), b->Spacing(),
                         true, b->Kind() == kv_button_split ? b->ZoneWidth() : 0);
        const QRect body(0, 0, places.body_width, b->height());
        EXPECT_TRUE(body.contains(QRect(places.caption, text))) << b->Caption().toStdString();
        EXPECT_TRUE(body.contains(QRect(places.glyph, b->Glyph().size()))) << b->Caption().toStdString();
    }

    // Toggle buttons report normal whether up or down; the down flag is checked on its own below.
    const std::vector<kv_button_state> expected_push = {kv_state_normal, kv_state_hot, kv_state_pressed,
                                                        kv_state_disabled, kv_state_normal, kv_state_normal};
    const std::vector<kv_button_state> expected_split = {kv_state_normal, kv_state_hot,     kv_state_hot,
                                                         kv_state_pressed, kv_state_pressed, kv_state_disabled};
    for (size_t scheme = 0; scheme < 4; ++scheme)
        for (size_t i = 0; i < 6; ++i) {
            // Buttons are stored twelve per scheme, six push then six split, matching the order of
            // the two Panel calls. So scheme 2's first split button is index 30.
            EXPECT_EQ(g.buttons[scheme * 12 + i]->State(), expected_push[i]);
            EXPECT_EQ(g.buttons[scheme * 12 + 6 + i]->State(), expected_split[i]);
            // InZone is expected only for the two "Zone" poses, indices 2 and 4 of the split list.
            EXPECT_EQ(g.buttons[scheme * 12 + 6 + i]->InZone(), i == 2 || i == 4);
        }
    // Index 5 is scheme 0's "Down" toggle, the only one whose Down() is checked.
    EXPECT_TRUE(g.buttons[5]->Down());

    // The grab comes after every pose and check, so the saved picture shows the states the test
    // just verified.
    const QImage picture = g.window.grab().toImage();
    EXPECT_TRUE(SaveScreenshot(picture, QStringLiteral("controls_gallery.png")));
}

} // namespace
