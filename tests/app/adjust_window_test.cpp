// The adjust window: what it shows for a file, the time edits' rules as the
// user meets them (typed, left, confirmed), the volume steps, and what the
// caller's record holds after OK, Cancel, Esc or the close box.
#include "Adjust_Form.h"

#include "Adjust_Form_Texts.h"
#include "Gui_Controls_Helpers.h"
#include "Gui_Controls_Theme.h"
#include "Gui_Msg_Form.h"
#include "button_focus.h"
#include "logic_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A time that cuts the file is drawn in this pure blue, and Marked compares an edit's text colour
// against it.
const QColor kBlue(0, 0, 255);
// The expected error text comes from the window's own text table, so the tests follow any change
// to it.
const QString kEndMessage = QString::fromUtf8(adjust_texts::kEndBeforeStart);

// An end below 0 means the whole file, so File(90.4) gives a trim from 0 to 90.4 at volume 100.
file_rec File(double duration, double start = 0, double end = -1, int32_t volume = 100)
{
    file_rec f;
    f.input_path = "/v/clip.mp4";
    f.duration = duration;
    f.trim_start = start;
    f.trim_end = end < 0 ? duration : end;
    f.volume = volume;
    return f;
}

bool Marked(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Text) == kBlue;
}

// Types a clock time's digits over the masked edit from its first place, as
// a user overwriting the time does; blanks clear the edit instead.
void TypeTime(QLineEdit* edit, const QString& digits)
{
    edit->setFocus(Qt::MouseFocusReason);
    // The cursor goes to the first place without a selection, so the digits overwrite the mask
    // from its start. The mask skips the colons, so "000100" shows as 00:01:00.
    edit->home(false);
    if (digits.trimmed().isEmpty()) {
        // The whole text is selected and deleted, which leaves every place of the mask empty.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, digits);
    }
}

// A click as a user gives it: the events of the press are handled before
// the button is released.
void Click(QWidget* widget)
{
    QTest::mousePress(widget, Qt::LeftButton);
    // Events that the press caused, such as the edit losing the focus, are handled before the
    // release.
    QCoreApplication::processEvents();
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// The window shown and active, so that focus moves as for the user.
class AdjustWindow : public ::testing::Test {
protected:
    void Open(file_rec file)
    {
        record = file;
        window = std::make_unique<TfrmAdjust>();
        // Load takes the record itself: it limits the record's end to the file, which ALongFile…
        // checks don't need but OpeningLimits… does.
        window->Load(record);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The questions asked so far, as their texts.
    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        // Only the texts are kept, so a test can compare the whole list of questions in one step.
        for (const auto& q : script.asked)
            texts.push_back(q.text);
        return texts;
    }

    // script records each question that the window asks, with its text and caption, instead of
    // showing a box.
    MsgScript script;
    file_rec record;
    std::unique_ptr<TfrmAdjust> window;
};

// ---------------------------------------------------------------------------
// What the window shows

TEST_F(AdjustWindow, ShowsTheFileWithItsTexts)
{
    // A file of 90.4 seconds, trimmed from 20 to 60 seconds, at a volume of 150.
    Open(File(90.4, 20, 60, 150));
    EXPECT_EQ(window->windowTitle(), "Adjustments");
    EXPECT_EQ(window->size(), QSize(adjust_layout::kClientWidth, adjust_layout::kClientHeight));
    EXPECT_EQ(window->boxStartEnd->title(), "Convert only a part of the file");
    EXPECT_EQ(window->Label1->text(), "Start at [hour:min:sec]");
    EXPECT_EQ(window->Label2->text(), "End at [hour:min:sec]");
    EXPECT_EQ(window->btnResetStart->text(), "Reset");
    EXPECT_EQ(window->btnResetEnd->text(), "Reset");
    EXPECT_EQ(window->boxVolume->title(), "Change audio volume");
    EXPECT_EQ(window->lab100->text(), "100% = no change");
    EXPECT_EQ(window->btnOK->text(), "OK");
    EXPECT_EQ(window->btnCancel->text(), "Cancel");
    EXPECT_TRUE(window->btnOK->isDefault());

    // Times show whole seconds in an hours:minutes:seconds mask. Under 100 hours, the hours take
    // two places.
    EXPECT_EQ(window->edStart->text(), "00:00:20");
    EXPECT_EQ(window->edEnd->text(), "00:01:00");
    EXPECT_EQ(window->edStart->inputMask(), "00:00:00;_");
    EXPECT_EQ(window->labVolume->text(), "150%");
    EXPECT_EQ(window->trkVolume->value(), 150);
    EXPECT_EQ(window->labFileName->text(), "File: \"clip.mp4\"");
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(215, 234, 251));

    // Nothing overlaps and everything lies inside the window.
    const QRect client = window->rect();
    const std::vector<QWidget*> parts = {window->boxStartEnd, window->boxVolume, window->labFileName,
                                         window->btnOK, window->btnCancel};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(client.contains(parts[i]->geometry())) << i;
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry())) << i << " " << j;
    }
    // The children's geometry is relative to their group box, so it is compared with the box's own
    // rect.
    for (QWidget* w : std::initializer_list<QWidget*>{window->Label1, window->edStart, window->btnResetStart,
                                                       window->Label2, window->edEnd, window->btnResetEnd})
        EXPECT_TRUE(window->boxStartEnd->rect().contains(w->geometry())) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{window->trkVolume, window->lab100, window->labVolume})
        EXPECT_TRUE(window->boxVolume->rect().contains(w->geometry())) << w->metaObject()->className();
    EXPECT_GE(window->Label1->width(), window->Label1->sizeHint().width()) << "the caption is not clipped";
    // The edit must have room for three hour digits, the widest text the mask can take.
    EXPECT_GE(window->edStart->width(), window->edStart->fontMetrics().horizontalAdvance("000:00:00"));

    SaveScreenshot(*window, "adjust_window.png");
}

