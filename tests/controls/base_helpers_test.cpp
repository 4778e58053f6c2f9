// The control helpers on real Qt widgets (offscreen).
#include "Gui_Controls_Helpers.h"

#include "Gui_Controls_Base.h"
#include "Gui_Themed_Button.h"

#include "Kalv_Var_List.h"
#include "button_focus.h"
#include "foundation/desktop_recorder.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <climits>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << "x" << r.height();
}

namespace {

// ---------------------------------------------------------------------------
// Cursor

TEST(Helpers, TheBusyCursorNeverStacks)
{
    // Cursor_Busy and Cursor_Default each return the shape that was showing before the call. With
    // no override cursor to start, the first busy call reports ArrowCursor and the second reports
    // WaitCursor. This precondition is why the test checks for a null override first.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Cursor_Busy(), Qt::ArrowCursor);
    EXPECT_EQ(Cursor_Busy(), Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A single Cursor_Default clears the override although Cursor_Busy ran twice, so the second
    // busy call must not have pushed a second override. A further Cursor_Default finds nothing to
    // undo, reports ArrowCursor and leaves the override null.
    EXPECT_EQ(Cursor_Default(), Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Cursor_Default(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Helpers, CursorPosIsTheMousePosition)
{
    // Starting from (-1, -1) lets the comparison show that Cursor_Pos wrote the point rather than
    // leaving it as it was.
    QPoint pos(-1, -1);
    EXPECT_TRUE(Cursor_Pos(pos));
    EXPECT_EQ(pos, QCursor::pos());
}

// ---------------------------------------------------------------------------
// Sounds and beeps

class Sounds : public ::testing::Test {
protected:
    // Every fallback beep is counted in beeps_ instead of sounding. TearDown removes the handler
    // because the lambda holds this fixture's pointer, which would dangle in a later test.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetFallbackBeep([this] { ++beeps_; });
    }
    void TearDown() override { SetFallbackBeep(nullptr); }

    // The file holds only the four bytes "RIFF" and is no real wave. The tests need only a file
    // that exists, since a missing file behaves differently below; QFile closes it when `file`
    // leaves scope.
    QString MakeWav() const
    {
        const QString path = dir_.filePath(QStringLiteral("done.wav"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        return path;
    }

    QTemporaryDir dir_;
    int beeps_ = 0;
};

TEST_F(Sounds, SoundPlayAsksTheDesktopAndBeepsWhenNothingPlays)
{
    const QString wav = MakeWav();
    const QString missing = dir_.filePath(QStringLiteral("none.wav"));
    // Each case gives the answer the recorder returns for the play action and the fallback beeps
    // expected. A missing file or an empty name is still handed to the desktop as one action, yet
    // beeps once even though the desktop answers true.
    const struct {
        const char* what;
        QString file;
        bool answer;
        int beeps;
    } cases[] = {
        {"the file plays", wav, true, 0},
        {"no player", wav, false, 1},
        {"a missing file sounds the default beep", missing, true, 1},
        {"an empty name too", QString(), true, 1},
    };
    for (const auto& c : cases) {
        // The handler reads the current case by reference. Each round builds its own recorder, and
        // the size check below relies on it holding only this round's action.
        DesktopRecorder desktop([&](const desktop_action&) { return c.answer; });
        beeps_ = 0;
        Sound_Play(c.file);
        ASSERT_EQ(desktop.actions.size(), 1u) << c.what;
        EXPECT_EQ(desktop.actions[0].verb, desktop_verb::play_sound) << c.what;
        // The target is compared as a std::string, so the empty QString case expects an empty
        // target.
        EXPECT_EQ(desktop.actions[0].target, c.file.toStdString()) << c.what;
        EXPECT_EQ(beeps_, c.beeps) << c.what;
    }
}

TEST_F(Sounds, EachSoundIsItsOwnAction)
{
    // The test expects a recorder built without a handler to answer that the sound played, since
    // beeps_ must stay at 0.
    DesktopRecorder desktop;
    const QString wav = MakeWav();
    Sound_Play(wav);
    Sound_Play(wav);
    ASSERT_EQ(desktop.actions.size(), 2u);
    // Two plays of the same file give two equal actions, so a repeated sound is never merged into
    // one.
    EXPECT_EQ(desktop.actions[0], desktop.actions[1]);
    EXPECT_EQ(beeps_, 0);
}

TEST_F(Sounds, SoundBeepNamesItsKind)
{
    // The order of this table is the order of the calls below. The i-th recorded action must carry
    // the i-th name as its target.
    const struct {
        kv_beep kind;
        const char* name;
    } kinds[] = {
        {kv_beep::information, "information"},
        {kv_beep::warning, "warning"},
        {kv_beep::error, "error"},
        {kv_beep::question, "question"},
    };
    // When the desktop answers true it handles every beep and no fallback sounds. When it answers
    // false, each of the four kinds falls back once, giving 4.
    for (bool answer : {true, false}) {
        DesktopRecorder desktop([answer](const desktop_action&) { return answer; });
        beeps_ = 0;
        for (const auto& k : kinds)
            Sound_Beep(k.kind);
        ASSERT_EQ(desktop.actions.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(desktop.actions[i].verb, desktop_verb::beep);
            EXPECT_EQ(desktop.actions[i].target, kinds[i].name);
        }
        EXPECT_EQ(beeps_, answer ? 0 : 4);
    }
}

// Without a recorder the foundation's own handler answers a beep with false
// (it has no GUI), so the plain beep sounds.
TEST_F(Sounds, TheDefaultDesktopLeavesTheBeepToUs)
{
    // No DesktopRecorder is alive here, so the answer comes from the foundation's own handler.
    Sound_Beep(kv_beep::warning);
    EXPECT_EQ(beeps_, 1);
}

// ---------------------------------------------------------------------------
// Screen scaling and window placing

TEST(Helpers, ScaleDpiTruncatesTowardZero)
{
    // The expected values are size * ppi / 96, truncated toward zero. So 96 ppi leaves 120 as it
    // is, 120 at 120 ppi gives 150, 1 at 120 gives 1.25 and then 1, and -7 at 120 gives -8.75 and
    // then -8. INT32_MAX at 192 ppi would double, and the test requires INT32_MAX instead of a
    // wrapped value.
    const struct {
        int32_t size, ppi, expected;
    } cases[] = {
        {120, 96, 120}, {120, 120, 150}, {120, 144, 180}, {1, 120, 1},
        {-7, 120, -8},  {0, 144, 0},     {INT32_MAX, 192, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scale_dpi(c.size, c.ppi), c.expected) << c.size << " at " << c.ppi;
    // Scale_DPI must use the primary screen's logical DPI, truncated to an int, as its ppi.
    const int32_t ppi = static_cast<int32_t>(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    EXPECT_EQ(Scale_DPI(120), scale_dpi(120, ppi));
}

TEST(Helpers, WindowFitRectShrinksAndCentres)
{
    // A size larger than the area is cut to the area and the result is centred in it. 1280x720 in
    // 1024x738 gives width 1024 and y = (738 - 720) / 2 = 9. 800x600 gives (1024 - 800) / 2 = 112
    // and (738 - 600) / 2 = 69. An area whose origin is not (0, 0) adds its origin to the offsets,
    // here 320 and 165.
    const struct {
        QRect area;
        int32_t w, h;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1024, 738), 1280, 720, QRect(0, 9, 1024, 720)},
        {QRect(0, 0, 1024, 738), 800, 600, QRect(112, 69, 800, 600)},
        {QRect(1366, 30, 1920, 1050), 1280, 720, QRect(1366 + 320, 30 + 165, 1280, 720)},
        {QRect(0, 0, 1366, 768), 1280, 800, QRect(43, 0, 1280, 768)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Window_Fit_Rect(c.area, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(Helpers, MonitorWorkareaFallsBackToTheNearestScreen)
{
    // A point on the screen gives that screen's available geometry. A point far off every screen
    // must fall back to the nearest screen, which with the offscreen platform's single screen is
    // the primary one.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Monitor_Workarea_At(area.center()), area);
    EXPECT_EQ(Monitor_Workarea_At(QPoint(-5000, 99999)), area);
    QWidget window;
    window.move(area.topLeft() + QPoint(10, 10));
    // The window is never shown, so Monitor_Workarea_Of has to go by the window's position alone.
    EXPECT_EQ(Monitor_Workarea_Of(&window), area);
}

// A real window: the frame ends up on the computed rectangle, also when it
// was maximised before.
TEST(Helpers, WindowFitCenterPlacesTheFrame)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Both a plain window and a maximised one are tried. Fitting must leave the maximised state,
    // or the frame could not take the computed rectangle.
    for (bool maximised : {false, true}) {
        QWidget window;
        window.resize(300, 200);
        if (maximised)
            window.showMaximized();
        else
            window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (QSize wanted : {QSize(1280, 720), QSize(400, 300)}) {
            Window_Fit_Center(&window, wanted.width(), wanted.height());
            // The frame geometry is applied by the window system after the call returns, so the
            // wait below polls for up to two seconds. Its result is dropped because the EXPECT
            // that follows reports the real values on failure.
            const QRect expected = Window_Fit_Rect(area, wanted.width(), wanted.height());
            (void)QTest::qWaitFor([&] { return window.frameGeometry() == expected; }, 2000);
            EXPECT_EQ(window.frameGeometry(), expected) << maximised;
            EXPECT_FALSE(window.isMaximized());
        }
    }
}

// A window shows where the keyboard focus is from the moment it opens, as
// it does once a key has moved the focus, and again each time it is shown.
TEST(Helpers, TheFocusShowsFromTheMomentAWindowOpens)
{
    // Window_Show_Focus sets Qt::WA_KeyboardFocusChange on the window. The unmarked round shows
    // how Qt behaves on its own, so the two looks can be compared.
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked" : "as Qt leaves it");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox;
        combo->addItems({"MPEG-4", "MKV"});
        auto* box = new QCheckBox("Play a sound");
        auto* button = new QPushButton("OK");
        for (QWidget* w : std::initializer_list<QWidget*>{combo, box, button})
            layout->addWidget(w);
        if (marked)
            Window_Show_Focus(&window);
        // The focus is given with OtherFocusReason, which is no keyboard reason, so Qt alone does
        // not start showing the focus. The lambda waits until the button really has the focus
        // before any picture is taken.
        const auto open = [&] {
            window.show();
            window.activateWindow();
            button->setFocus(Qt::OtherFocusReason);
            return QTest::qWaitFor([&] { return button->hasFocus(); });
        };
        ASSERT_TRUE(open());
        EXPECT_EQ(window.testAttribute(Qt::WA_KeyboardFocusChange), marked);
        const QImage opened = button->grab().toImage();
        // The look once the keys have been used: away and back.
        QTest::keyClick(button, Qt::Key_Backtab);
        // Backtab moves the focus to the check box before the button, and Tab from there brings it
        // back. Together they are a keyboard use that ends on the same button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        const QImage keyed = button->grab().toImage();
        // The picture at opening equals the one after keyboard use only in the marked window.
        // Without the mark, Qt starts drawing the focus only once keys have been used.
        EXPECT_EQ(opened == keyed, marked);
        if (marked) {
            SaveScreenshot(window, QStringLiteral("helpers_focus_from_the_start.png"));
        }
        // Shown again, the window has forgotten the keys unless it is marked.
        window.hide();
        // Hiding and showing again must drop the keyboard-focus state of an unmarked window,
        // although Tab was pressed in it. A marked window must get the state back on each show.
        window.show();
        EXPECT_EQ(window.testAttribute(Qt::WA_KeyboardFocusChange), marked);
    }
}

// A look of a button's own: a flat face that the focus does not change.
class FlatFaceStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style passed to it, so that base style is deleted
    // along with this object.
    explicit FlatFaceStyle(const QColor& face)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), face_(face)
    {
    }

    // Only a push button drawn with a button option is painted here: the whole rectangle gets one
    // colour and white centred text, and nothing depends on the focus state. Every other element
    // is passed to Fusion.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || !button) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        painter->fillRect(button->rect, face_);
        painter->setPen(Qt::white);
        painter->drawText(button->rect, Qt::AlignCenter, button->text);
    }

private:
    QColor face_;
};

// A push button that brings a look of its own, a style or a style sheet of
// its own or of its panel, keeps it in a window that shows the focus, be the
// window marked before it opens or while it is open; a plain button beside
// it gets the ring.
TEST(Helpers, AButtonKeepsItsOwnLookWhereTheFocusShows)
{
    // These two colours are the background colours of the two style sheets below, so the expected
    // faces can be compared with the pixels.
    const QColor green(0x2e, 0x7d, 0x32), blue(0x15, 0x65, 0xc0);
    FlatFaceStyle own(green);
    const QString button_sheet =
        QStringLiteral("QPushButton { background-color: #2e7d32; border: 1px solid #1b5e20; color: white; }");
    const QString panel_sheet =
        QStringLiteral("QPushButton { background-color: #1565c0; border: 1px solid #0d47a1; color: white; }");
    // The ring is expected in the application palette's Highlight colour.
    const QColor ring = QApplication::palette().color(QPalette::Highlight);
    for (const bool while_open : {false, true}) {
        SCOPED_TRACE(while_open ? "marked while open" : "marked before it opens");
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* edit = new QLineEdit;
        auto* plain = new QPushButton(QStringLiteral("Plain"));
        auto* styled = new QPushButton(QStringLiteral("Style"));
        // A widget does not take ownership of a style given with setStyle. `own` is declared
        // before the loop, so it outlives every window that uses it.
        styled->setStyle(&own);
        auto* sheeted = new QPushButton(QStringLiteral("Sheet"));
        sheeted->setStyleSheet(button_sheet);
        auto* panel = new QWidget;
        panel->setStyleSheet(panel_sheet);
        // This button has no sheet of its own and gets the blue look only through its parent
        // panel's sheet.
        auto* in_panel = new QPushButton(QStringLiteral("Panel"), panel);
        (new QHBoxLayout(panel))->addWidget(in_panel);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, plain, styled, sheeted, panel})
            row->addWidget(w);
        // With a fixed 90x32 size, the probe point (4, 16) below falls on the left side of the
        // ring band, which covers x = 3 and 4.
        for (QPushButton* b : {plain, styled, sheeted, in_panel})
            b->setFixedSize(90, 32);
        if (!while_open)
            Window_Show_Focus(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // In this round the window is marked only after it is active, to show that marking an open
        // window also keeps the buttons' own looks.
        if (while_open)
            Window_Show_Focus(&window);
        // Marking the window must not replace or rewrite the style or the sheets the buttons and
        // the panel already have.
        EXPECT_EQ(styled->style(), &own);
        EXPECT_EQ(sheeted->styleSheet().toStdString(), button_sheet.toStdString());
        EXPECT_EQ(panel->styleSheet().toStdString(), panel_sheet.toStdString());
        // The plain button has an invalid face, so only its focused pixel is checked. The others
        // must show their face colour at the probe point whether or not they have the focus.
        const struct {
            const char* what;
            QPushButton* button;
            QColor face; // where the ring would be, without the focus
            bool ringed;
        } cases[] = {
            {"plain", plain, QColor(), true},
            {"a style of its own", styled, green, false},
            {"a style sheet of its own", sheeted, green, false},
            {"its panel's style sheet", in_panel, blue, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The focus goes to the line edit, which is no button, so no other button can take
            // over the default look.
            const auto [focused, unfocused] = FocusedAndNot(c.button, edit);
            // Left of the caption, on the ring's left side.
            const QPoint at(4, c.button->height() / 2);
            EXPECT_EQ(focused.pixelColor(at) == ring, c.ringed);
            if (c.face.isValid()) {
                // The colours are compared as #rrggbb names, so any difference in alpha or colour
                // spec between the grabbed pixel and the constant does not count.
                EXPECT_EQ(unfocused.pixelColor(at).name().toStdString(), c.face.name().toStdString());
            }
        }
        // The plain button is focused again only for the screenshot. Each round writes its own
        // file name.
        plain->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(SaveScreenshot(window, while_open ? QStringLiteral("helpers_focus_own_looks_kept.png")
                                                      : QStringLiteral("helpers_focus_own_looks_kept_at_open.png")));
    }
}

// A focused push button of a window that shows the focus looks as the
// application's style draws it focused, with one ring more: two pixels wide
// in the highlight colour, three pixels inside its edge. Without the focus
// it looks exactly as the style draws it.
TEST(Helpers, AFocusedPushButtonShowsOneRingInsideItsEdge)
{
    constexpr int w = 120, h = 34;
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // A default push button is drawn differently by many styles, so both kinds are checked.
    for (const bool is_default : {false, true}) {
        SCOPED_TRACE(is_default ? "the default button" : "a button");
        // The button in a window as Qt leaves it, focused by Tab, and in a
        // window that shows the focus from the start.
        QImage pictures[2][2]; // [marked][focused]
        for (const bool marked : {false, true}) {
            QWidget window;
            auto* row = new QHBoxLayout(&window);
            auto* edit = new QLineEdit;
            auto* button = new QPushButton(QStringLiteral("Start Conversion"));
            button->setFixedSize(w, h);
            button->setDefault(is_default);
            row->addWidget(edit);
            row->addWidget(button);
            if (marked)
                Window_Show_Focus(&window);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // The focus is set by code and then moved with Tab, a keyboard move. Even the unmarked
            // window therefore draws the style's own focused look, and pictures[false][true] is
            // that reference.
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(edit, Qt::Key_Tab);
            ASSERT_TRUE(button->hasFocus());
            pictures[marked][true] = button->grab().toImage();
            // Backtab returns the focus to the edit, so the second picture of each window shows
            // the button without the focus.
            QTest::keyClick(button, Qt::Key_Backtab);
            ASSERT_TRUE(edit->hasFocus());
            pictures[marked][false] = button->grab().toImage();
            if (marked && is_default) {
                button->setFocus(Qt::TabFocusReason);
                EXPECT_TRUE(SaveScreenshot(window, QStringLiteral("helpers_focus_ring.png")));
            }
        }
        // Without the focus, marking the window must add nothing: both pictures match pixel for
        // pixel.
        EXPECT_EQ(pictures[true][false], pictures[false][false]) << "the style's own look without the focus";
        const QImage& ringed = pictures[true][true];
        const QImage& style = pictures[false][true];
        ASSERT_EQ(ringed.size(), QSize(w, h));
        ASSERT_EQ(style.size(), QSize(w, h));
        // The ring keeps to its band, whose rounded corners reach a pixel
        // further in; everything else is the style's.
        const QRect outer(3, 3, w - 6, h - 6), inner(5, 5, w - 10, h - 10);
        const auto on_ring = [&](int x, int y) {
            const bool corner = (x == inner.left() || x == inner.right()) && (y == inner.top() || y == inner.bottom());
            return outer.contains(x, y) && (!inner.contains(x, y) || corner);
        };
        // Every differing pixel off the band is counted, but only the first three are reported, so
        // one broken picture does not flood the output. The total is checked after the loop.
        int others = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!on_ring(x, y) && ringed.pixel(x, y) != style.pixel(x, y) && ++others <= 3)
                    ADD_FAILURE() << "off the ring at " << x << ", " << y;
        EXPECT_EQ(others, 0);
        // Its sides are whole, short of the rounded corners.
        for (int d : {3, 4}) {
            for (int x = 6; x < w - 6; ++x) {
                EXPECT_EQ(ringed.pixelColor(x, d), highlight) << x << ", " << d;
                EXPECT_EQ(ringed.pixelColor(x, h - 1 - d), highlight) << x << ", " << h - 1 - d;
            }
            for (int y = 6; y < h - 6; ++y) {
                EXPECT_EQ(ringed.pixelColor(d, y), highlight) << d << ", " << y;
                EXPECT_EQ(ringed.pixelColor(w - 1 - d, y), highlight) << w - 1 - d << ", " << y;
            }
        }
    }
}

TEST(Helpers, ControlRightIsTheRightEdgeInTheParent)
{
    // The child spans x 10 to 59 in the parent, and Control_Right must give 10 + 50 = 60, the
    // first column past it.
    QWidget parent;
    QWidget child(&parent);
    child.setGeometry(10, 20, 50, 30);
    EXPECT_EQ(Control_Right(&child), 60);
}

// ---------------------------------------------------------------------------
// Combo boxes

TEST(Helpers, ComboFillListsTheFirstColumnWithoutSignals)
{
    // The combo starts editable and holding an item, so the fill must turn editing off and replace
    // the item. The spies count signals across both fills.
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("old"));
    QSignalSpy activated(&combo, &QComboBox::activated);
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);

    var_list table;
    table.Init(2);
    table.AddRow({Variant("Auto"), Variant(int64_t(-1))});
    table.AddRow({Variant(int64_t(44100)), Variant(int64_t(1))});
    table.AddRow({Variant(29.97), Variant(int64_t(2))});
    // Only the first column becomes item text; a string, an integer and a double are shown as
    // their plain text. maxVisibleItems follows the row count, 3, and the first row is selected.
    Combo_Fill(&combo, table);
    EXPECT_FALSE(combo.isEditable());
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("44100"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("29.97"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.maxVisibleItems(), 3);

    var_list empty;
    empty.Init(1);
    // A table without rows empties the combo and leaves no selection. The current index moves from
    // 0 to -1 and back during these fills, yet neither spy may count a single signal.
    Combo_Fill(&combo, empty);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

// ---------------------------------------------------------------------------
// Numbers and times in controls

TEST(Helpers, ControlGetIntReadsTheLeadingInteger)
{
    // Only an optional single sign followed by ASCII digits at the very start is read, and reading
    // stops at the first non-digit, so "12abc34" gives 12. A leading space, a bare sign, "--3", a
    // text of non-ASCII characters and any value outside the int32 range all give the default 99.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42 kbps", 42},      {"-7", -7},           {"+5", 5},         {" 5", 99},
        {"abc", 99},          {"", 99},             {"-", 99},         {"+", 99},
        {"2147483647", INT32_MAX}, {"2147483648", 99}, {"-2147483648", INT32_MIN}, {"-2147483649", 99},
        {"\u0664\u0662", 99}, {"12abc34", 12},      {"--3", 99},
    };
    QLineEdit edit;
    for (const auto& c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(Control_Get_Int(&edit, 99), c.expected) << c.text;
    }
}

// Set and get go through whatever text the widget shows.
TEST(Helpers, ControlIntOnEveryKindOfTextControl)
{
    // Each widget kind is set and read back through the text it shows. The non-editable combo can
    // only show one of its items, so setting 256 must select index 1. The spin box range is set
    // wide enough to hold 256.
    QLineEdit edit;
    QComboBox editable;
    editable.setEditable(true);
    QComboBox list;
    list.addItems({QStringLiteral("128"), QStringLiteral("256")});
    QSpinBox spin;
    spin.setRange(-1000, 100000);
    QLabel label;
    QPlainTextEdit plain;
    QPushButton button;
    for (QWidget* w : std::vector<QWidget*>{&edit, &editable, &list, &spin, &label, &plain, &button}) {
        Control_Set_Int(w, 256);
        EXPECT_EQ(Control_Get_Int(w, -5), 256) << w->metaObject()->className();
    }
    EXPECT_EQ(spin.value(), 256);
    EXPECT_EQ(list.currentIndex(), 1);
    // A bare QWidget shows no text, so setting it does nothing and reading it gives the default.
    QWidget plain_widget;
    Control_Set_Int(&plain_widget, 7);
    EXPECT_EQ(Control_Get_Int(&plain_widget, -5), -5);
}

TEST(Helpers, ClockTimesRoundTripThroughAMaskedEdit)
{
    // '0' in the mask stands for one digit and ";_" makes '_' the blank character. The hour field
    // gets one more digit for each power of ten reached: 360000 s is 100 hours, giving three hour
    // digits, and 3600061 s is 1000 h 1 min 1 s, giving four.
    const struct {
        double seconds;
        const char* text;
        const char* mask;
    } cases[] = {
        {0, "00:00:00", "00:00:00;_"},
        {3723, "01:02:03", "00:00:00;_"},
        {86399, "23:59:59", "00:00:00;_"},
        {359999, "99:59:59", "00:00:00;_"},
        {360000, "100:00:00", "000:00:00;_"}, // 100 hours widen the hour field
        {3600000 + 61, "1000:01:01", "0000:00:00;_"},
    };
    // One edit is used for every case, so each case starts from the mask the previous one left.
    // The last step then narrows from four hour digits back to two: 90 s shows as 00:01:30.
    kv_mask_edit edit;
    for (const auto& c : cases) {
        Control_Set_Time(&edit, 1, c.seconds);
        EXPECT_EQ(edit.inputMask(), QString::fromLatin1(c.mask)) << c.text;
        EXPECT_EQ(edit.displayText(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(Control_Get_Time(&edit, -1), c.seconds) << c.text;
    }
    // Back from a wide hour field to a narrow one.
    Control_Set_Time(&edit, 1, 90);
    EXPECT_EQ(edit.displayText(), QStringLiteral("00:01:30"));
    EXPECT_DOUBLE_EQ(Control_Get_Time(&edit, -1), 90);
}

// What the user types: a half-filled field is no time.
TEST(Helpers, AHalfTypedMaskedTimeGivesTheDefault)
{
    // Setting 0 first gives the edit the two-digit hour mask that the typing below fills.
    kv_mask_edit edit;
    Control_Set_Time(&edit, 1, 0);
    const struct {
        const char* keys;
        double expected;
    } cases[] = {
        {"000130", 90},
        {"01", -1},
        {"0102", -1},
        {"01020", -1},
        {"010203", 3723},
    };
    for (const auto& c : cases) {
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        // home(false) moves the cursor to the start without selecting, so the keys fill the hour
        // field first and the mask skips over the colons.
        edit.home(false);
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        // "000130" fills every field and gives 90 s. Any shorter input leaves blanks in the mask
        // and must give the default -1, while "010203" gives 1 h 2 min 3 s = 3723.
        EXPECT_DOUBLE_EQ(Control_Get_Time(&edit, -1), c.expected) << c.keys << " shows " << edit.displayText().toStdString();
    }
}

TEST(Helpers, ControlTimeOnAPlainEdit)
{
    // On an edit without a mask, Control_Set_Time only writes the text and never adds a mask.
    QLineEdit edit;
    Control_Set_Time(&edit, 1, 3723);
    EXPECT_EQ(edit.text(), QStringLiteral("01:02:03"));
    EXPECT_TRUE(edit.inputMask().isEmpty());
    // Reading accepts hours, minutes and seconds, minutes and seconds ("1:30" = 90), or plain
    // seconds with a fraction. Text that is not a number, an empty text, or a field that is not a
    // number gives the default.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"01:02:03", 3723}, {"00:01:30", 90}, {"90", 90}, {"12.5", 12.5},
        {"1:30", 90},       {"abc", -1},      {"", -1},   {"01:xx:03", -1},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(Control_Get_Time(&edit, -1), c.expected) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Enabling groups of controls

class EnableGroup : public ::testing::Test {
protected:
    // The panel holds one group box with every control in it. The themed button sits inside the
    // themed bar and is not in the layout, so it is a grandchild of the box. `inputs` are the
    // kinds whose Base colour is repainted; `simple` are the ones only enabled and disabled.
    EnableGroup()
    {
        Theme_Init();
        panel.resize(360, 340);
        auto* outer = new QVBoxLayout(&panel);
        auto* box = new QGroupBox(QStringLiteral("Video"), &panel);
        outer->addWidget(box);
        group = box;
        auto* layout = new QVBoxLayout(box);
        edit = new QLineEdit(QStringLiteral("1280"), box);
        combo = new QComboBox(box);
        combo->setEditable(true);
        combo->addItem(QStringLiteral("Auto"));
        list = new QListWidget(box);
        list->addItem(QStringLiteral("one"));
        list->setMaximumHeight(40);
        spin = new QSpinBox(box);
        label = new QLabel(QStringLiteral("Bit rate:"), box);
        check = new QCheckBox(QStringLiteral("Two-pass"), box);
        radio = new QRadioButton(QStringLiteral("Keep"), box);
        push = new QPushButton(QStringLiteral("Reset"), box);
        tool = new QToolButton(box);
        tool->setText(QStringLiteral("..."));
        // A themed bar with a themed button inside.
        bar = new kv_custom_control(box);
        bar->setFixedHeight(34);
        themed = new kv_themed_button(bar);
        themed->setGeometry(2, 2, 60, 30);
        themed->SetCaption(QStringLiteral("Go"));
        for (QWidget* w : std::vector<QWidget*>{edit, combo, list, spin, label, check, radio, push, tool, bar})
            layout->addWidget(w);
        inputs = {edit, combo, list, spin};
        simple = {label, check, radio, push, tool, bar, themed};
    }

    // Every control is parented to the panel, directly or through the box, so the panel deletes
    // them all. The raw pointers are only views.
    QWidget panel;
    QWidget* group = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    QSpinBox* spin = nullptr;
    QLabel* label = nullptr;
    QCheckBox* check = nullptr;
    QRadioButton* radio = nullptr;
    QPushButton* push = nullptr;
    QToolButton* tool = nullptr;
    kv_custom_control* bar = nullptr;
    kv_themed_button* themed = nullptr;
    std::vector<QWidget*> inputs, simple;
};

TEST_F(EnableGroup, DisablingGreysTheInputsAndKeepsTheContainers)
{
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    // If Base and Button were one colour, the colour checks below would pass whatever
    // Controls_Enable did.
    ASSERT_NE(base, face);
    EXPECT_EQ(Enabled_Color(true), base);
    EXPECT_EQ(Enabled_Color(false), face);

    // The panel and the group box must stay enabled. Qt would otherwise disable every child with
    // them, and the per-control checks would prove nothing.
    Controls_Enable(&panel, false);
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(group->isEnabled());
    for (QWidget* w : inputs) {
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        // The face colour must be set in all three colour groups, so a disabled input looks grey
        // whether the window is active or not.
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(w->palette().color(g, QPalette::Base), face) << w->metaObject()->className();
    }
    for (QWidget* w : simple)
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_EQ(themed->State(), kv_state_disabled);
    // The panel is shown only so the screenshot has something drawn.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    SaveScreenshot(panel, QStringLiteral("controls_enable_off.png"));

    // Enabling again must give each input back the Base colour, here read from the current colour
    // group.
    Controls_Enable(&panel, true);
    for (QWidget* w : inputs) {
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
        EXPECT_EQ(w->palette().color(QPalette::Base), base) << w->metaObject()->className();
    }
    for (QWidget* w : simple)
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_EQ(themed->State(), kv_state_normal);
}

// One control on its own; a container is left alone (Qt would disable its
// children with it).
TEST_F(EnableGroup, ControlEnableTouchesOneControlOnly)
{
    Control_Enable(edit, false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    // A container passed on its own is left enabled, and its children with it.
    Control_Enable(group, false);
    EXPECT_TRUE(group->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    // A null control must be accepted; the test only calls it.
    Control_Enable(nullptr, false);
}

// ---------------------------------------------------------------------------
// Handing a designed widget over

TEST(Helpers, ContrastAndReadableText)
{
    // The ratios are (lighter + 0.05) / (darker + 0.05) of the relative luminances, in either
    // order. Red, green and blue weigh 0.2126, 0.7152 and 0.0722, so red on black gives 0.2626 /
    // 0.05 = 5.25. A channel of 8 lies on the straight part of the curve: 8 / 255 / 12.92 =
    // 0.00243, and white gives 1.05 / 0.0524 = 20.03.
    const struct {
        QColor a, b;
        double ratio;
    } pairs[] = {{Qt::black, Qt::white, 21.0}, {Qt::white, Qt::black, 21.0}, {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
                 {QColor(0xc0, 0xc0, 0xc0), QColor(0xef, 0xef, 0xef), 1.58}, {Qt::red, Qt::red, 1.0},
                 // Each primary weighs as much as the eye gives it.
                 {Qt::red, Qt::black, 5.25}, {QColor(0, 0xff, 0), Qt::black, 15.30}, {Qt::blue, Qt::white, 8.59},
                 // The darkest shades, where the eye's curve runs straight.
                 {QColor(8, 8, 8), Qt::white, 20.03}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.a.name().toStdString() + " on " + p.b.name().toStdString());
        EXPECT_NEAR(Contrast_Ratio(p.a, p.b), p.ratio, 0.01);
    }
    // Readable already: kept as it is.
    EXPECT_EQ(Readable_Color(QColor(0x33, 0x33, 0x33), Qt::black, {Qt::white}), QColor(0x33, 0x33, 0x33));
    // The pale grey of a disabled list darkens only as far as it must, on
    // the rows and on a selection alike.
    const QColor grey(0xc0, 0xc0, 0xc0);
    const QColor rows(0xef, 0xef, 0xef), selection(0xce, 0xce, 0xce);
    // The result must reach 4.5 on both backgrounds but stop well short of black. The upper bound
    // on the selection shows that the mixing stops at the first step that is enough.
    const QColor readable = Readable_Color(grey, Qt::black, {rows, selection});
    EXPECT_GE(Contrast_Ratio(readable, rows), 4.5);
    EXPECT_GE(Contrast_Ratio(readable, selection), 4.5);
    EXPECT_NE(readable, QColor(Qt::black));
    EXPECT_LT(Contrast_Ratio(readable, selection), 5.5);
    // No mix reaches it: the colour it goes toward.
    EXPECT_EQ(Readable_Color(grey, QColor(0x99, 0x99, 0x99), {rows}), QColor(0x99, 0x99, 0x99));
    // Coloured text keeps its hue: each channel moves toward its own, and
    // stops at the first twentieth that reads on both (the eleventh here).
    const struct {
        QColor color, toward, rows, selection, expected;
    } tinted[] = {
        {QColor(0x9f, 0xa8, 0xda), QColor(0x1a, 0x23, 0x7e), Qt::white, QColor(0xe8, 0xea, 0xf6), QColor(86, 95, 167)},
        {QColor(0xe0, 0x9a, 0x9a), QColor(0x8b, 0, 0), Qt::white, QColor(0xf5, 0xe6, 0xe6), QColor(177, 69, 69)},
    };
    // Each channel moves toward its own target by eleven twentieths. For the first case, red 159 +
    // (26 - 159) * 11 / 20 = 85.85 and green 168 - 133 * 0.55 = 94.85, close to 86 and 95; hence
    // the tolerance of one for rounding.
    for (const auto& t : tinted) {
        SCOPED_TRACE(t.color.name().toStdString() + " toward " + t.toward.name().toStdString());
        const QColor got = Readable_Color(t.color, t.toward, {t.rows, t.selection});
        EXPECT_NEAR(got.red(), t.expected.red(), 1);
        EXPECT_NEAR(got.green(), t.expected.green(), 1);
        EXPECT_NEAR(got.blue(), t.expected.blue(), 1);
    }
}

TEST(Helpers, MoveChildrenKeepsOrderBoundsAndVisibility)
{
    // b is hidden explicitly before the window is shown, while a and c become visible with it.
    // After the move, both kinds of state must hold.
    QWidget window;
    QWidget source(&window), target(&window);
    auto* a = new QPushButton(QStringLiteral("a"), &source);
    auto* b = new QLabel(QStringLiteral("b"), &source);
    auto* c = new QLineEdit(&source);
    a->setGeometry(1, 2, 30, 20);
    b->setGeometry(40, 2, 30, 20);
    c->setGeometry(80, 2, 50, 20);
    b->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // All three children must leave the source, in their child order and with the geometry they
    // had in the source.
    Control_Move_Children(&source, &target);
    EXPECT_TRUE(source.findChildren<QWidget*>().isEmpty());
    const QList<QWidget*> moved = target.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(moved.size(), 3);
    EXPECT_EQ(moved[0], a);
    EXPECT_EQ(moved[1], b);
    EXPECT_EQ(moved[2], c);
    EXPECT_EQ(a->geometry(), QRect(1, 2, 30, 20));
    EXPECT_EQ(b->geometry(), QRect(40, 2, 30, 20));
    EXPECT_EQ(c->geometry(), QRect(80, 2, 50, 20));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(c->isVisible());

    // A source without children must leave the target's three children as they are.
    QWidget empty(&window);
    Control_Move_Children(&empty, &target);
    EXPECT_EQ(target.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 3);
}

TEST(Helpers, CopyPropsTakesThePlaceOfTheSource)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* source = new QLineEdit(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(source);
    layout->addWidget(after);
    source->setToolTip(QStringLiteral("Add files"));
    source->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    source->setMinimumSize(40, 20);
    source->setMaximumSize(200, 90);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The bounds are read after the window is exposed, so they are the ones the layout really gave
    // the source.
    const QRect bounds = source->geometry();

    // The destination starts without a parent. Copying must give it the source's parent, and with
    // it the window's ownership.
    auto* destination = new QLineEdit;
    Control_Copy_Props(source, destination);
    EXPECT_EQ(destination->parentWidget(), &window);
    EXPECT_EQ(destination->geometry(), bounds);
    EXPECT_EQ(destination->toolTip(), QStringLiteral("Add files"));
    EXPECT_EQ(destination->sizePolicy(), source->sizePolicy());
    EXPECT_EQ(destination->minimumSize(), QSize(40, 20));
    EXPECT_EQ(destination->maximumSize(), QSize(200, 90));
    // The destination must take the source's index in the layout, and the source must leave the
    // layout.
    EXPECT_EQ(layout->indexOf(destination), 1);
    EXPECT_EQ(layout->indexOf(source), -1);
    EXPECT_TRUE(destination->isVisible());
    // Deleting the source takes it out of the focus chain. The chain must then run before,
    // destination, after, so the destination holds the source's place in the tab order.
    delete source;
    EXPECT_EQ(before->nextInFocusChain(), destination);
    EXPECT_EQ(destination->nextInFocusChain(), after);
}

// Without a layout the destination takes the bounds and stays hidden when
// the source was.
TEST(Helpers, CopyPropsWithoutALayout)
{
    // The destination is declared after the window, so it is destroyed first and leaves the
    // window's children itself.
    QWidget window;
    QWidget source(&window);
    source.setGeometry(5, 6, 70, 40);
    source.hide();
    QWidget destination;
    Control_Copy_Props(&source, &destination);
    EXPECT_EQ(destination.parentWidget(), &window);
    EXPECT_EQ(destination.geometry(), QRect(5, 6, 70, 40));
    EXPECT_TRUE(destination.isHidden());
}

} // namespace

// A cut label shows its start (or both ends) with "…", and tells the whole
// text as its tool tip only when cut.
TEST(Helpers, AnElidedLabelCutsItsTextAndTellsItWhole)
{
    // The text is much wider than half its own width, so the second width always cuts it.
    const QString text = "MPEG-4   (H.264 AVC video, AAC audio)  -  automatically renaming duplicate files";
    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle}) {
        SCOPED_TRACE(mode);
        QWidget window;
        // The label is parented to the window, which deletes it at the end of each round.
        QLabel* label = Label_Elided(text, mode, &window);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        const int whole = label->fontMetrics().horizontalAdvance(text);
        // At the full width plus ten the text fits; at half the width it is cut.
        for (const int width : {whole + 10, whole / 2}) {
            label->setGeometry(0, 0, width, 30);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // Any tool tip still showing from the last round is hidden first, so the check below
            // sees only what this help event shows.
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(label, &help);
            const bool cut = width < whole;
            // A hidden tool tip counts as an empty text, so a text that fits must show no tool tip
            // at all.
            EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), cut ? text : QString()) << width;
            // A cut text is painted otherwise than a plain label clips it
            // (it ends in "…"); a text that fits is painted the same.
            QLabel plain(text, &window);
            // The plain label is made anew for each width and destroyed when the round ends, so no
            // two of them overlap.
            plain.setGeometry(0, 40, width, 30);
            plain.show();
            // Both grabs are converted to one pixel format, so the comparison is of pixels and not
            // of formats.
            const QImage painted = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage clipped = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(painted == clipped, !cut) << width;
        }
    }
}
