// The options window: the two after-conversion flags come back only on OK.
#include "Options_Form.h"

#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The window is shown without waiting for it to be exposed. Sizes come from options_layout, and
// the check boxes' geometry is in GroupBox1's coordinates, so they are tested against its rect
// rather than the window's.
TEST(OptionsWindow, ShowsItsTexts)
{
    TfrmOptions window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Options");
    EXPECT_EQ(window.size(), QSize(options_layout::kClientWidth, options_layout::kClientHeight));
    EXPECT_EQ(window.GroupBox1->title(), "After Conversion");
    EXPECT_EQ(window.chkAutoExplore->text(), "Explore output folder");
    EXPECT_EQ(window.chkPlaySound->text(), "Play sound");
    EXPECT_EQ(window.btnOK->text(), "OK");
    EXPECT_EQ(window.btnCancel->text(), "Cancel");
    EXPECT_TRUE(window.btnOK->isDefault());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(215, 234, 251));
    for (QWidget* w : std::initializer_list<QWidget*>{window.GroupBox1, window.btnOK, window.btnCancel})
        EXPECT_TRUE(window.rect().contains(w->geometry()));
    for (QWidget* w : std::initializer_list<QWidget*>{window.chkAutoExplore, window.chkPlaySound}) {
        EXPECT_TRUE(window.GroupBox1->rect().contains(w->geometry()));
        // A check box narrower than its size hint would cut its caption short.
        EXPECT_GE(w->width(), w->sizeHint().width()) << "the caption is not clipped";
    }
    EXPECT_FALSE(window.GroupBox1->geometry().intersects(window.btnOK->geometry()));
    // Checking one box first makes the saved picture show both states.
    window.chkAutoExplore->setChecked(true);
    SaveScreenshot(window, "options_window.png");
}

// One way to close the dialog, and whether EditOptions should report it as confirmed.
struct options_case {
    const char* name;
    std::function<void(TfrmOptions&)> close;
    bool confirmed;
};

TEST(EditOptions, FlagsComeBackOnlyOnOk)
{
    const options_case cases[] = {
        {"OK", [](TfrmOptions& w) { QTest::mouseClick(w.btnOK, Qt::LeftButton); }, true},
        {"Enter", [](TfrmOptions& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
        {"Cancel", [](TfrmOptions& w) { QTest::mouseClick(w.btnCancel, Qt::LeftButton); }, false},
        {"Esc", [](TfrmOptions& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"close box", [](TfrmOptions& w) { w.close(); }, false},
    };
    for (const auto& c : cases) {
        // Both clicks below toggle the boxes, so OK hands back explore false and sound true, while
        // every other close leaves the starting true and false untouched; hence explore equals
        // !confirmed and sound equals confirmed.
        bool explore = true, sound = false;
        bool ran = false;
        // EditOptions blocks in a modal loop, so the checks run from a zero-delay timer that fires
        // inside it, while frmOptions points at the open window.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(frmOptions, nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), frmOptions);
            TfrmOptions& w = *frmOptions;
            EXPECT_TRUE(w.chkAutoExplore->isChecked());
            EXPECT_FALSE(w.chkPlaySound->isChecked());
            // On the box itself.
            for (QCheckBox* check : {w.chkAutoExplore, w.chkPlaySound})
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
            c.close(w);
            ran = true;
        });
        const bool confirmed = EditOptions(explore, sound);
        // Without this, a timer that never fired would let the flag checks of the cancelling cases
        // pass on unchanged values.
        ASSERT_TRUE(ran) << c.name;
        // The global form pointer must be back to null once EditOptions returns, whichever way the
        // dialog was closed.
        EXPECT_EQ(frmOptions, nullptr) << c.name;
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
        EXPECT_EQ(explore, !c.confirmed) << c.name;
        EXPECT_EQ(sound, c.confirmed) << c.name;
    }
}

TEST(EditOptions, ShowsTheFlagsItIsGiven)
{
    for (bool explore : {false, true}) {
        for (bool sound : {false, true}) {
            // These are copies, since EditOptions writes through its references; OK with nothing
            // clicked must hand each of the four combinations back as given.
            bool e = explore, s = sound;
            QTimer::singleShot(0, [&] {
                ASSERT_NE(frmOptions, nullptr);
                EXPECT_EQ(frmOptions->chkAutoExplore->isChecked(), explore);
                EXPECT_EQ(frmOptions->chkPlaySound->isChecked(), sound);
                frmOptions->btnOK->click();
            });
            EXPECT_TRUE(EditOptions(e, s));
            EXPECT_EQ(e, explore);
            EXPECT_EQ(s, sound);
        }
    }
}

} // namespace
