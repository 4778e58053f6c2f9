// The options window from the keyboard: Tab walks the boxes and then the
// buttons, as they stand.
#include "Options_Form.h"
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

} // namespace
