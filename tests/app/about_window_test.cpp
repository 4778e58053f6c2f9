// The about window: its texts, its picture, the web-site button that opens
// the product's page through the desktop while the window stays, and which
// button Return presses.
#include "About_Form.h"

#include "button_focus.h"
#include "foundation/desktop_recorder.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Checks the window's captions, fonts, fixed client size, translucency and background colour, then
// that every part lies inside the window, that no two parts overlap and that no label is cut
// short.
TEST(AboutWindow, ShowsItsTexts)
{
    TfrmAbout window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "About");
    EXPECT_EQ(window.size(), QSize(about_layout::kClientWidth, about_layout::kClientHeight));
    EXPECT_EQ(window.labTitle->text(), "Zoravi");
    EXPECT_FALSE(window.labCopr->text().isEmpty());
    EXPECT_EQ(window.labDate->text(), "Version 2013, released on 2013-01-09");
    EXPECT_EQ(window.labBasedOn->text(), "This software uses libraries from the FFmpeg project.");
    EXPECT_EQ(window.btnWebSite->text(), "Visit Web Site");
    EXPECT_EQ(window.btnClose->text(), "Close");
    EXPECT_TRUE(window.btnWebSite->isDefault());
    EXPECT_TRUE(window.labDate->font().bold());
    EXPECT_EQ(window.labBasedOn->font().pixelSize(), 13);
    EXPECT_EQ(window.labTitle->font().pixelSize(), about_layout::kTitlePixels);
    // The opacity is given on a 0..255 scale: 240 of 255 is about 0.941, so the comparison uses
    // that exact quotient.
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 240.0 / 255);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(215, 234, 251));

    // Everything inside the window, nothing on top of anything else.
    const std::vector<QWidget*> parts = {window.Image1, window.labTitle, window.labCopr, window.labDate,
                                         window.labBasedOn, window.btnWebSite, window.btnClose};
    // Each part is checked against the window and then only against the parts after it, so the 7
    // parts give 21 pairs, and a failure names both indices.
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(window.rect().contains(parts[i]->geometry())) << i;
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry())) << i << " " << j;
    }
    // A wrapping label reports a positive heightForWidth at its own width, and that height is
    // required. Otherwise the size hint's height is used, so a label of either kind must be at
    // least as tall as its text needs.
    for (QLabel* label : {window.labTitle, window.labCopr, window.labDate, window.labBasedOn})
        EXPECT_GE(label->height(), label->heightForWidth(label->width()) > 0 ? label->heightForWidth(label->width())
                                                                             : label->sizeHint().height())
            << label->text().toStdString() << ": not clipped";
    // The screenshot is taken after the checks, so it shows the window in the state that was
    // tested.
    SaveScreenshot(window, "about_window.png");
}

TEST(AboutWindow, PictureIsDrawn)
{
    // The pixmap is turned into an image so that single pixels and their alpha can be read.
    const QImage picture = About_Picture().toImage();
    ASSERT_EQ(picture.size(), QSize(about_layout::kPictureWidth, about_layout::kPictureHeight));
    // The middle is painted, not left transparent.
    EXPECT_EQ(qAlpha(picture.pixel(85, 128)), 255);
    // A second point near the left edge, at the same height, must be opaque too, so the painting
    // reaches beyond the centre.
    EXPECT_EQ(qAlpha(picture.pixel(10, 128)), 255);
}

