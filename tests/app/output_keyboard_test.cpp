// The output window from the keyboard: the format list answers Home, End
// and the first letters of a format's name, closed and open; Tab follows
// the window's layout; Return presses the focused button, else Start
// Conversion.
#include "Gui_Controls_Pickers.h"
#include "Gui_Msg_Form.h"
#include "Gui_Type_Ahead.h"
#include "Output_Form.h"
#include "button_focus.h"
#include "foundation/desktop_recorder.h"
#include "keyboard_test_utils.h"
#include "output_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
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

// Return, or Enter on the keypad, presses the button that Tab reached: its
// command runs, and Start Conversion's does not. The focused button wears
// the default frame meanwhile.
TEST_F(OutputKeyboard, ReturnPressesTheFocusedButton)
{
    AddCustom(profiles, 15, "Voice"); // a format that Delete offers to delete
    int edited = 0;
    SetFormatEditor([&edited](int32_t&, profile_list&) {
        ++edited;
        return false;
    });
    MsgScript msgs;
    msgs.Press(msg_no);
    FileDialogScript folders;
    folders.Cancel();
    DesktopRecorder desktop;
    const struct {
        const char* name;
        QPushButton* (TfrmOutput::*button)() const;
        Qt::Key key;
        int edited, asked, picked, opened; // editor, questions, folder pickers, folders opened
        bool closed, started;
    } cases[] = {
        {"Customize", &TfrmOutput::btnCustomize, Qt::Key_Return, 1, 0, 0, 0, false, false},
        {"Delete", &TfrmOutput::btnDelete, Qt::Key_Return, 0, 1, 0, 0, false, false},
        {"Change", &TfrmOutput::btnFolderChange, Qt::Key_Return, 0, 0, 1, 0, false, false},
        {"Explore", &TfrmOutput::btnFolderExplore, Qt::Key_Return, 0, 0, 0, 1, false, false},
        {"Customize, keypad Enter", &TfrmOutput::btnCustomize, Qt::Key_Enter, 1, 0, 0, 0, false, false},
        {"Close", &TfrmOutput::btnCancel, Qt::Key_Return, 0, 0, 0, 0, true, false},
        {"Close, keypad Enter", &TfrmOutput::btnCancel, Qt::Key_Enter, 0, 0, 0, 0, true, false},
        {"Start Conversion", &TfrmOutput::btnStart, Qt::Key_Return, 0, 0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edited = 0;
        msgs.asked.clear();
        folders.asked.clear();
        desktop.actions.clear();
        Open(Record(profiles, 0));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QPushButton* button = (form.get()->*c.button)();
        ASSERT_TRUE(TabUntil(button));
        EXPECT_TRUE(button->isDefault()) << "the default frame is on the focused button";
        EXPECT_EQ(form->btnStart()->isDefault(), button == form->btnStart());
        const Qt::KeyboardModifiers keypad = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(button, c.key, keypad);
        EXPECT_EQ(edited, c.edited);
        EXPECT_EQ(msgs.asked.size(), size_t(c.asked));
        EXPECT_EQ(folders.asked.size(), size_t(c.picked));
        EXPECT_EQ(std::count_if(desktop.actions.begin(), desktop.actions.end(),
                                [](const desktop_action& a) { return a.verb == desktop_verb::open; }),
                  c.opened);
        EXPECT_EQ(form->isVisible(), !c.closed);
        EXPECT_EQ(form->Record().started, c.started);
        if (c.closed) {
            EXPECT_EQ(form->result(), c.started ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

// Return in a list or in the folder field presses Start Conversion, also
// once Tab has passed over the buttons before it.
TEST_F(OutputKeyboard, ReturnElsewherePressesStartConversion)
{
    int edited = 0;
    SetFormatEditor([&edited](int32_t&, profile_list&) {
        ++edited;
        return false;
    });
    const struct {
        const char* name;
        QWidget* (*control)(const TfrmOutput&);
    } cases[] = {
        {"format list", [](const TfrmOutput& f) -> QWidget* { return f.comboFormats(); }},
        {"folder field", [](const TfrmOutput& f) -> QWidget* { return f.edOutputFolder(); }},
        {"naming list", [](const TfrmOutput& f) -> QWidget* { return f.lstOutputNaming(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Record(profiles, 3));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(TabUntil(form->btnCustomize()));
        QWidget* control = c.control(*form);
        ASSERT_TRUE(TabUntil(control));
        EXPECT_TRUE(form->btnStart()->isDefault()) << "the default frame is back";
        EXPECT_FALSE(form->btnCustomize()->isDefault());
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->Record().started);
        EXPECT_EQ(form->Record().profile_index, 3);
        EXPECT_EQ(edited, 0);
    }
}

// A focused Start Conversion looks otherwise than the same button, still
// the default one, while the format list has the focus.
TEST_F(OutputKeyboard, TheFocusOnTheDefaultButtonShows)
{
    SetFormatEditor([](int32_t&, profile_list&) { return false; });
    OpenOnFirst();
    const auto [focused, unfocused] = FocusedAndNot(form->btnStart(), form->comboFormats());
    EXPECT_TRUE(form->btnStart()->isDefault());
    EXPECT_NE(focused, unfocused);
    SaveScreenshot(focused, QStringLiteral("output_start_focused.png"));
    SaveScreenshot(unfocused, QStringLiteral("output_start_unfocused.png"));
    // The picture a user gets after Tab to Customize.
    ASSERT_TRUE(TabUntil(form->btnCustomize()));
    EXPECT_TRUE(SaveScreenshot(*form, QStringLiteral("output_window_customize_focused.png")));
}

} // namespace
