// The options window from the keyboard: Tab walks the boxes and then the
// buttons, as they stand.
#include "Options_Form.h"
#include "keyboard_test_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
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

} // namespace