TEST_F(AdjustWindow, FileNameShowsTheNamePartAsPlainText)
{
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/v/a:b\\c.mp4", "File: \"a:b\\c.mp4\""},
        {"/v/<b>bold<b>.mp4", "File: \"<b>bold<b>.mp4\""},
        {"/v/\"quoted\".mp4", "File: \"quoted\".mp4"}, // already begins with a quote
        {"clip.mp4", "File: \"clip.mp4\""},
    };
    for (const auto& c : cases) {
        file_rec f = File(10);
        f.input_path = c.path;
        Open(f);
        EXPECT_EQ(window->labFileName->text(), QString::fromUtf8(c.shown)) << c.path;
        // In plain text, markup characters in a file name stay literal.
        EXPECT_EQ(window->labFileName->textFormat(), Qt::PlainText);
    }
}

TEST_F(AdjustWindow, MarkupInAFileNameIsDrawnLiterally)
{
    file_rec f = File(10);
    f.input_path = "/v/<b>x<b>.mp4";
    Open(f);
    // Beside it, on the same window, the literal text as plain text and as
    // rich text: the label looks like the first, not like the second.
    const auto twin = [&](Qt::TextFormat format) {
        // The twin sits on the window at the same place, with the same text and alignment, so only
        // the text format differs between the grabs.
        auto* label = new QLabel(window->labFileName->text(), window.get());
        label->setTextFormat(format);
        label->setAlignment(window->labFileName->alignment());
        label->setGeometry(window->labFileName->geometry());
        label->show();
        const QImage image = label->grab().toImage();
        // The twin is deleted at once, so it does not cover the real label in the grab that
        // follows.
        delete label;
        return image;
    };
    const QImage shown = window->labFileName->grab().toImage();
    EXPECT_EQ(shown, twin(Qt::PlainText));
    EXPECT_NE(shown, twin(Qt::RichText));
}

TEST_F(AdjustWindow, ALongFileNameKeepsItsStartAndExtensionInView)
{
    file_rec f = File(10);
    f.input_path = "/v/" + std::string(300, 'n') + ".mkv";
    Open(f);
    EXPECT_EQ(window->size(), QSize(adjust_layout::kClientWidth, adjust_layout::kClientHeight));
    // The name label ends left of OK, so the window keeps its size and a 300-character name does
    // not push the buttons aside.
    EXPECT_LT(window->labFileName->geometry().right(), window->btnOK->geometry().left());
    SaveScreenshot(*window, "adjust_window_long_name.png");
}