TEST(ShowAbout, WebSiteButtonOpensThePageAndTheWindowStays)
{
    // The test reads from desktop.actions what the buttons asked of the desktop, each entry with
    // its verb and target.
    DesktopRecorder desktop;
    bool ran = false;
    // ShowAbout returns only after the window closes, so the steps run from a zero-delay timer
    // inside its event loop. ran shows afterwards that they ran.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmAbout, nullptr);
        TfrmAbout& w = *frmAbout;
        QTest::mouseClick(w.btnWebSite, Qt::LeftButton);
        ASSERT_EQ(desktop.actions.size(), 1u);
        EXPECT_EQ(desktop.actions[0].verb, desktop_verb::open);
        EXPECT_EQ(desktop.actions[0].target, "https://zoravi.example.org/");
        // Pending events are handled before the visibility check, so a close that was queued would
        // already have happened.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        EXPECT_EQ(QApplication::activeModalWidget(), &w);
        // Enter presses the web-site button too.
        QTest::keyClick(&w, Qt::Key_Return);
        // Return went to the default web-site button, so a second open action was recorded.
        EXPECT_EQ(desktop.actions.size(), 2u);
        EXPECT_TRUE(w.isVisible());
        // Close ends the modal run, and with it ShowAbout.
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        ran = true;
    });
    ShowAbout();
    EXPECT_TRUE(ran);
    // Once ShowAbout has returned, the global pointer is cleared again.
    EXPECT_EQ(frmAbout, nullptr);
    EXPECT_EQ(desktop.actions.size(), 2u);
}

TEST(ShowAbout, EscAndTheCloseBoxCloseIt)
{
    DesktopRecorder desktop;
    // how 0 presses Escape and how 1 calls close(), as the close box does. Both must end ShowAbout
    // and clear the pointer.
    for (int how = 0; how < 2; ++how) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ASSERT_NE(frmAbout, nullptr);
            if (how == 0)
                QTest::keyClick(frmAbout, Qt::Key_Escape);
            else
                frmAbout->close();
            ran = true;
        });
        ShowAbout();
        EXPECT_TRUE(ran);
        EXPECT_EQ(frmAbout, nullptr);
    }
    // Neither way of closing asked anything of the desktop.
    EXPECT_TRUE(desktop.actions.empty());
}

// Return, or Enter on the keypad, presses the button that has the focus,
// which wears the default frame meanwhile: Close closes without opening the
// page.
TEST(AboutWindow, ReturnPressesTheFocusedButton)
{
    DesktopRecorder desktop;
    const struct {
        const char* name;
        // A pointer to member picks the button out of the fresh window that each case builds.
        QPushButton* TfrmAbout::*button;
        Qt::Key key;
        size_t opened;
        bool closed;
    } cases[] = {
        {"Visit Web Site", &TfrmAbout::btnWebSite, Qt::Key_Return, 1, false},
        {"Close", &TfrmAbout::btnClose, Qt::Key_Return, 0, true},
        {"Close, keypad Enter", &TfrmAbout::btnClose, Qt::Key_Enter, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.actions.clear();
        TfrmAbout window;
        window.show();
        window.activateWindow();
        // The window must be active before Tab is pressed, so that focus moves as it does for a
        // user.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QPushButton* button = window.*c.button;
        ASSERT_TRUE(TabUntil(button));
        EXPECT_TRUE(button->isDefault()) << "the default frame";
        // Exactly one button wears the frame: the web-site button is the default only when it is
        // the one that has the focus.
        EXPECT_EQ(window.btnWebSite->isDefault(), button == window.btnWebSite);
        // Keypad Enter arrives as Key_Enter with the keypad modifier, and plain Return arrives
        // with no modifier.
        const Qt::KeyboardModifiers keypad = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(button, c.key, keypad);
        // opened counts the desktop actions: 1 for the web-site button and 0 for Close, which only
        // hides the window.
        EXPECT_EQ(desktop.actions.size(), c.opened);
        EXPECT_EQ(window.isVisible(), !c.closed);
    }
}

// A focused web-site button looks otherwise than the same button, still the
// default one, without the focus.
TEST(AboutWindow, TheFocusOnTheDefaultButtonShows)
{
    TfrmAbout window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto [focused, unfocused] = FocusedAndNot(window.btnWebSite, nullptr);
    EXPECT_TRUE(window.btnWebSite->isDefault());
    // The two pictures must differ while the button stays the default, so the default frame alone
    // cannot show where the focus is.
    EXPECT_NE(focused, unfocused);
    // The picture a user gets after Tab to Close.
    window.btnWebSite->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TabUntil(window.btnClose));
    EXPECT_TRUE(SaveScreenshot(window, QStringLiteral("about_window_close_focused.png")));
}

} // namespace
