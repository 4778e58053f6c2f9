// The main window's start-up: its first paint comes before the start and
// already shows what the start leaves, its glyphs are drawn apart from the
// window, and the program's font is the one family of the themed controls.
#include "Ffmpeg_Converter.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Gui_Type_Ahead.h"
#include "Zoravi_Application.h"
#include "main_test_utils.h"
#include "screenshot.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QStyleHints>
#include <QSvgRenderer>

#include <memory>
#include <vector>

using namespace main_test;

namespace {

// Caption and enabled state of one action; the defaulted comparison makes two snapshots equal only
// when every action matches on both.
struct action_state {
    QString caption;
    bool enabled = false;
    bool operator==(const action_state&) const = default;
};

// Snapshots the actions in the order the window lists them, so a later snapshot compares equal
// only if that order and each caption and state stay the same.
std::vector<action_state> ActionStates(const TfrmMain& w)
{
    std::vector<action_state> states;
    for (const QAction* a : w.actions())
        states.push_back({a->text(), a->isEnabled()});
    return states;
}

QImage Picture(TfrmMain& w)
{
    return w.grab().toImage();
}

} // namespace

TEST_F(MainWindowTest, TheFirstPaintShowsTheWindowAsTheStartLeavesIt)
{
    TfrmMain& w = Create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // Painted, and nothing read yet.
    ASSERT_FALSE(w.Started());
    EXPECT_EQ(w.Files, nullptr);
    const QImage before = Picture(w);
    const std::vector<action_state> states = ActionStates(w);
    EXPECT_TRUE(w.actInputOpen->isEnabled());
    EXPECT_FALSE(w.actConvert->isEnabled());
    EXPECT_FALSE(w.FileListView->isEnabled());
    SaveScreenshot(before, QStringLiteral("main_window_before_start.png"));

    // The start runs after the first paint; the two checks that follow require it to change
    // neither any action nor a single pixel of what was already painted.
    w.MainForm_Start();
    QCoreApplication::processEvents();
    ASSERT_NE(w.Files, nullptr);
    EXPECT_EQ(ActionStates(w), states);
    EXPECT_EQ(Picture(w), before) << "the start changed what the first paint showed";
}

TEST_F(MainWindowTest, EachButtonShowsItsOwnGlyph)
{
    TfrmMain& w = Create();
    struct glyph_case {
        kv_themed_button* button;
        const char* name;
        int size;
    };
    const glyph_case cases[] = {
        {w.AddButton, "add", 48},
        {w.RemoveButton, "remove", 48},
        {w.ConvertButton, "convert", 48},
        {w.StopButton, "stop", 48},
        {w.BuyBeerButton, "donate", 48},
        {w.ExitButton, "exit", 48},
        {w.MoveUpButton, "move_up", 32},
        {w.MoveDownButton, "move_down", 32},
        {w.InputPlayButton, "input_play", 32},
        {w.InputExploreButton, "input_explore", 32},
        {w.InputAdjustButton, "input_adjust", 32},
        {w.OutputPlayButton, "output_play", 32},
        {w.OutputExploreButton, "output_explore", 32},
    };
    for (const glyph_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference glyph is drawn straight from the resource at the button's size onto a
        // transparent image, so a glyph taken from the window or drawn at another size fails the
        // pixel-for-pixel comparison.
        QImage expected(c.size, c.size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QSvgRenderer renderer(QStringLiteral(":/glyphs/%1.svg").arg(QLatin1String(c.name)));
        ASSERT_TRUE(renderer.isValid());
        QPainter painter(&expected);
        renderer.render(&painter);
        // Ends the painting so that the image is complete before it is compared.
        painter.end();
        EXPECT_EQ(c.button->Glyph(), expected);
    }
}

TEST_F(MainWindowTest, AWindowGoneBeforeItPaintedLeavesNothingRunning)
{
    // Each Create replaces the fixture's window, so the first two windows are destroyed without
    // ever being shown or started; the test passes if those teardowns neither crash nor hang.
    for (int i = 0; i < 3; ++i)
        Create();
    window.reset();
    SUCCEED();
}

TEST_F(MainWindowTest, AWindowThatGoesLeavesTheConverterRunsToTheWindowThatStays)
{
    // A second window is made before the first one goes.
    auto first = std::make_unique<TfrmMain>();
    TfrmMain& second = Create();
    first.reset();
    ASSERT_TRUE(Ffmpeg_IdleHook) << "runs would no longer serve the window nor hear its Stop";
    // The hook reports true while the remaining window has no abort request and false once it has
    // one, which shows it now follows the second window.
    EXPECT_TRUE(Ffmpeg_IdleHook());
    second.AbortRequest = 1;
    EXPECT_FALSE(Ffmpeg_IdleHook());
    // The last one leaves nothing that refers to it.
    window.reset();
    EXPECT_FALSE(Ffmpeg_IdleHook);
    EXPECT_EQ(frmMain, nullptr);
}

TEST(ProgramSettings, LettersTypedWithinASecondBuildOneSearch)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->keyboardInputInterval();
    // Set to a value other than the expected 1000, so the check below shows that
    // Apply_Program_Key_Interval changed it; the saved value is restored at the end for later
    // tests.
    hints->setKeyboardInputInterval(250);
    Apply_Program_Key_Interval(*qApp);
    EXPECT_EQ(hints->keyboardInputInterval(), 1000);
    EXPECT_EQ(TypeAhead_Interval(), 1000);
    hints->setKeyboardInputInterval(saved);
}

TEST_F(MainWindowTest, TheProgramsFontIsOneFamilyAtTheSizeOfTheDesktopsFont)
{
    const QFont saved = QApplication::font();
    Apply_Program_Font(*qApp);
    const QFont font = QApplication::font();
    EXPECT_EQ(font.families(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(font.pointSizeF(), saved.pointSizeF());
    EXPECT_EQ(font.pixelSize(), saved.pixelSize());
    EXPECT_EQ(font.weight(), saved.weight());
    // The same face as the themed controls' captions.
    kv_style_def style;
    // QFontInfo gives the family the font database actually matched, so both sides are compared as
    // they are drawn, not as they were requested.
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(style.PaintFont()).family());

    // The window in the program's font, with its progress panel.
    TfrmMain& w = Start();
    w.ProgressPanel->show();
    QCoreApplication::processEvents();
    SaveScreenshot(w, QStringLiteral("main_window_program_font.png"));
    // The window is destroyed before the desktop's font is put back.
    window.reset();
    QApplication::setFont(saved);
}