TEST_F(AdjustWindow, TimesAreMarkedBlueOnlyWhenTheyCutTheFile)
{
    const struct {
        double start, end;
        bool start_blue, end_blue;
    } cases[] = {
        {0, 90.4, false, false},
        {10, 90.4, true, false},
        {0, 60, false, true},
        {10, 60, true, true},
    };
    // Only a start above 0, or an end below the 90.4-second duration, is marked. 0 and 90.4 leave
    // the edits unmarked.
    for (const auto& c : cases) {
        Open(File(90.4, c.start, c.end));
        EXPECT_EQ(Marked(window->edStart), c.start_blue) << c.start << " " << c.end;
        EXPECT_EQ(Marked(window->edEnd), c.end_blue) << c.start << " " << c.end;
    }
}

TEST_F(AdjustWindow, OpeningLimitsTheTrimAndNeverOffersAnEmptyClip)
{
    // The caller's record is limited to the file; the window's copy also
    // gets its end back at the file's end when no clip would be left.
    Open(File(90.4, 20, 500));
    // An end of 500 lies past the 90.4-second file, so both the caller's record and the window's
    // copy get 90.4.
    EXPECT_DOUBLE_EQ(record.trim_end, 90.4);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);

    Open(File(90.4, 20, 20));
    // A trim from 20 to 20 would leave no clip. The caller's record keeps 20, while the window's
    // copy moves its end to 90.4, shown as 00:01:30.
    EXPECT_DOUBLE_EQ(record.trim_end, 20);
    EXPECT_DOUBLE_EQ(window->File().trim_start, 20);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
    EXPECT_EQ(window->edEnd->text(), "00:01:30");
}

// ---------------------------------------------------------------------------
// Time rules

TEST_F(AdjustWindow, TypedEndAndEnterIsStoredWithoutAMessage)
{
    Open(File(90.4));
    TypeTime(window->edEnd, "000100");
    EXPECT_EQ(window->edEnd->text(), "00:01:00");
    // Return in the edit presses the default OK, which reads the typed end first, so 60 is stored.
    QTest::keyClick(window->edEnd, Qt::Key_Return);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_DOUBLE_EQ(window->File().trim_end, 60);
    EXPECT_TRUE(script.asked.empty());
}

TEST_F(AdjustWindow, EndBeforeStartAndEnterGivesOneMessageAndTheFileEnd)
{
    Open(File(90.4, 20));
    TypeTime(window->edEnd, "000010");
    QTest::keyClick(window->edEnd, Qt::Key_Return);
    // 10 seconds lies before the start at 20. The rule runs once, the end goes to the file's end,
    // and OK still accepts.
    EXPECT_EQ(Messages(), std::vector<QString>{kEndMessage}) << "the rule ran once, also when the window closed";
    EXPECT_EQ(script.asked.at(0).caption, "Error");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(window->File().trim_start, 20);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
}

TEST_F(AdjustWindow, EndBeforeStartAndAClickOnOkGivesOneMessage)
{
    Open(File(90.4, 20));
    TypeTime(window->edEnd, "000010");
    Click(window->btnOK);
    // The message box is shown only after the press has been handled, so events are processed
    // before the questions are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages(), std::vector<QString>{kEndMessage});
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
}

TEST_F(AdjustWindow, LeavingTheEndWithTabRunsItsRuleOnce)
{
    Open(File(90.4, 20));
    TypeTime(window->edEnd, "000010");
    QTest::keyClick(window->edEnd, Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), window->btnResetEnd);
    EXPECT_EQ(Messages(), std::vector<QString>{kEndMessage});
    // After the message, the edit shows the file's end: 90.4 seconds as 00:01:30, unmarked because
    // it is the whole file.
    EXPECT_EQ(window->edEnd->text(), "00:01:30");
    EXPECT_FALSE(Marked(window->edEnd));
    // Back into the edit and out again: the fixed value reads as it is.
    QTest::keyClick(window->btnResetEnd, Qt::Key_Backtab);
    EXPECT_EQ(window->focusWidget(), window->edEnd);
    // The edit is left again with 00:01:30 unchanged. No second message follows, and the exact
    // 90.4 is not replaced by 90.
    QTest::keyClick(window->edEnd, Qt::Key_Backtab);
    EXPECT_EQ(script.asked.size(), 1u);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
}

TEST_F(AdjustWindow, LeavingTheEndWithAClickShowsTheMessageAfterThePress)
{
    Open(File(90.4, 20));
    TypeTime(window->edEnd, "000010");
    QTest::mouseClick(window->edStart, Qt::LeftButton);
    EXPECT_EQ(window->focusWidget(), window->edStart);
    // The end is read as soon as the focus leaves, while the message waits for the mouse press to
    // finish.
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4) << "the value is read at once";
    EXPECT_TRUE(script.asked.empty()) << "the box waits until the press is handled";
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages(), std::vector<QString>{kEndMessage});
}

