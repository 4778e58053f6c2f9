// The format editor's controls as the user meets them: values typed and
// read when the control is left, choices from the lists and the resolution
// menu, what opening the window leaves alone, and which button Return
// presses.
#include "Gui_Msg_Form.h"
#include "Profile_Edit_Form_Rules.h"
#include "button_focus.h"
#include "editor_test_utils.h"
#include "main_test_utils.h"
#include "screenshot.h"

#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <vector>

using namespace editor_test;

namespace {

enum class leave { tab, click, enter };

const char* LeaveName(leave how)
{
    switch (how) {
    case leave::tab: return "Tab";
    case leave::click: return "click";
    case leave::enter: return "Enter";
    }
    return "?";
}

using control_of = std::function<QWidget*(TfrmEditFormat&)>;
using value_of = std::function<double(const ffmpeg_preset&)>;

const control_of kWidth = [](TfrmEditFormat& w) -> QWidget* { return w.edResX; };
const control_of kHeight = [](TfrmEditFormat& w) -> QWidget* { return w.edResY; };
const control_of kBitRate = [](TfrmEditFormat& w) -> QWidget* { return w.edVideoBitRate; };
const control_of kFrameRate = [](TfrmEditFormat& w) -> QWidget* { return w.edVideoFPS; };
const value_of kWidthValue = [](const ffmpeg_preset& p) { return double(p.width); };
const value_of kHeightValue = [](const ffmpeg_preset& p) { return double(p.height); };
const value_of kBitRateValue = [](const ffmpeg_preset& p) { return double(p.video_bitrate); };
const value_of kFrameRateValue = [](const ffmpeg_preset& p) { return p.frame_rate; };

QString Shown(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return qobject_cast<QLineEdit*>(control)->text();
}

// A value typed into an edit or editable list is read when the user leaves
// it by Tab, by a click elsewhere, or by Enter, which also stores the format.
// Nothing typed is completed or added to a list.
TEST_F(EditorWindow, TypedValuesAreReadWhenLeft)
{
    const struct {
        int32_t row;
        control_of control;
        value_of value;
        const char* typed;
        const char* shown;
        double stored;
    } cases[] = {
        {0, kWidth, kWidthValue, "1001", "1004", 1004},
        {0, kWidth, kWidthValue, "640", "640", 640},
        {0, kHeight, kHeightValue, "30", "Auto", -1},
        {40, kWidth, kWidthValue, "640", "Auto", -1},
        {40, kHeight, kHeightValue, "576", "576", 576},
        {0, kBitRate, kBitRateValue, "100", "100", 100}, // never completed to 1000
        {0, kBitRate, kBitRateValue, "50000", "40000", 40000},
        {0, kBitRate, kBitRateValue, "500k", "Auto", -1},
        {24, kBitRate, kBitRateValue, "5000", "5000", 5000},
        {10, kFrameRate, kFrameRateValue, "75", "60", 60},
        {10, kFrameRate, kFrameRateValue, "10", "23.98", 24000.0 / 1001},
        {0, kFrameRate, kFrameRateValue, "2", "2", 2}, // never completed to 23.98
        {0, kFrameRate, kFrameRateValue, "Auto", "Auto", -1},
        {24, kFrameRate, kFrameRateValue, "12.5", "12.5", 12.5},
    };
    for (leave how : {leave::tab, leave::click, leave::enter}) {
        for (const auto& c : cases) {
            list = profile_list();
            OpenFactory(c.row);
            TfrmEditFormat& w = *window;
            QWidget* control = c.control(w);
            auto* combo = qobject_cast<QComboBox*>(control);
            const int items = combo ? combo->count() : 0;
            const std::string what = std::string(LeaveName(how)) + " row " + std::to_string(c.row) + " \"" + c.typed + '"';
            TypeInto(control, QString::fromUtf8(c.typed));
            switch (how) {
            case leave::tab:
                QTest::keyClick(control, Qt::Key_Tab);
                break;
            case leave::click:
                QTest::mouseClick(w.edName, Qt::LeftButton);
                break;
            case leave::enter:
                QTest::keyClick(control, Qt::Key_Return);
                break;
            }
            EXPECT_NE(QApplication::focusWidget(), control) << what;
            EXPECT_EQ(Shown(control), QString::fromUtf8(c.shown)) << what;
            if (combo) {
                EXPECT_EQ(combo->count(), items) << what << ": nothing added";
            }
            if (how == leave::enter) {
                EXPECT_FALSE(w.isVisible()) << what << ": OK closed the window";
                ASSERT_EQ(list.Count(), 43) << what;
                const profile_rec& stored = list.GetItem(w.Index())->rec;
                EXPECT_EQ(stored.preset.desc, "Description #1") << what;
                EXPECT_DOUBLE_EQ(c.value(stored.preset), c.stored) << what;
            } else {
                EXPECT_DOUBLE_EQ(c.value(w.Working().preset), c.stored) << what;
                EXPECT_EQ(list.Count(), 42) << what;
            }
            window.reset();
        }
    }
}

// Only the user leaving a control reads it: another window taking the
// activation (a message box) or a list dropping down leaves it as typed.
TEST_F(EditorWindow, ReadOnlyWhenTheUserLeaves)
{
    const struct {
        Qt::FocusReason reason;
        bool read;
    } cases[] = {
        {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true}, {Qt::MouseFocusReason, true},
        {Qt::ShortcutFocusReason, true},      {Qt::OtherFocusReason, true},   {Qt::ActiveWindowFocusReason, false},
        {Qt::PopupFocusReason, false},        {Qt::MenuBarFocusReason, false},
    };
    for (const auto& c : cases) {
        OpenFactory(0);
        TfrmEditFormat& w = *window;
        w.edResX->setText("1001");
        w.edVideoBitRate->setEditText("300");
        for (QWidget* control : std::initializer_list<QWidget*>{w.edResX, w.edVideoBitRate}) {
            QFocusEvent out(QEvent::FocusOut, c.reason);
            QCoreApplication::sendEvent(control, &out);
        }
        EXPECT_EQ(w.Working().preset.width, c.read ? 1004 : -1) << c.reason;
        EXPECT_EQ(w.edResX->text(), c.read ? "1004" : "1001") << c.reason;
        EXPECT_EQ(w.Working().preset.video_bitrate, c.read ? 300 : -1) << c.reason;
    }
}

// OK reads the control that has the focus before it stores the format,
// however it was pressed.
TEST_F(EditorWindow, OkReadsTheFocusedControlFirst)
{
    for (bool by_mouse : {false, true}) {
        list = profile_list();
        OpenFactory(0);
        TfrmEditFormat& w = *window;
        TypeInto(w.edVideoFPS, "15");
        ASSERT_EQ(QApplication::focusWidget(), w.edVideoFPS);
        if (by_mouse)
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
        else
            w.btnOK->click(); // as a shortcut would: the focus stays
        ASSERT_EQ(list.Count(), 43) << by_mouse;
        EXPECT_DOUBLE_EQ(list.GetItem(w.Index())->rec.preset.frame_rate, 15) << by_mouse;
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(EditorWindow, ChoicesFromTheLists)
{
    OpenFactory(0);
    TfrmEditFormat& w = *window;
    Choose(w.lstVideoResizeMode, 2);
    EXPECT_EQ(w.Working().preset.resize_mode, 1);
    Choose(w.lstVideoResizeMode, 1);
    EXPECT_EQ(w.Working().preset.resize_mode, 3);
    Choose(w.lstVideoEncodingSpeed, "Fast (a bit lower quality)");
    EXPECT_EQ(w.Working().preset.speed, 4);
    Choose(w.lstVideoEncodingSpeed, "Slow (high quality)");
    EXPECT_EQ(w.Working().preset.speed, 2);

    Choose(w.lstAudioFormat, "Mono  22050 Hz");
    EXPECT_EQ(w.Working().preset.sample_rate, 22050);
    EXPECT_EQ(w.Working().preset.channels, 1);
    EXPECT_EQ(w.lstAudioBitRate->count(), 22);
    EXPECT_EQ(w.lstAudioBitRate->currentText(), "Auto");
    Choose(w.lstAudioBitRate, "96 kbps");
    EXPECT_EQ(w.Working().preset.audio_bitrate, 96);
    Choose(w.lstAudioFormat, "Auto");
    EXPECT_EQ(Items(w.lstAudioBitRate), QStringList({"Auto"}));
    EXPECT_EQ(w.Working().preset.audio_bitrate, -1);
    EXPECT_EQ(w.Working().preset.sample_rate, -1);
}

// After a new sample format the bit rate shown is the one stored, for every
// sample format of every codec: a bit rate the codec refuses with it never
// stays behind unseen.
TEST_F(EditorWindow, ShownAndStoredAudioBitRatesAgree)
{
    for (int32_t id : {0, 1, 8, 11, 12, 19, 23}) {
        OpenFactory(id);
        TfrmEditFormat& w = *window;
        for (int format = 1; format < w.lstAudioFormat->count(); ++format) {
            // The highest bit rate offered for the first format, then the
            // next format.
            Choose(w.lstAudioFormat, format - 1);
            Choose(w.lstAudioBitRate, w.lstAudioBitRate->count() - 1);
            Choose(w.lstAudioFormat, format);
            const ffmpeg_preset& p = w.Working().preset;
            const QString shown = w.lstAudioBitRate->currentText();
            const QString stored = p.audio_bitrate == -1 ? "Auto" : QString::number(p.audio_bitrate) + " kbps";
            EXPECT_EQ(shown, stored) << "row " << id << " " << w.lstAudioFormat->currentText().toStdString();
            EXPECT_TRUE(p.audio_bitrate == -1 ||
                        Ffmpeg_AudioComboAllowed(p.audio_codec, p.sample_rate, p.channels, p.audio_bitrate));
        }
    }
}

// The MP2 format at 48000 Hz stereo with 384 kbps, moved to 16000 Hz mono:
// 384 kbps is not allowed there, so the nearest offered rate is stored.
TEST_F(EditorWindow, AnUnofferedBitRateFollowsTheSampleFormat)
{
    const int32_t index = AddCustom(list, 19, "Loud", [](ffmpeg_preset& p) {
        p.sample_rate = 48000;
        p.channels = 2;
        p.audio_bitrate = 384;
    });
    Open(index);
    TfrmEditFormat& w = *window;
    EXPECT_EQ(w.lstAudioBitRate->currentText(), "384 kbps");
    Choose(w.lstAudioFormat, "Mono  16000 Hz");
    EXPECT_EQ(w.lstAudioBitRate->currentText(), "160 kbps");
    EXPECT_EQ(w.Working().preset.audio_bitrate, 160);
    w.btnOK->click();
    EXPECT_EQ(list.GetItem(index)->rec.preset.audio_bitrate, 160);
    EXPECT_EQ(list.GetItem(index)->rec.preset.sample_rate, 16000);
}

// Filling and showing the controls is no choice of the user's: a custom
// format whose values no list row matches opens and closes with OK unchanged.
TEST_F(EditorWindow, OpeningChangesNothing)
{
    const int32_t index = AddCustom(list, 0, "Odd", [](ffmpeg_preset& p) {
        p.resize_mode = 3;
        p.speed = 8;
        p.sample_rate = 96000;
        p.channels = 2;
        p.audio_bitrate = 120;
        p.frame_rate = 30000.0 / 1001;
        p.width = 1280;
    });
    AddCustom(list, 0, "Unknown mode", [](ffmpeg_preset& p) {
        p.resize_mode = 7;
        p.speed = 3;
    });
    for (int32_t i : {index, index + 1}) {
        const ffmpeg_preset before = list.GetItem(i)->rec.preset;
        Open(i);
        TfrmEditFormat& w = *window;
        const ffmpeg_preset& p = w.Working().preset;
        EXPECT_EQ(p.resize_mode, before.resize_mode) << i;
        EXPECT_EQ(p.speed, before.speed) << i;
        EXPECT_EQ(p.sample_rate, before.sample_rate) << i;
        EXPECT_EQ(p.audio_bitrate, before.audio_bitrate) << i;
        EXPECT_EQ(p.frame_rate, before.frame_rate) << i;
        EXPECT_EQ(p.desc, before.desc) << i;
        // OK reads the width that has the focus again; nothing else is read.
        w.btnOK->click();
        const ffmpeg_preset& after = list.GetItem(i)->rec.preset;
        EXPECT_EQ(after.resize_mode, before.resize_mode) << i;
        EXPECT_EQ(after.speed, before.speed) << i;
        EXPECT_EQ(after.sample_rate, before.sample_rate) << i;
        EXPECT_EQ(after.audio_bitrate, before.audio_bitrate) << i;
        EXPECT_EQ(after.frame_rate, before.frame_rate) << i;
        EXPECT_EQ(list.Count(), 44);
    }
    // The shown rows of the values no row matches.
    Open(index + 1);
    EXPECT_EQ(window->lstVideoResizeMode->currentIndex(), 0);
    EXPECT_EQ(window->lstVideoEncodingSpeed->currentIndex(), -1);
}

TEST_F(EditorWindow, ResolutionMenu)
{
    main_test::MenuScript menus;
    OpenFactory(0);
    TfrmEditFormat& w = *window;
    menus.choices << "Widescreen 720p HD";
    QTest::mouseClick(w.btnChooseVideoRes, Qt::LeftButton);
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].captions.size(), 12);
    EXPECT_EQ(menus.menus[0].captions.first(), "Original Size");
    // Under the button.
    const QRect button(w.btnChooseVideoRes->mapToGlobal(QPoint(0, 0)), w.btnChooseVideoRes->size());
    EXPECT_GE(menus.menus[0].pos.y(), button.bottom());
    EXPECT_LT(menus.menus[0].pos.y(), button.bottom() + 10);
    EXPECT_GE(menus.menus[0].pos.x(), button.left());
    EXPECT_LT(menus.menus[0].pos.x(), button.right());
    EXPECT_EQ(w.edResX->text(), "1280");
    EXPECT_EQ(w.edResY->text(), "720");
    EXPECT_EQ(w.Working().preset.width, 1280);
    EXPECT_EQ(w.Working().preset.height, 720);

    menus.choices << "Widescreen 480p"; // 854 wide: the codec takes multiples of 4
    w.btnChooseVideoResClick();
    EXPECT_EQ(w.edResX->text(), "856");
    EXPECT_EQ(w.Working().preset.width, 856);

    w.btnChooseVideoResClick(); // dismissed
    EXPECT_EQ(w.Working().preset.width, 856);
    EXPECT_EQ(w.Working().preset.height, 480);

    menus.choices << "Original Size";
    w.btnChooseVideoResClick();
    EXPECT_EQ(w.edResX->text(), "Auto");
    EXPECT_EQ(w.edResY->text(), "Auto");

    // A width typed and then the button: the typed width is read as the
    // edit is left, and the chosen size replaces it.
    TypeInto(w.edResX, "320");
    menus.choices << "VGA 800 x 600";
    QTest::mouseClick(w.btnChooseVideoRes, Qt::LeftButton);
    EXPECT_EQ(w.edResX->text(), "800");
    EXPECT_EQ(w.edResY->text(), "600");
    EXPECT_EQ(menus.menus.size(), 5u);
}

TEST_F(EditorWindow, ResolutionMenuOffersWhatTheFormatTakes)
{
    main_test::MenuScript menus;
    OpenFactory(40);
    window->btnChooseVideoResClick();
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].captions, QStringList({"Original Size", "DVD PAL/SECAM (European)"}));

    OpenFactory(15); // no video: no menu
    EXPECT_FALSE(window->btnChooseVideoRes->isEnabled());
    window->btnChooseVideoResClick();
    EXPECT_EQ(menus.menus.size(), 1u);
}

