// The options window from the keyboard: Tab walks the boxes and then the
// buttons, as they stand.
#include "Options_Form.h"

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
    const std::vector<QWidget*> expected = {window.chkAutoExplore, window.chkPlaySound, window.btnOK,
                                            window.btnCancel, window.chkAutoExplore};
    ASSERT_EQ(QApplication::focusWidget(), expected[0]);
    std::vector<QWidget*> walk = {expected[0]};
    for (size_t i = 1; i < expected.size() && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(walk, expected);
    for (size_t i = 1; i + 1 < expected.size(); ++i) {
        const QPoint a = expected[i - 1]->mapTo(&window, QPoint(0, 0));
        const QPoint b = expected[i]->mapTo(&window, QPoint(0, 0));
        EXPECT_TRUE(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x())) << "step " << i;
    }
}

} // namespace