TEST_F(AdjustWindow, LosingTheActivationOrAPopupReadsNothing)
{
    Open(File(90.4, 20));
    TypeTime(window->edEnd, "000010");
    // Losing the focus to another window or to a popup is not leaving the edit, so nothing is read
    // and no rule runs.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(window->edEnd, &out);
    }
    EXPECT_TRUE(script.asked.empty());
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
    EXPECT_EQ(window->edEnd->text(), "00:00:10") << "the typed text waits for the real exit";
}

TEST_F(AdjustWindow, EndReadsAsTheEdgeCasesSay)
{
    const struct {
        double start;
        QString typed; // digits over the mask; blanks leave places empty
        double end;
        size_t messages;
    } cases[] = {
        {0, "000130", 90.4, 0},  // whole seconds of the end: the end itself
        {0, "000129", 89, 0},
        {0, "000500", 90.4, 0},  // beyond the file
        {0, "      ", 90.4, 0},  // unreadable: the duration, no message
        {20, "000010", 90.4, 1}, // before the start: one message, the end at the file's end
        {20, "000021", 21, 0},
    };
    for (const auto& c : cases) {
        // The questions are cleared for each case, so every count below belongs to that case
        // alone.
        script.asked.clear();
        // Each case opens with an end of 60, so every typed time is a change that has to be read.
        Open(File(90.4, c.start, 60));
        TypeTime(window->edEnd, c.typed);
        QTest::keyClick(window->edEnd, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(window->File().trim_end, c.end) << c.typed.toStdString();
        EXPECT_EQ(script.asked.size(), c.messages) << c.typed.toStdString();
    }
}

// Each case opens with a start of 5. A start typed past the end sends the end to the file's end. A
// start beyond the file is limited to the duration, and blanks give 0, all without a message.
TEST_F(AdjustWindow, StartRules)
{
    const struct {
        double end;
        QString typed;
        double start, new_end;
    } cases[] = {
        {90.4, "000020", 20, 90.4},
        {60, "000120", 80, 90.4}, // past the end: the end goes to the file's end
        {60, "      ", 0, 60},    // unreadable: 0
        {60, "009999", 90.4, 90.4}, // beyond the file
    };
    for (const auto& c : cases) {
        Open(File(90.4, 5, c.end));
        TypeTime(window->edStart, c.typed);
        QTest::keyClick(window->edStart, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(window->File().trim_start, c.start) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(window->File().trim_end, c.new_end) << c.typed.toStdString();
        EXPECT_TRUE(script.asked.empty());
    }
}

TEST_F(AdjustWindow, AnUnchangedEndOfAFractionalFileStaysExact)
{
    Open(File(90.4));
    EXPECT_EQ(window->edEnd->text(), "00:01:30");
    // The focus is given with the mouse reason, so pressing OK reads the edit as a real exit
    // would. Because the text still shows 00:01:30, the stored 90.4 is kept.
    window->edEnd->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(window->btnOK, Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
    EXPECT_FALSE(Marked(window->edEnd));
}

TEST_F(AdjustWindow, ResetButtonsGiveTheWholeFileBack)
{
    Open(File(90.4, 20, 60));
    // Reset of the start gives 0, unmarked. The end stays marked because 60 still cuts the
    // 90.4-second file.
    QTest::mouseClick(window->btnResetStart, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(window->File().trim_start, 0);
    EXPECT_EQ(window->edStart->text(), "00:00:00");
    EXPECT_FALSE(Marked(window->edStart));
    EXPECT_TRUE(Marked(window->edEnd));
    QTest::mouseClick(window->btnResetEnd, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
    EXPECT_EQ(window->edEnd->text(), "00:01:30");
    EXPECT_FALSE(Marked(window->edEnd));
}

TEST_F(AdjustWindow, AResetKeepsATimeTypedIntoTheOtherEdit)
{
    // The reset buttons leave the focus in the edit: what was typed there
    // is read before the reset, as leaving the edit would.
    Open(File(90.4, 20, 80));
    TypeTime(window->edEnd, "000100");
    Click(window->btnResetStart);
    EXPECT_DOUBLE_EQ(window->File().trim_start, 0);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 60);
    EXPECT_EQ(window->edEnd->text(), "00:01:00");
    // Calling btnOKClick directly reads the end again, and the value stays 60.
    window->btnOKClick();
    EXPECT_DOUBLE_EQ(window->File().trim_end, 60);

    Open(File(90.4, 20, 60));
    TypeTime(window->edStart, "000030");
    Click(window->btnResetEnd);
    EXPECT_DOUBLE_EQ(window->File().trim_start, 30);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
    EXPECT_EQ(window->edStart->text(), "00:00:30");
    EXPECT_TRUE(script.asked.empty());

    // An end typed before the start is fixed with its message, once.
    Open(File(90.4, 20, 60));
    TypeTime(window->edEnd, "000010");
    Click(window->btnResetStart);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages(), std::vector<QString>{kEndMessage});
    EXPECT_DOUBLE_EQ(window->File().trim_start, 0);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 90.4);
    window->btnOKClick();
    // The end fixed by the reset is not judged again by OK, so the count stays at one message.
    EXPECT_EQ(script.asked.size(), 1u);
}

// Return, or Enter on the keypad, presses the button that Tab reached, which
// wears the default frame meanwhile; in an edit or on the slider past those
// buttons it presses OK, after the end typed there is read.
TEST_F(AdjustWindow, ReturnPressesTheFocusedButtonElseOk)
{
    using widget_of = QWidget* (*)(TfrmAdjust&);
    const struct {
        const char* name;
        widget_of target;
        const char* typed; // digits typed over the end edit first
        Qt::Key key;
        double start, end;
        int result; // -1: still open
    } cases[] = {
        {"Reset of the start", [](TfrmAdjust& w) -> QWidget* { return w.btnResetStart; }, "", Qt::Key_Return, 0,
         60, -1},
        {"Reset of the end", [](TfrmAdjust& w) -> QWidget* { return w.btnResetEnd; }, "", Qt::Key_Enter, 20, 90.4,
         -1},
        {"Cancel", [](TfrmAdjust& w) -> QWidget* { return w.btnCancel; }, "", Qt::Key_Return, 20, 60,
         QDialog::Rejected},
        {"volume", [](TfrmAdjust& w) -> QWidget* { return w.trkVolume; }, "", Qt::Key_Return, 20, 60,
         QDialog::Accepted},
        {"end edit", [](TfrmAdjust& w) -> QWidget* { return w.edEnd; }, "000050", Qt::Key_Enter, 20, 50,
         QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(File(90.4, 20, 60));
        TfrmAdjust& w = *window;
        // Starting at the start edit with the Tab reason, TabUntil walks forward through the
        // window's tab order.
        w.edStart->setFocus(Qt::TabFocusReason);
        // On the way to the end edit, Tab passes a Reset, which gives the
        // frame back to OK as Tab leaves it.
        QWidget* target = c.target(w);
        ASSERT_TRUE(TabUntil(target));
        auto* button = qobject_cast<QPushButton*>(target);
        // A focused button wears the default frame. For the edit or the slider, OK keeps the
        // frame.
        EXPECT_TRUE(button ? button->isDefault() : w.btnOK->isDefault()) << "the default frame";
        EXPECT_EQ(w.btnOK->isDefault(), !button);
        // Only the end-edit case types anything: "000050" gives 50 seconds, which Enter reads
        // before OK closes the window.
        if (*c.typed) {
            w.edEnd->home(false);
            QTest::keyClicks(w.edEnd, QString::fromUtf8(c.typed));
        }
        const Qt::KeyboardModifiers keypad = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(target, c.key, keypad);
        EXPECT_DOUBLE_EQ(w.File().trim_start, c.start);
        EXPECT_DOUBLE_EQ(w.File().trim_end, c.end);
        // The Reset buttons leave the window open (result -1). Cancel rejects, and the slider and
        // the edit accept through OK.
        EXPECT_EQ(w.isVisible(), c.result < 0);
        if (c.result >= 0) {
            EXPECT_EQ(w.result(), c.result);
        }
    }
    EXPECT_TRUE(script.asked.empty());
}

// A focused OK looks otherwise than the same OK, still the default button,
// while a time edit has the focus.
TEST_F(AdjustWindow, TheFocusOnOkShows)
{
    Open(File(90.4, 20, 60));
    // Here the second argument is the start edit, the place the focus goes when OK shows without
    // it.
    const auto [focused, unfocused] = FocusedAndNot(window->btnOK, window->edStart);
    EXPECT_TRUE(window->btnOK->isDefault());
    EXPECT_NE(focused, unfocused);
    // The picture a user gets after Tab to the start's Reset.
    ASSERT_TRUE(TabUntil(window->btnResetStart));
    EXPECT_TRUE(SaveScreenshot(*window, QStringLiteral("adjust_window_reset_focused.png")));
}

TEST_F(AdjustWindow, HundredHoursAndMoreRoundTrip)
{
    // 150 hours and 0.4 seconds, that is 540000.4 seconds.
    const double duration = 150 * 3600 + 0.4;
    Open(File(duration));
    EXPECT_EQ(window->edEnd->text(), "150:00:00");
    // The start edit also gets three hour places, because the mask is sized by the file's hours.
    EXPECT_EQ(window->edStart->text(), "000:00:00") << "room for the hours of the file";
    EXPECT_EQ(window->edStart->inputMask(), "000:00:00;_");
    EXPECT_FALSE(Marked(window->edStart));
    EXPECT_FALSE(Marked(window->edEnd));

    // Typing "120" overwrites only the three hour places. The rest stays 00:00, so the start reads
    // as 120 hours.
    TypeTime(window->edStart, "120");
    QTest::keyClick(window->edStart, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(window->File().trim_start, 120 * 3600);
    EXPECT_EQ(window->edStart->text(), "120:00:00");

    TypeTime(window->edEnd, "130");
    QTest::keyClick(window->edEnd, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 130 * 3600);
    EXPECT_EQ(window->edEnd->text(), "130:00:00");
    // An end of 130 hours cuts the 150-hour file, so the edit is marked.
    EXPECT_TRUE(Marked(window->edEnd));

    // Unchanged times read back as they were.
    window->edEnd->setFocus(Qt::MouseFocusReason);
    window->btnOKClick();
    EXPECT_DOUBLE_EQ(window->File().trim_start, 120 * 3600);
    EXPECT_DOUBLE_EQ(window->File().trim_end, 130 * 3600);
    EXPECT_TRUE(script.asked.empty());

    // The whole file of just under 100 hours also shows 100 hours.
    Open(File(100 * 3600 - 0.4));
    // 359999.6 seconds shows rounded up to 100:00:00. Confirming the unchanged text keeps the
    // exact duration, not 360000.
    EXPECT_EQ(window->edEnd->text(), "100:00:00");
    window->edEnd->setFocus(Qt::MouseFocusReason);
    window->btnOKClick();
    EXPECT_DOUBLE_EQ(window->File().trim_end, 100 * 3600 - 0.4);
}

// ---------------------------------------------------------------------------
// Volume

TEST_F(AdjustWindow, VolumeMovesInStepsOfTwentyFive)
{
    Open(File(90.4));
    EXPECT_EQ(window->trkVolume->minimum(), 0);
    EXPECT_EQ(window->trkVolume->maximum(), 400);
    EXPECT_EQ(window->trkVolume->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(window->trkVolume->tickInterval(), 25);
    EXPECT_EQ(window->trkVolume->singleStep(), 25);
    EXPECT_EQ(window->trkVolume->pageStep(), 25);
    const struct {
        int position, volume;
    } cases[] = {{13, 0}, {37, 25}, {38, 50}, {400, 400}, {62, 50}, {63, 75}, {24, 0}, {100, 100}};
    for (const auto& c : cases) {
        window->trkVolume->setValue(c.position);
        // Each position is checked three ways: the stored volume, the slider's own value after it
        // snaps, and the percent label.
        EXPECT_EQ(window->File().volume, c.volume) << c.position;
        EXPECT_EQ(window->trkVolume->value(), c.volume) << c.position;
        EXPECT_EQ(window->labVolume->text(), QString::number(c.volume) + "%") << c.position;
    }
    // The keys move a step at a time.
    window->trkVolume->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->trkVolume, Qt::Key_Right);
    // Right moves the slider from 100 by one step of 25.
    EXPECT_EQ(window->File().volume, 125);
}

TEST_F(AdjustWindow, OpeningShowsTheVolumeWithoutChangingIt)
{
    // 110 is not a multiple of 25, yet opening keeps it. 999 is past the maximum and is limited to
    // 400.
    Open(File(90.4, 0, -1, 110));
    EXPECT_EQ(window->trkVolume->value(), 110);
    EXPECT_EQ(window->labVolume->text(), "110%");
    EXPECT_EQ(window->File().volume, 110);
    Open(File(90.4, 0, -1, 999));
    EXPECT_EQ(window->File().volume, 400);
    EXPECT_EQ(window->labVolume->text(), "400%");
}

// ---------------------------------------------------------------------------
// AdjustFile: what the caller gets back

struct closing_case {
    const char* name;
    std::function<void(TfrmAdjust&)> close;
    bool confirmed;
};

// Each case runs AdjustFile modally. The timer sets a volume of 250 and a start of 30, types an
// end of 60 into the focused edit without leaving it, and then closes the window in one of five
// ways.
TEST(AdjustFile, OnlyOkHandsTheChangesBack)
{
    MsgScript script;
    const closing_case cases[] = {
        {"OK", [](TfrmAdjust& w) { QTest::mouseClick(w.btnOK, Qt::LeftButton); }, true},
        {"Enter", [](TfrmAdjust& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
        {"Cancel", [](TfrmAdjust& w) { QTest::mouseClick(w.btnCancel, Qt::LeftButton); }, false},
        {"Esc", [](TfrmAdjust& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"close box", [](TfrmAdjust& w) { w.close(); }, false},
    };
    for (const auto& c : cases) {
        // An end of 500 lies beyond the 90.4-second file, so opening limits it.
        file_rec f = File(90.4, 10, 500, 100); // an end beyond the file
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ASSERT_NE(frmAdjust, nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), frmAdjust);
            TfrmAdjust& w = *frmAdjust;
            w.trkVolume->setValue(250);
            w.edStart->setText(QStringLiteral("00:00:30"));
            // edStartExit reads the start edit as leaving it would, so the start of 30 is stored
            // before the end is typed.
            w.edStartExit();
            w.edEnd->setFocus(Qt::MouseFocusReason);
            // The end edit keeps the focus, so its 60 can come back only if the closing path reads
            // the focused edit.
            w.edEnd->setText(QStringLiteral("00:01:00"));
            c.close(w);
            ran = true;
        });
        const bool confirmed = AdjustFile(f);
        ASSERT_TRUE(ran) << c.name;
        EXPECT_EQ(frmAdjust, nullptr) << c.name;
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
        if (c.confirmed) {
            EXPECT_DOUBLE_EQ(f.trim_start, 30) << c.name;
            EXPECT_DOUBLE_EQ(f.trim_end, 60) << c.name << ": the focused edit was read";
            EXPECT_EQ(f.volume, 250) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(f.trim_start, 10) << c.name;
            // Even on a cancel, the caller's end has been limited to 90.4 by opening the window.
            EXPECT_DOUBLE_EQ(f.trim_end, 90.4) << c.name << ": only limited to the file";
            EXPECT_EQ(f.volume, 100) << c.name;
        }
    }
    EXPECT_TRUE(script.asked.empty());
}

TEST(AdjustFile, CancelWithABadEndTypedShowsNoMessage)
{
    MsgScript script;
    file_rec f = File(90.4, 20);
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmAdjust, nullptr);
        TfrmAdjust& w = *frmAdjust;
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        TypeTime(w.edEnd, "000010");
        // The press on Cancel takes the focus from the end edit, yet neither the press nor the
        // events handled later bring the error message.
        Click(w.btnCancel);
    });
    EXPECT_FALSE(AdjustFile(f));
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.asked.empty());
    EXPECT_DOUBLE_EQ(f.trim_end, 90.4);
}

TEST(AdjustFile, SitsOverTheActiveWindow)
{
    MsgScript script;
    QWidget main;
    main.resize(760, 600); // the dialog and the window both fit on the 800-pixel test screen
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    file_rec f = File(10);
    QWidget* parent = nullptr;
    QRect placed;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmAdjust, nullptr);
        parent = frmAdjust->parentWidget();
        placed = frmAdjust->geometry();
        frmAdjust->reject();
    });
    EXPECT_FALSE(AdjustFile(f));
    EXPECT_EQ(parent, &main);
    EXPECT_EQ(placed.size(), QSize(adjust_layout::kClientWidth, adjust_layout::kClientHeight));
    // The centres may differ by 2 pixels in Manhattan length, which leaves room for rounding when
    // the window is centred.
    EXPECT_LE((placed.center() - main.geometry().center()).manhattanLength(), 2) << "centred on the window";
}

} // namespace