TEST_F(EditorWindow, Description)
{
    OpenFactory(0);
    TfrmEditFormat& w = *window;
    TypeInto(w.edName, "Holiday");
    EXPECT_EQ(w.Working().preset.desc, "Holiday");
    TypeInto(w.edName, QString(70, 'x'));
    EXPECT_EQ(w.edName->text(), QString(64, 'x'));
    EXPECT_EQ(w.Working().preset.desc, std::string(64, 'x'));
    TypeInto(w.edName, "");
    QTest::keyClick(w.edName, Qt::Key_Delete);
    EXPECT_EQ(w.Working().preset.desc, "");

    // A longer description from a hand-edited file stays whole, so OK
    // stores the format in place instead of as a new one.
    const std::string longer(70, 'y');
    const int32_t index = AddCustom(list, 0, longer);
    Open(index);
    EXPECT_EQ(window->edName->text().toStdString(), longer);
    window->btnOK->click();
    EXPECT_EQ(list.Count(), 43);
    EXPECT_EQ(window->Index(), index);
    EXPECT_EQ(list.GetItem(index)->rec.preset.desc, longer);
}

// Return, or Enter on the keypad, presses the button that Tab reached, which
// wears the default frame meanwhile; in a list past those buttons it is OK
// again. Only OK stores the format.
TEST_F(EditorWindow, ReturnPressesTheFocusedButtonElseOk)
{
    main_test::MenuScript menus;
    const struct {
        const char* name;
        control_of target;
        Qt::Key key;
        size_t menus; // the resolution menus shown
        bool closed, stored;
    } cases[] = {
        {"Choose Resolution", [](TfrmEditFormat& w) -> QWidget* { return w.btnChooseVideoRes; }, Qt::Key_Return, 1,
         false, false},
        {"Choose Resolution, keypad Enter", [](TfrmEditFormat& w) -> QWidget* { return w.btnChooseVideoRes; },
         Qt::Key_Enter, 1, false, false},
        {"Cancel", [](TfrmEditFormat& w) -> QWidget* { return w.btnCancel; }, Qt::Key_Return, 0, true, false},
        {"Cancel, keypad Enter", [](TfrmEditFormat& w) -> QWidget* { return w.btnCancel; }, Qt::Key_Enter, 0, true,
         false},
        {"OK", [](TfrmEditFormat& w) -> QWidget* { return w.btnOK; }, Qt::Key_Return, 0, true, true},
        {"resize mode list", [](TfrmEditFormat& w) -> QWidget* { return w.lstVideoResizeMode; }, Qt::Key_Return, 0,
         true, true},
        {"audio bit rate list", [](TfrmEditFormat& w) -> QWidget* { return w.lstAudioBitRate; }, Qt::Key_Enter, 0,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list = profile_list();
        menus.menus.clear();
        OpenFactory(0);
        TfrmEditFormat& w = *window;
        ASSERT_EQ(QApplication::focusWidget(), w.edResX);
        QWidget* target = c.target(w);
        ASSERT_TRUE(TabUntil(target));
        auto* button = qobject_cast<QPushButton*>(target);
        EXPECT_TRUE(button ? button->isDefault() : w.btnOK->isDefault()) << "the default frame";
        EXPECT_EQ(w.btnOK->isDefault(), !button || button == w.btnOK);
        const Qt::KeyboardModifiers keypad = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(target, c.key, keypad);
        EXPECT_EQ(menus.menus.size(), c.menus);
        EXPECT_EQ(w.isVisible(), !c.closed);
        EXPECT_EQ(list.Count(), c.stored ? 43 : 42);
        if (c.closed) {
            EXPECT_EQ(w.result(), c.stored ? QDialog::Accepted : QDialog::Rejected);
        }
        window.reset();
    }
}

// A focused OK looks otherwise than the same OK, still the default button,
// while the name has the focus.
TEST_F(EditorWindow, TheFocusOnOkShows)
{
    OpenFactory(0);
    TfrmEditFormat& w = *window;
    const auto [focused, unfocused] = FocusedAndNot(w.btnOK, w.edName);
    EXPECT_TRUE(w.btnOK->isDefault());
    EXPECT_NE(focused, unfocused);
    // The picture a user gets after Tab to Choose Resolution.
    w.edResX->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TabUntil(w.btnChooseVideoRes));
    EXPECT_TRUE(SaveScreenshot(w, QStringLiteral("editor_choose_resolution_focused.png")));
}

} // namespace
