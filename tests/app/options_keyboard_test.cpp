// The options window from the keyboard: Tab walks the boxes and then the
// buttons, as they stand; Return presses the focused button, else OK.
#include "Options_Form.h"
#include "button_focus.h"
#include "keyboard_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

TEST(OptionsKeyboard, TabFollowsTheLayout)
{
    TfrmOptions window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::vector<QWidget*> expected = {window.chkAutoExplore, window.chkPlaySound, window.btnOK, window.btnCancel};
    ASSERT_EQ(QApplication::focusWidget(), expected[0]);
    // Tab visits the others in turn, then comes back to the first.
    EXPECT_EQ(TabWalk(), std::vector<QWidget*>(expected.begin() + 1, expected.end()));
    EXPECT_TRUE(InReadingOrder(&window, expected));
}

// The window shows where the focus is from the moment it opens: the first
// box has the frame it has once Tab was used, and loses it with the focus.
TEST(OptionsKeyboard, TheFocusShowsFromTheStart)
{
    TfrmOptions window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCheckBox* first = window.chkAutoExplore;
    ASSERT_EQ(QApplication::focusWidget(), first);
    const QImage opened = first->grab().toImage();
    EXPECT_TRUE(SaveScreenshot(window, QStringLiteral("options_window_focus_at_start.png")));
    QTest::keyClick(first, Qt::Key_Tab);
    const QImage unfocused = first->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(first->grab().toImage(), opened) << "the frame is there from the start";
    EXPECT_NE(unfocused, opened);
}

// Return, or Enter on the keypad, presses the button that Tab reached, which
// wears the default frame meanwhile; on a box it presses OK.
TEST(OptionsKeyboard, ReturnPressesTheFocusedButtonElseOk)
{
    using widget_of = QWidget* (*)(TfrmOptions&);
    const struct {
        const char* name;
        widget_of target;
        Qt::Key key;
        int result;
    } cases[] = {
        {"Cancel", [](TfrmOptions& w) -> QWidget* { return w.btnCancel; }, Qt::Key_Return, QDialog::Rejected},
        {"Cancel, keypad Enter", [](TfrmOptions& w) -> QWidget* { return w.btnCancel; }, Qt::Key_Enter,
         QDialog::Rejected},
        {"OK", [](TfrmOptions& w) -> QWidget* { return w.btnOK; }, Qt::Key_Return, QDialog::Accepted},
        {"second box", [](TfrmOptions& w) -> QWidget* { return w.chkPlaySound; }, Qt::Key_Return,
         QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmOptions window;
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* target = c.target(window);
        ASSERT_TRUE(TabUntil(target));
        EXPECT_EQ(window.btnCancel->isDefault(), target == window.btnCancel) << "the default frame";
        EXPECT_EQ(window.btnOK->isDefault(), target != window.btnCancel);
        const Qt::KeyboardModifiers keypad = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(target, c.key, keypad);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), c.result);
    }
}

// A focused OK looks otherwise than the same OK, still the default button,
// while a box has the focus.
TEST(OptionsKeyboard, TheFocusOnOkShows)
{
    TfrmOptions window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto [focused, unfocused] = FocusedAndNot(window.btnOK, window.chkAutoExplore);
    EXPECT_TRUE(window.btnOK->isDefault());
    EXPECT_NE(focused, unfocused);
    // The picture a user gets after Tab to Cancel.
    ASSERT_TRUE(TabUntil(window.btnCancel));
    EXPECT_TRUE(SaveScreenshot(window, QStringLiteral("options_window_cancel_focused.png")));
}

} // namespace
