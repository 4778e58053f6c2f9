// The output window from the keyboard: the format list answers Home, End
// and the first letters of a format's name, closed and open; Tab follows
// the window's layout.
#include "Gui_Type_Ahead.h"
#include "Output_Form.h"
#include "keyboard_test_utils.h"
#include "output_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <string>
#include <vector>

namespace {

using namespace output_test;

class OutputKeyboard : public OutputWindow {
protected:
    // A short keyboard interval: a pause between two searches is quickly over.
    void SetUp() override
    {
        saved_interval_ = QGuiApplication::styleHints()->keyboardInputInterval();
        QGuiApplication::styleHints()->setKeyboardInputInterval(kShortInterval);
    }
    void TearDown() override
    {
        OutputWindow::TearDown();
        QGuiApplication::styleHints()->setKeyboardInputInterval(saved_interval_);
    }

    // Waits until the search typed so far is over.
    static bool Pause(QComboBox* combo)
    {
        const auto* ahead = combo->findChild<kv_combo_type_ahead*>();
        return ahead && QTest::qWaitFor([ahead] { return !ahead->Searching(); }, 10 * kShortInterval);
    }

    static constexpr int kShortInterval = 500;

    // Opened on the first factory format, the focus in the format list.
    QComboBox* OpenOnFirst()
    {
        Open(Record(profiles, profiles.FindFactory(0)));
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QComboBox* combo = form->comboFormats();
        EXPECT_EQ(QApplication::focusWidget(), combo);
        return combo;
    }

    // The chosen format as the window's record holds it: a factory one by
    // name and id, a custom one by name and description.
    std::string Chosen() const
    {
        const profile_item* item = form->CurrentProfile();
        if (!item)
            return "none";
        const ffmpeg_preset& p = item->rec.preset;
        return p.name + (item->rec.read_only ? "#" + std::to_string(p.id) : " (" + p.desc + ")");
    }

private:
    int saved_interval_ = 0;
};

// Keys on the closed list, letters typed within the keyboard interval of
// each other, and the format each step leads to.
TEST_F(OutputKeyboard, HomeEndAndFirstLetters)
{
    AddCustom(profiles, 15, "Voice");
    QComboBox* combo = OpenOnFirst();
    const struct {
        const char* keys; // letters, or <Home>, <End>, <Shift>H, <pause> (till the search is over)
        std::string chosen;
    } steps[] = {
        {"<End>", "DVD NTSC#41"},
        {"<Home>", "MP3 (Voice)"}, // custom formats come first
        {"s", "MP3 (Voice)"},      // only category headers begin with it: never chosen
        {"<pause>", "MP3 (Voice)"},
        {"m", "MPEG-4#0"}, // a new search starts after the current format
        {"o", "MOV#5"},    // "mo"
        {"<pause>", "MOV#5"},
        {"w", "WMV 7#8"},
        {"w", "WMA#18"}, // the same letter again goes on to the next
        {"w", "WAV#23"},
        {"w", "WebM Minimal#29"},
        {"<pause>", "WebM Minimal#29"},
        {"h.264 ", "H.264 360p#36"}, // blanks inside a name count
        {"<Shift>H", "H.264 HD#38"},  // Shift alone keeps the search: "h.264 H"
        {"d", "H.264 HD#38"},
        {"x", "H.264 HD#38"},       // nothing fits: nothing changes
        {"<pause>", "H.264 HD#38"},
        {"c", "MP3 (Voice)"}, // by its shown "Custom", round to the top
    };
    for (const auto& step : steps) {
        const std::string keys = step.keys;
        if (keys == "<Home>")
            QTest::keyClick(combo, Qt::Key_Home);
        else if (keys == "<End>")
            QTest::keyClick(combo, Qt::Key_End);
        else if (keys == "<Shift>H") {
            QTest::keyPress(combo, Qt::Key_Shift);
            QTest::keyClick(combo, Qt::Key_H, Qt::ShiftModifier);
            QTest::keyRelease(combo, Qt::Key_Shift);
        } else if (keys == "<pause>")
            ASSERT_TRUE(Pause(combo)) << "the search does not end";
        else
            QTest::keyClicks(combo, QString::fromStdString(keys));
        EXPECT_EQ(Chosen(), step.chosen) << "after " << keys;
        EXPECT_EQ(form->CurrentProfile(), ProfileAt(combo, combo->currentIndex())) << "after " << keys;
    }
    EXPECT_FALSE(combo->view()->isVisible()) << "letters do not open the list";
}

// The window shows where the focus is from the moment it opens: the format
// list has the frame it has once Tab was used, and loses it with the focus.
TEST_F(OutputKeyboard, TheFocusShowsFromTheStart)
{
    QComboBox* combo = OpenOnFirst();
    const QImage opened = combo->grab().toImage();
    EXPECT_TRUE(SaveScreenshot(*form, QStringLiteral("output_window_focus_at_start.png")));
    QTest::keyClick(combo, Qt::Key_Tab);
    const QImage unfocused = combo->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), combo);
    EXPECT_EQ(combo->grab().toImage(), opened) << "the frame is there from the start";
    EXPECT_NE(unfocused, opened);
}

// In the open list letters move the mark only; Return chooses it.
TEST_F(OutputKeyboard, FirstLettersInTheOpenList)
{
    QComboBox* combo = OpenOnFirst();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::keyClicks(view, QStringLiteral("wm"));
    ASSERT_TRUE(view->currentIndex().isValid());
    EXPECT_EQ(ProfileAt(combo, view->currentIndex().row())->rec.preset.id, 8); // WMV 7
    EXPECT_EQ(Chosen(), "MPEG-4#0");
    SaveScreenshot(*view->window(), QStringLiteral("output_formats_typed.png"));
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(ProfileAt(combo, view->currentIndex().row())->rec.preset.id, 41);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(ProfileAt(combo, view->currentIndex().row())->rec.preset.id, 0);
    // A move ended the search: "fl" is one of its own.
    QTest::keyClicks(view, QStringLiteral("fl"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(Chosen(), "FLV#11");
}

// Tab walks the fields top to bottom and each row left to right.
TEST_F(OutputKeyboard, TabFollowsTheLayout)
{
    AddCustom(profiles, 15, "Voice");
    SetFormatEditor([](int32_t&, profile_list&) { return false; });
    Open(Record(profiles, 0)); // the custom one, which may be deleted
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const std::vector<QWidget*> expected = {
        form->comboFormats(),     form->btnCustomize(),     form->btnDelete(),       form->edOutputFolder(),
        form->btnFolderChange(),  form->btnFolderExplore(), form->lstOutputNaming(), form->btnStart(),
        form->btnCancel(),
    };
    ASSERT_EQ(QApplication::focusWidget(), expected[0]);
    // Tab visits the others in turn, then comes back to the first.
    EXPECT_EQ(TabWalk(), std::vector<QWidget*>(expected.begin() + 1, expected.end()));
    EXPECT_TRUE(InReadingOrder(form.get(), expected));
}

} // namespace
