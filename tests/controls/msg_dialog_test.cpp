// The message dialog itself: its layout arithmetic, the window built around a
// text, keys, closing, the countdown, and pictures of every kind.
#include "Gui_Msg_Form.h"

#include "button_focus.h"
#include "foundation/desktop_recorder.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Checks the message dialog, from its pure arithmetic up to a modal run. Msg_Layout, the text
// measures and the countdown caption are fed plain numbers and strings. The record helpers fill a
// msg_dlg_rec, TfrmMsgDlg turns it into a window on Build(), and the window tests then inspect,
// tick or click that window directly. The real-dialog tests call Msg_YesNo, Msg_OkCancel,
// Msg_Error or Msg_Dlg_Show, which block in a modal loop, so each test queues its action
// beforehand through WhenShown, and a Watchdog ends any dialog that outlives it. Picture tests
// save each window with a drawn title strip.
const QSize kCheck(180, 20);
// kCheck stands for the don't-ask box's size in the layout tests; kRoomy is a room so large that
// no test using it reaches the scrolling case.
const QSize kRoomy(10000, 10000);

// ---------------------------------------------------------------------------
// Layout arithmetic, fed with sizes so that no font is involved

TEST(MsgLayout, OneWordGetsTheNarrowestTextBoxCentredOnTheIcon)
{
    // Worked through: the icon spans 20..84, so the text box starts at 20 + 64 + 20 = 104. The
    // 30x16 text grows by 20 each way to 50x36 and is widened to the least width, 150. At 36 it is
    // lower than the 64 icon, so its top is 15 + 14 = 29.
    const msg_layout_rec l = Msg_Layout(QSize(30, 16), 1, false, kCheck, kRoomy, 15);
    EXPECT_EQ(l.icon, QRect(20, 15, 64, 64));
    EXPECT_EQ(l.text.width(), 150);
    EXPECT_EQ(l.text.height(), 36);
    EXPECT_EQ(l.text.left(), 104);
    EXPECT_EQ(l.text.top(), 15 + (64 - 36) / 2) << "a short text sits at the icon's middle";
    // 29 + 36 + 20 = 85, which lies below the icon's bottom edge at 79.
    EXPECT_EQ(l.button_top, l.text.bottom() + 1 + 20);
    EXPECT_GE(l.button_top, l.icon.bottom() + 1) << "the buttons sit below the icon";
    // Centred under the span from the icon's left to the box's right, but
    // never left of the text box.
    ASSERT_EQ(l.button_left.size(), 1u);
    // Centring one 80-wide button between 20 and the box's right edge at 254 would give 20 + (234
    // - 80) / 2 = 97, which is left of 104, so the button is moved to 104.
    EXPECT_EQ(l.button_left[0], 104);
    // The client is 104 + 150 + 20 = 274 wide and 85 + 25 + 20 = 130 high: a 25-high button row
    // plus a 20 margin below it.
    EXPECT_EQ(l.client, QSize(104 + 150 + 20, l.button_top + 25 + 20));
    EXPECT_FALSE(l.scroll);
}

TEST(MsgLayout, TallTextStartsAtTheIconAndPushesTheButtonsDown)
{
    // The 200x120 text gives a 220x140 box. Being taller than the icon, it starts at the icon's
    // top, 15, and the buttons follow at 15 + 140 + 20 = 175. Two buttons span 2 * 90 - 10 = 170
    // (80 wide, 10 apart). Centring them gives 20 + (324 - 20 - 170) / 2 = 87, which is below 104,
    // so they start at the box.
    const msg_layout_rec l = Msg_Layout(QSize(200, 120), 2, false, kCheck, kRoomy, 15);
    EXPECT_EQ(l.text, QRect(104, 15, 220, 140));
    EXPECT_EQ(l.button_top, 15 + 140 + 20);
    ASSERT_EQ(l.button_left.size(), 2u);
    EXPECT_EQ(l.button_left[0], 104);
    EXPECT_EQ(l.button_left[1], l.button_left[0] + 90);
    // 175 + 45 is the button top plus the 25-high row and the 20 margin.
    EXPECT_EQ(l.client, QSize(104 + 220 + 20, 175 + 45));
}

TEST(MsgLayout, ButtonsCentreUnderAWideText)
{
    // A 400-wide text makes a 420 box ending at 104 + 420 = 524. The two-button span centres at 20
    // + 167 = 187, right of the box's left edge, so no clamping happens.
    const msg_layout_rec l = Msg_Layout(QSize(400, 16), 2, false, kCheck, kRoomy, 15);
    EXPECT_EQ(l.text.right() + 1, 524);
    EXPECT_EQ(l.button_left[0], 20 + (524 - 20 - 170) / 2);
    EXPECT_EQ(l.button_left[1], l.button_left[0] + 90);
}

TEST(MsgLayout, ManyButtonsStartAtTheTextBoxAndWidenTheWindow)
{
    // Six buttons span 530, far wider than the 150 box, so they start at the box's left. The
    // window widens to 104 + 530 + 40 = 674, which keeps the last button (554..634) inside with
    // room to spare.
    const msg_layout_rec l = Msg_Layout(QSize(30, 16), 6, false, kCheck, kRoomy, 15);
    const int total = 6 * 90 - 10;
    EXPECT_EQ(l.button_left.front(), 104);
    EXPECT_EQ(l.button_left.back(), 104 + 5 * 90);
    EXPECT_EQ(l.client.width(), 104 + total + 20 + 20);
    EXPECT_GE(l.client.width(), l.button_left.back() + 80 + 20) << "the last button fits";
}

TEST(MsgLayout, AskAgainAddsTheBandBelowTheButtons)
{
    // The same text and buttons are laid out twice, so the only difference in height comes from
    // the band: 29 rows, with the box at x = 10 between the button row and the bottom edge.
    const msg_layout_rec without = Msg_Layout(QSize(30, 16), 2, false, kCheck, kRoomy, 15);
    const msg_layout_rec with = Msg_Layout(QSize(30, 16), 2, true, kCheck, kRoomy, 15);
    EXPECT_EQ(with.client.height(), without.client.height() + 29);
    EXPECT_EQ(with.check.x(), 10);
    EXPECT_GE(with.check.y(), with.button_top + 25) << "the box is below the buttons";
    EXPECT_LE(with.check.y() + kCheck.height(), with.client.height());
    // A window narrower than the box widens to it.
    const msg_layout_rec wide_box = Msg_Layout(QSize(30, 16), 1, true, QSize(400, 20), kRoomy, 15);
    // A 400-wide box with 10 on each side needs at least 420, more than the 274 the text alone
    // would need.
    EXPECT_GE(wide_box.client.width(), 10 + 400 + 10);
}

TEST(MsgLayout, TextTallerThanTheScreenScrollsAndTheButtonsStayOnIt)
{
    const QSize screen(800, 600);
    // A 3000-high text on a 600-high screen cannot fit. The layout therefore sets scroll, caps the
    // client height at the screen's height, and widens the 220 box by 15.
    const msg_layout_rec l = Msg_Layout(QSize(200, 3000), 2, true, kCheck, screen, 15);
    EXPECT_TRUE(l.scroll);
    EXPECT_LE(l.client.height(), screen.height());
    EXPECT_EQ(l.text.width(), 220 + 15) << "room for the scroll bar";
}

TEST(MsgLayout, WrapWidthIsAQuarterOfTheScreenButAtLeast150)
{
    // The result is the integer quarter of the screen width: 1920 / 4 = 480 and 800 / 4 = 200. A
    // width of 400 gives 100, and 0 gives 0; both fall below the floor and become 150.
    EXPECT_EQ(Msg_Text_Width(1920), 480);
    EXPECT_EQ(Msg_Text_Width(800), 200);
    EXPECT_EQ(Msg_Text_Width(400), 150);
    EXPECT_EQ(Msg_Text_Width(0), 150);
}

TEST(MsgText, LongWordsBreakOnlyWhereTheyMust)
{
    // A named font at a fixed size. The checks compare against measures of this same font rather
    // than against fixed pixel counts.
    QFont font("Arial");
    font.setPointSize(10);
    const QString path = "/home/user/Videos/" + QString(400, 'x') + ".mp4";
    // A run of 400 'x' has no break point, yet the width stays within 200. The word is broken, and
    // its length then forces more than five lines.
    const QSize long_path = Msg_Measure_Text("Output folder \"" + path + "\" cannot be created.", font, 200);
    EXPECT_LE(long_path.width(), 200);
    EXPECT_GT(long_path.height(), 5 * QFontMetrics(font).height());

    // Ordinary words keep whole: a line never ends inside "conversion".
    const QSize words = Msg_Measure_Text("Stop current conversion?", font, 80);
    // At a wrap width of 80 the box still grows to the width of "conversion?". The word is kept
    // whole even though it is wider than the wrap width.
    EXPECT_GE(words.width(), QFontMetrics(font).horizontalAdvance("conversion?"));

    // Both kinds of line break make lines.
    const int one = Msg_Measure_Text("a", font, 200).height();
    // \r\n, \n and \r each end one line, so four letters give four lines; a CR LF pair counts
    // once, not twice.
    EXPECT_EQ(Msg_Measure_Text("a\r\nb\nc\rd", font, 200).height(), 4 * one);
    // Display text holds one \n per break, whichever kind of break it came from.
    EXPECT_EQ(Msg_Display_Text("a\r\nb\rc"), "a\nb\nc");
}

TEST(MsgText, AListMayBeWiderThanAQuarterOfTheScreen)
{
    QFont font("Arial");
    font.setPointSize(10);
    const QString entry = "    /home/user/Videos/holiday/clip.mp4  -  The converter failed (exit status 1)";
    // This is the entry's width on a single line, measured with enough room never to wrap; a list
    // is expected to take exactly this width.
    const int longest = Msg_Measure_Text(entry, font, 10000).width();
    const struct {
        const char* what;
        QString text;
        int room;
        int expected;
    } cases[] = {
        {"a message wraps at a quarter", "The file was not converted yet. " + entry.trimmed(), 2000, 200},
        {"a list is as wide as its longest line", "Error converting the following files:\r\n" + entry, 2000,
         longest},
        {"up to the room there is", "Error opening files:\r\n" + entry, 300, 300},
        {"and never narrower than a message", "Error opening files:\r\n    a.mp4", 2000, 200},
        {"a line of blanks makes no list", "Error opening files:\r\n    \r\nb", 2000, 200},
    };
    // Msg_Wrap_Width gets a screen of 800, whose quarter is 200, and each row's room. A plain
    // message wraps at 200. A heading followed by an indented line counts as a list and takes its
    // longest line: capped at 300 when the room is 300, and raised to 200 when that line is short.
    // An indented line of only blanks makes no list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Msg_Wrap_Width(c.text, font, 800, c.room), c.expected);
    }
    // A list needs a line break before its indented entry; the same words on a single line are no
    // list.
    EXPECT_TRUE(Msg_Is_List("Error opening files:\n    a.mp4"));
    EXPECT_FALSE(Msg_Is_List("Error opening files: a.mp4"));
}

TEST(MsgCountdown, CaptionShowsTenthsOfSeconds)
{
    // Milliseconds are shown as seconds with one decimal after two blanks: 14900 gives 14.9 and
    // 500 gives 0.5. A count over 100 seconds keeps all its digits.
    EXPECT_EQ(Msg_Countdown_Caption("Question", 14900), "Question  (14.9 seconds left)");
    EXPECT_EQ(Msg_Countdown_Caption("Question", 500), "Question  (0.5 seconds left)");
    EXPECT_EQ(Msg_Countdown_Caption("Question", 0), "Question  (0.0 seconds left)");
    EXPECT_EQ(Msg_Countdown_Caption("Question", 120000), "Question  (120.0 seconds left)");
}

// ---------------------------------------------------------------------------
// The window

msg_dlg_rec YesNoRecord(const QString& text, int32_t default_id)
{
    // Init comes before the fields are filled. The key tests show how AddButton's flags work: its
    // third argument marks the default (Enter) button, and its fourth marks the button that Esc
    // and closing press. result names the button that gets the focus.
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = "Question";
    rec.text = text;
    rec.icon = icon_question;
    rec.AddButton("&Yes", msg_yes, true, false);
    rec.AddButton("&No", msg_no, false, true);
    rec.result = default_id;
    return rec;
}

// timeout is in seconds: the countdown tests see 15 turn into a caption that starts at 14.9.
msg_dlg_rec OkCancelRecord(const QString& text, int32_t default_id, int32_t timeout)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = "Question";
    rec.text = text;
    rec.icon = icon_question;
    rec.AddButton("OK", msg_ok, true, false);
    rec.AddButton("Cancel", msg_cancel, false, true);
    rec.timeout = timeout;
    rec.result = default_id;
    return rec;
}

// A single OK button that is both the default and the Esc button, so every way of closing answers
// msg_ok.
msg_dlg_rec OkRecord(const QString& caption, const QString& text, int32_t icon)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = caption;
    rec.text = text;
    rec.icon = icon;
    rec.AddButton("OK", msg_ok, true, true);
    rec.result = msg_ok;
    return rec;
}

// The window as a user sees it: a title strip with the caption above the
// client area (grab() shows only the client area).
QImage WithTitle(QWidget& window)
{
    // The image is 24 rows taller than the client area so the strip fits on top. The strip is
    // filled dark, and the title is drawn in white 8 pixels in from each side.
    const QPixmap client = window.grab();
    const int strip = 24;
    QImage image(client.width(), client.height() + strip, QImage::Format_ARGB32);
    image.fill(QColor(0x3c, 0x3f, 0x46));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, client.width() - 16, strip), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    painter.drawPixmap(0, strip, client);
    return image;
}

// Every child lies inside the window, the text fits its box, and nothing
// overlaps the buttons.
void ExpectTidy(TfrmMsgDlg& dlg)
{
    // The text box lays its viewport out once shown.
    if (!dlg.isVisible()) {
        // Shown and events processed so that the text box's viewport gets its real size before the
        // checks below read it.
        dlg.show();
        QCoreApplication::processEvents();
    }
    const QRect client(QPoint(0, 0), dlg.size());
    EXPECT_TRUE(client.contains(dlg.icon_image()->geometry()));
    EXPECT_TRUE(client.contains(dlg.text_box()->geometry()));
    QTextDocument* doc = dlg.text_box()->document();
    // A scrolling box may hold a document taller than itself, so the height check applies only
    // without scrolling.
    if (!dlg.layout().scroll) {
        EXPECT_LE(doc->size().height(), dlg.text_box()->height()) << "text clipped at the bottom";
    }
    // idealWidth is the document's widest laid-out line; any part of it beyond the viewport's
    // width would be cut off.
    EXPECT_LE(doc->idealWidth(), dlg.text_box()->viewport()->width()) << "text clipped at the right";
    for (const QPushButton* b : dlg.buttons()) {
        EXPECT_TRUE(client.contains(b->geometry())) << b->text().toStdString();
        EXPECT_FALSE(b->geometry().intersects(dlg.text_box()->geometry())) << b->text().toStdString();
        EXPECT_FALSE(b->geometry().intersects(dlg.icon_image()->geometry())) << b->text().toStdString();
        // Every button has the fixed 80x25 size that the layout arithmetic assumes.
        EXPECT_EQ(b->size(), QSize(80, 25));
    }
    // isVisibleTo is used rather than isVisible, so the check holds whether or not the dialog
    // itself is shown.
    if (dlg.check_dont_show()->isVisibleTo(&dlg)) {
        EXPECT_TRUE(client.contains(dlg.check_dont_show()->geometry()));
        for (const QPushButton* b : dlg.buttons())
            EXPECT_FALSE(b->geometry().intersects(dlg.check_dont_show()->geometry()));
    }
}

// Each test gets a fresh DesktopRecorder, so a test can read the desktop actions the dialog
// performs, such as the beep.
class MsgDialog : public ::testing::Test {
protected:
    DesktopRecorder desktop;
};

TEST_F(MsgDialog, YesNoWithDefaultNoFocusesNoWhileYesKeepsTheEnterFlag)
{
    // With default msg_no the focus goes to No, while the default (Enter) flag given by AddButton
    // stays on Yes.
    msg_dlg_rec rec = YesNoRecord("Stop current conversion?", msg_no);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    ASSERT_EQ(dlg.buttons().size(), 2u);
    QPushButton* yes = dlg.buttons()[0];
    QPushButton* no = dlg.buttons()[1];
    EXPECT_EQ(yes->text(), "&Yes");
    EXPECT_EQ(no->text(), "&No");
    EXPECT_EQ(dlg.focus_button(), no);
    EXPECT_TRUE(yes->isDefault());
    EXPECT_FALSE(no->isDefault());
    EXPECT_EQ(dlg.windowTitle(), "Question");
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    // No timeout is set, so no countdown timer is created.
    EXPECT_EQ(dlg.countdown_timer(), nullptr);
    EXPECT_FALSE(dlg.check_dont_show()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.line_bottom()->isVisibleTo(&dlg));
    // Build sizes the window exactly to the layout's client size.
    EXPECT_EQ(dlg.size(), dlg.layout().client);
    ExpectTidy(dlg);
}

// A table filled without Init (one column): the captions make the buttons,
// the missing cells read as empty.
TEST_F(MsgDialog, ButtonTableWithoutInitBuildsItsButtons)
{
    msg_dlg_rec rec;
    rec.caption = "Note";
    rec.text = "Saved.";
    rec.buttons.AddRow({"OK"});
    rec.buttons.AddRow({"Later"});
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    ASSERT_EQ(dlg.buttons().size(), 2u);
    EXPECT_EQ(dlg.buttons()[0]->text(), "OK");
    EXPECT_EQ(dlg.buttons()[1]->text(), "Later");
    // The rows hold only a caption, and with their flag cells empty no button carries the default
    // flag.
    EXPECT_FALSE(dlg.buttons()[0]->isDefault());
    ExpectTidy(dlg);
}

TEST_F(MsgDialog, TextIsPlainAndSelectable)
{
    // Markup and entities stay literal characters, because the box holds plain text rather than
    // rich text.
    msg_dlg_rec rec = OkRecord("Error", "<b>x.mp4</b> &amp; <i>y</i>", icon_error);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    EXPECT_EQ(dlg.text_box()->toPlainText(), "<b>x.mp4</b> &amp; <i>y</i>");
    EXPECT_TRUE(dlg.text_box()->isReadOnly());
    EXPECT_TRUE(dlg.text_box()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The text is selectable with the mouse but left out of the Tab order, so Tab does not stop on
    // it.
    EXPECT_NE(dlg.text_box()->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "not a tab stop";
    // Shown with line breaks for CR LF, not with stray characters.
    msg_dlg_rec lines = OkRecord("Error", "Error opening files:\r\n    a.mp4\r\n    b.mp4", icon_error);
    TfrmMsgDlg dlg2(lines);
    dlg2.Build();
    // Three lines make three blocks: each CR LF becomes one block boundary, and no carriage return
    // is left in the text.
    EXPECT_EQ(dlg2.text_box()->document()->blockCount(), 3);
    EXPECT_FALSE(dlg2.text_box()->toPlainText().contains('\r'));
}

TEST_F(MsgDialog, IconPictureOfEachKind)
{
    // Kinds 0 to 5 each have a 64x64 picture that is opaque at (32, 40), just below the centre,
    // and transparent at the top-left corner. Any other kind yields a null pixmap.
    for (int32_t icon = 0; icon <= 5; ++icon) {
        SCOPED_TRACE(icon);
        const QPixmap pixmap = Msg_Icon_Pixmap(icon, 64);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(64, 64));
        const QImage image = pixmap.toImage();
        EXPECT_EQ(qAlpha(image.pixel(32, 40)), 255) << "the picture covers its middle";
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "and leaves its corners clear";
    }
    EXPECT_TRUE(Msg_Icon_Pixmap(6, 64).isNull());
    EXPECT_TRUE(Msg_Icon_Pixmap(-1, 64).isNull());
    // Kinds differ: the error picture is mainly red, the information one blue.
    const QColor error = Msg_Icon_Pixmap(icon_error, 64).toImage().pixelColor(32, 12);
    const QColor info = Msg_Icon_Pixmap(icon_information, 64).toImage().pixelColor(14, 32);
    EXPECT_GT(error.red(), error.blue());
    EXPECT_GT(info.blue(), info.red());
}

TEST_F(MsgDialog, LongPathNeverMakesTheWindowWiderThanTheScreen)
{
    // A 400-letter folder name cannot be wrapped at a blank. Even so, the box stays within the
    // wrap width plus the 20 that the layout adds around the text.
    const QString path = "/home/user/Videos/" + QString(400, 'v') + "/clip.mp4";
    msg_dlg_rec rec = OkRecord("Warning",
                               "Output folder \"" + path +
                                   "\" cannot be created. Please choose another folder to save converted files.",
                               icon_warning);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    // availableGeometry bounds the window, while the wrap width is taken from the full screen
    // width, as Msg_Text_Width expects.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dlg.width(), screen.width());
    EXPECT_LE(dlg.height(), screen.height());
    EXPECT_LE(dlg.text_box()->width(), Msg_Text_Width(QGuiApplication::primaryScreen()->geometry().width()) + 20);
    ExpectTidy(dlg);
}

// The lines of the box's text as laid out: where each starts and what it
// holds, block by block.
struct box_line {
    // Blocks count from 0 in document order; block 0 is the message's first line.
    int block;
    // x is the line's offset inside its block's layout, so a hanging indent shows as an x above 0.
    qreal x;
    // The line's characters, with the zero-width spaces removed.
    QString text;
};

std::vector<box_line> BoxLines(const TfrmMsgDlg& dlg)
{
    std::vector<box_line> lines;
    QTextDocument* doc = dlg.text_box()->document();
    // size() forces the document's layout, so every block has its lines before they are read.
    doc->size(); // laid out
    int n = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++n) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Zero-width spaces (U+200B) are the break marks placed inside paths. They are removed
            // so that each line compares with the message as written.
            lines.push_back({n, line.x(), block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B))});
        }
    }
    return lines;
}

// A list of failed files whose entries are longer than the screen is wide:
// each entry starts at its indent and its wrapped lines stand further in,
// so that one file's reason never runs into the next file's path; a path
// breaks after a "/" (also before a name that begins with a digit, a "." or
// a "_") or at a blank of a name, never inside a name that fits a line.
TEST_F(MsgDialog, EachEntryOfAListStaysApartAndItsPathBreaksAtASlash)
{
    // Names that begin with a "." offer the line breaker no break before
    // them: a chain of them is longer than the box is wide. One folder has
    // blanks.
    const QString folders = "/home/tester/.local/.share/.hidden_takes/.for_testing/.second_camera/"
                            ".birthday_party/.edited_versions/.third_pass/USB stick copies/2nd_edit/";
    // The three file names begin with a digit, a digit and an underscore: the cases where a break
    // is allowed before a name.
    const QStringList paths = {folders + "01_clip_number_one.avi", folders + "2nd_clip.mp4",
                               folders + "_the_third_clip_with_a_long_name.mkv"};
    QString text = "Error converting the following files:";
    for (const QString& path : paths)
        text += "\r\n    " + path + "  -  The converter failed (exit status 1)";
    msg_dlg_rec rec = OkRecord("Error", text, icon_error);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    ExpectTidy(dlg);
    EXPECT_LE(dlg.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    // A list is wider than a message's quarter-screen wrap width, yet still no wider than the
    // screen.
    EXPECT_GT(dlg.text_box()->width(), Msg_Text_Width(QGuiApplication::primaryScreen()->geometry().width()) + 20)
        << "a list takes the width the screen has";

    const std::vector<box_line> lines = BoxLines(dlg);
    const qreal indent = QFontMetricsF(dlg.text_box()->font()).horizontalAdvance("    ");
    // Counts lines per block: index 0 is the heading, and 1 to 3 are the entries.
    std::vector<int> lines_of(paths.size() + 1, 0);
    // Counts the block's characters already taken by earlier lines, so that at + this line's
    // length gives the offset just past the line within its entry.
    int at = 0; // where the line starts in its entry
    for (size_t i = 0; i < lines.size(); ++i) {
        const box_line& l = lines[i];
        SCOPED_TRACE(l.text.toStdString());
        const bool first = i == 0 || lines[i - 1].block != l.block;
        const bool last = i + 1 == lines.size() || lines[i + 1].block != l.block;
        ++lines_of[l.block];
        // Reset to 0 on the first line of each block.
        at = first ? 0 : at;
        if (l.block > 0) {
            if (first) {
                EXPECT_EQ(l.x, 0) << "an entry starts at the left with its blanks";
                EXPECT_TRUE(l.text.startsWith("    /"));
            } else {
                // Wrapped lines hang further in than the four-blank indent, with one pixel of
                // slack.
                EXPECT_GT(l.x, indent + 1) << "a wrapped line stands further in than its entry";
            }
            // A line that ends inside the path ends after a "/" or a blank.
            const int end = at + static_cast<int>(l.text.size());
            // An entry is four blanks and then the path, so an end below 4 + path length means the
            // line stopped inside the path. For example, a first line of 60 characters on a
            // 200-character path ends at 60 < 204, so it must end in '/' or a blank.
            if (!last && end < 4 + paths[l.block - 1].size()) {
                EXPECT_TRUE(l.text.endsWith('/') || l.text.endsWith(' ')) << "a path broken inside a name";
            }
        }
        at += static_cast<int>(l.text.size());
    }
    // Each entry, blocks 1 to 3, wraps at least once, so the checks above really ran on wrapped
    // lines.
    for (size_t b = 1; b < lines_of.size(); ++b)
        EXPECT_GT(lines_of[b], 1) << "entry " << b << " is longer than the screen is wide";

    EXPECT_TRUE(SaveScreenshot(WithTitle(dlg), "msg_list_wrapped.png"));

    // The box's text is the message's, without the marks that let a path
    // break, and so is a copy of it.
    EXPECT_EQ(Msg_Box_Text(dlg), Msg_Display_Text(text));
    dlg.text_box()->selectAll();
    dlg.text_box()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Msg_Display_Text(text));
}

TEST_F(MsgDialog, EndlessTextScrollsInsteadOfPushingTheButtonsOffTheScreen)
{
    // A heading plus 200 entries is far taller than any screen, so the layout has to choose
    // scrolling.
    QString text = "Error opening files:";
    for (int i = 0; i < 200; ++i)
        text += QString("\r\n    /home/user/Videos/clip %1.mp4").arg(i);
    msg_dlg_rec rec = OkRecord("Error", text, icon_error);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    EXPECT_TRUE(dlg.layout().scroll);
    EXPECT_LE(dlg.height(), QGuiApplication::primaryScreen()->availableGeometry().height());
    // The scroll bar appears only as needed rather than always.
    EXPECT_EQ(dlg.text_box()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    ExpectTidy(dlg);
}

TEST_F(MsgDialog, AskAgainBoxTickedWhenTheFlagIsFalse)
{
    // ask false means the question is not asked again, and the box shows this as ticked: the box
    // state is the flag's negation.
    bool ask = false;
    msg_dlg_rec rec = YesNoRecord("Some files were already converted. Convert them again?", msg_no);
    rec.ask_again = &ask;
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    EXPECT_TRUE(dlg.check_dont_show()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.line_bottom()->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.check_dont_show()->text(), "Don't ask this question again");
    EXPECT_TRUE(dlg.check_dont_show()->isChecked());
    ExpectTidy(dlg);

    // A press stores the box: unticked makes the flag true.
    dlg.check_dont_show()->setChecked(false);
    // Pressing Yes stores the answer in result and writes the unticked box back as ask = true.
    QTest::mouseClick(dlg.buttons()[0], Qt::LeftButton);
    EXPECT_EQ(rec.result, msg_yes);
    EXPECT_TRUE(ask);
}

TEST_F(MsgDialog, CountdownTicksDownAndPressesTheDefault)
{
    // 15 seconds is 15000 ms; at 100 ms per tick, 150 ticks run it out.
    msg_dlg_rec rec = OkCancelRecord("Turning computer off in a few seconds.", msg_ok, 15);
    TfrmMsgDlg dlg(rec);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.Build();
    ASSERT_NE(dlg.countdown_timer(), nullptr);
    EXPECT_EQ(dlg.countdown_timer()->interval(), 100);
    EXPECT_TRUE(dlg.countdown_timer()->isActive());
    // The caption stays plain until the first tick.
    EXPECT_EQ(dlg.windowTitle(), "Question");

    // TimerTick is called directly instead of waiting for the timer, so real time plays no part.
    dlg.TimerTick();
    EXPECT_EQ(dlg.windowTitle(), "Question  (14.9 seconds left)");
    // 149 ticks in all leave 15000 - 14900 = 100 ms, shown as 0.1, and the dialog is still open.
    for (int i = 1; i < 149; ++i)
        dlg.TimerTick();
    EXPECT_EQ(dlg.windowTitle(), "Question  (0.1 seconds left)");
    EXPECT_EQ(finished.count(), 0);
    // The 150th tick reaches 0: the default OK is pressed, the dialog finishes exactly once, and
    // the timer stops.
    dlg.TimerTick();
    EXPECT_EQ(dlg.windowTitle(), "Question  (0.0 seconds left)");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(rec.result, msg_ok);
    EXPECT_FALSE(dlg.countdown_timer()->isActive());
}

TEST_F(MsgDialog, CountdownWithoutMatchingButtonStopsAtZeroAndStaysOpen)
{
    // The default is msg_yes but only OK and Cancel exist. No button matches, so none gets the
    // focus and nothing is pressed when time runs out.
    msg_dlg_rec rec = OkCancelRecord("Go on?", msg_yes, 1);
    TfrmMsgDlg dlg(rec);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.Build();
    EXPECT_EQ(dlg.focus_button(), nullptr);
    // One second is 10 ticks: the caption reads 0.0, yet the timer keeps running.
    for (int i = 0; i < 10; ++i)
        dlg.TimerTick();
    EXPECT_EQ(dlg.windowTitle(), "Question  (0.0 seconds left)");
    EXPECT_TRUE(dlg.countdown_timer()->isActive());
    // The next tick, with nothing left, only stops the timer; the dialog neither finishes nor
    // changes its result.
    dlg.TimerTick();
    EXPECT_FALSE(dlg.countdown_timer()->isActive());
    EXPECT_EQ(dlg.windowTitle(), "Question  (0.0 seconds left)");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(rec.result, msg_yes);
}

TEST_F(MsgDialog, HugeTimeoutDoesNotOverflow)
{
    // 2147483647 seconds would overflow an int as milliseconds. remaining() keeps the INT_MAX
    // value, and one tick takes 100 off it.
    msg_dlg_rec rec = OkCancelRecord("Go on?", msg_ok, 2147483647);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    EXPECT_EQ(dlg.remaining(), 2147483647);
    dlg.TimerTick();
    EXPECT_EQ(dlg.remaining(), 2147483547);
}

// ---------------------------------------------------------------------------
// A real dialog, run modally and answered from the event loop

// Runs `act` on the shown dialog once the modal loop runs; a second timer
// closes a dialog that is still open after some seconds, so that no test can
// hang.
void WhenShown(const std::function<void(TfrmMsgDlg&)>& act)
{
    // A zero-delay single shot runs only when an event loop processes it; here that is the
    // dialog's modal loop, once the asking call blocks.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<TfrmMsgDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // frmMsgDlg, the dialog the Msg_ functions keep while one is open, must be the very window
        // that is modal.
        ASSERT_EQ(dlg, frmMsgDlg);
        // Offscreen, a window becomes active a little after it shows.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        act(*dlg);
    });
}

struct Watchdog {
    QTimer timer;
    Watchdog()
    {
        timer.setSingleShot(true);
        // A dialog still open 8 seconds after construction counts as a failure and is rejected,
        // which ends its modal loop so the test can go on. The timer belongs to the Watchdog, so
        // leaving the test's scope stops it.
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (frmMsgDlg) {
                ADD_FAILURE() << "the dialog was still open";
                frmMsgDlg->done(QDialog::Rejected);
            }
        });
        timer.start(8000);
    }
};

TEST_F(MsgDialog, RealDialogAnswersKeysAndClose)
{
    Watchdog watchdog;
    struct row {
        const char* name;
        std::function<int32_t()> ask;
        std::function<void(TfrmMsgDlg&)> act;
        int32_t expected;
    };
    const auto key = [](Qt::Key k) {
        return [k](TfrmMsgDlg& dlg) {
            // Keys go where a user's keys would: to the focused widget, or to the dialog when
            // nothing has the focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
            QTest::keyClick(target, k);
        };
    };
    const auto close = [](TfrmMsgDlg& dlg) { dlg.close(); };
    // Esc and closing both answer with the Esc button (No, or Cancel). Enter presses the focused
    // button, so with default No it answers No although Yes holds the default flag. With the text
    // box focused, Enter falls back to the default-flagged Yes, and Alt with the mnemonic letter
    // presses &Yes. Msg_Error returns nothing, so its row returns msg_ok.
    const std::vector<row> table = {
        {"YesNo default No, Esc", [] { return Msg_YesNo("Stop current conversion?", msg_no); }, key(Qt::Key_Escape), msg_no},
        {"YesNo default No, Enter", [] { return Msg_YesNo("Stop current conversion?", msg_no); }, key(Qt::Key_Return), msg_no},
        {"YesNo default Yes, Enter", [] { return Msg_YesNo("Overwrite it?", msg_yes); }, key(Qt::Key_Return), msg_yes},
        {"YesNo default Yes, Esc", [] { return Msg_YesNo("Overwrite it?", msg_yes); }, key(Qt::Key_Escape), msg_no},
        {"YesNo default Yes, closed", [] { return Msg_YesNo("Overwrite it?", msg_yes); }, close, msg_no},
        {"OkCancel default OK, closed", [] { return Msg_OkCancel("Turning computer off?", msg_ok, 15); }, close, msg_cancel},
        {"OkCancel default OK, Esc", [] { return Msg_OkCancel("Turning computer off?", msg_ok, 15); }, key(Qt::Key_Escape), msg_cancel},
        {"OkCancel default OK, Enter", [] { return Msg_OkCancel("Turning computer off?", msg_ok, 15); }, key(Qt::Key_Return), msg_ok},
        {"OK, closed", [] { Msg_Error("Error saving the format."); return msg_ok; }, close, msg_ok},
        {"YesNo, click Yes", [] { return Msg_YesNo("Stop current conversion?", msg_no); },
         [](TfrmMsgDlg& dlg) { QTest::mouseClick(dlg.buttons()[0], Qt::LeftButton); }, msg_yes},
        {"YesNo, text clicked, Esc", [] { return Msg_YesNo("Stop current conversion?", msg_yes); },
         [](TfrmMsgDlg& dlg) {
             QTest::mouseClick(dlg.text_box()->viewport(), Qt::LeftButton);
             EXPECT_TRUE(dlg.text_box()->hasFocus());
             QTest::keyClick(dlg.text_box(), Qt::Key_Escape);
         },
         msg_no},
        {"YesNo, text clicked, Enter", [] { return Msg_YesNo("Stop current conversion?", msg_no); },
         [](TfrmMsgDlg& dlg) {
             QTest::mouseClick(dlg.text_box()->viewport(), Qt::LeftButton);
             QTest::keyClick(dlg.text_box(), Qt::Key_Return);
         },
         msg_yes},
        {"YesNo, Alt+Y", [] { return Msg_YesNo("Stop current conversion?", msg_no); },
         [](TfrmMsgDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Y, Qt::AltModifier); }, msg_yes},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        WhenShown(r.act);
        // r.ask blocks in the modal loop until the queued action answers. Afterwards the global
        // dialog pointer must be cleared and no modal window may remain.
        EXPECT_EQ(r.ask(), r.expected);
        EXPECT_EQ(frmMsgDlg, nullptr) << "released";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Esc pressed on the focused button and on the window: without a cancel
// button nothing answers, the dialog stays until a button is pressed; with
// one, Esc presses it.
TEST_F(MsgDialog, RealDialogAnswersEscOnlyThroughACancelButton)
{
    Watchdog watchdog;
    // Both runs use Yes (the default) and No without the Esc flag; only the second adds a Cancel
    // button that carries it.
    for (const bool with_cancel : {false, true}) {
        SCOPED_TRACE(with_cancel ? "with Cancel" : "without Cancel");
        int32_t remembered = 0;
        msg_dlg_rec rec;
        rec.Init();
        rec.caption = "Question";
        rec.text = "Keep the converted files?";
        rec.icon = icon_question;
        rec.AddButton("&Yes", msg_yes, true, false);
        rec.AddButton("&No", msg_no, false, false);
        if (with_cancel)
            rec.AddButton("Cancel", msg_cancel, false, true);
        // remembered receives the answer as well as rec.result; it stays 0 until a button is
        // pressed.
        rec.remembered = &remembered;
        rec.result = msg_yes;
        bool stayed_open = false;
        WhenShown([&](TfrmMsgDlg& dlg) {
            // Default msg_yes puts the focus on Yes.
            ASSERT_EQ(QApplication::focusWidget(), dlg.buttons()[0]);
            // Esc is sent first to the focused button, then to the window if it is still shown.
            // Without a Cancel button neither key closes the dialog, and the click on No then ends
            // it.
            QTest::keyClick(dlg.buttons()[0], Qt::Key_Escape);
            QCoreApplication::processEvents();
            if (dlg.isVisible())
                QTest::keyClick(&dlg, Qt::Key_Escape);
            QCoreApplication::processEvents();
            // frmMsgDlg is compared as well, since the dialog is released once it has answered.
            stayed_open = dlg.isVisible() && frmMsgDlg == &dlg;
            if (stayed_open) {
                EXPECT_EQ(remembered, 0) << "no answer yet";
                QTest::mouseClick(dlg.buttons()[1], Qt::LeftButton);
            }
        });
        // Blocks until the queued action has answered.
        Msg_Dlg_Show(rec);
        EXPECT_EQ(frmMsgDlg, nullptr);
        if (with_cancel) {
            EXPECT_FALSE(stayed_open);
            EXPECT_EQ(rec.result, msg_cancel);
            EXPECT_EQ(remembered, msg_cancel);
        } else {
            EXPECT_TRUE(stayed_open);
            EXPECT_EQ(rec.result, msg_no);
            EXPECT_EQ(remembered, msg_no);
        }
    }
}

TEST_F(MsgDialog, RealDialogFocusesTheDefaultButtonAndBeepsOnce)
{
    Watchdog watchdog;
    // With default No the focus sits on No, and the click answers No. The recorder must then hold
    // exactly one action: a beep of the question kind.
    WhenShown([](TfrmMsgDlg& dlg) {
        EXPECT_EQ(dlg.focus_button()->text(), "&No");
        EXPECT_TRUE(dlg.focus_button()->hasFocus());
        dlg.buttons()[1]->click();
    });
    EXPECT_EQ(Msg_YesNo("Abort current operation and exit?", msg_no), msg_no);
    ASSERT_EQ(desktop.actions.size(), 1u);
    EXPECT_EQ(desktop.actions[0].verb, desktop_verb::beep);
    EXPECT_EQ(desktop.actions[0].target, "question");
}

TEST_F(MsgDialog, RealDialogSitsOverTheActiveWindow)
{
    Watchdog watchdog;
    QWidget main;
    // A shown, active main window becomes the dialog's parent. The dialog centres on it to within
    // 4 pixels summed over both axes.
    main.setGeometry(100, 80, 900, 600);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    WhenShown([&main](TfrmMsgDlg& dlg) {
        EXPECT_EQ(dlg.parentWidget(), &main);
        const QPoint offset = dlg.frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 4);
        dlg.close();
    });
    Msg_Error("Error writing program settings, please check your disk for errors.");
}

TEST_F(MsgDialog, RealDialogEnterOnTheBoxPressesTheDefaultFlaggedButton)
{
    Watchdog watchdog;
    // ask true shows the box unticked. Ticking it and pressing Enter there presses the
    // default-flagged Yes, writes false back, and gives remembered msg_yes.
    bool ask = true;
    int32_t remembered = 0;
    WhenShown([](TfrmMsgDlg& dlg) {
        dlg.check_dont_show()->setFocus();
        dlg.check_dont_show()->setChecked(true);
        QTest::keyClick(dlg.check_dont_show(), Qt::Key_Return);
    });
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_no, &ask, &remembered), msg_yes);
    EXPECT_FALSE(ask);
    EXPECT_EQ(remembered, msg_yes);
}

// Yes (the default flag), No, Cancel and the don't-ask box, Yes focused.
msg_dlg_rec ThreeButtonRecord(bool* ask_again)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = "Question";
    rec.text = "Some files were already converted. Convert them again?";
    rec.icon = icon_question;
    rec.AddButton("&Yes", msg_yes, true, false);
    rec.AddButton("&No", msg_no, false, false);
    rec.AddButton("Cancel", msg_cancel, false, true);
    rec.ask_again = ask_again;
    rec.result = msg_yes;
    return rec;
}

// Return, or Enter on the keypad, presses the button that Tab reached, which
// wears the default frame meanwhile; on the box, Tab having passed the
// other buttons, it presses the default flagged one.
TEST_F(MsgDialog, RealDialogReturnPressesTheFocusedButton)
{
    Watchdog watchdog;
    const struct {
        const char* name;
        // Places 0 to 2 are Yes, No and Cancel, in the order ThreeButtonRecord adds them.
        int target; // a button's place, or 3: the box
        Qt::Key key;
        int32_t answer;
    } cases[] = {
        {"Yes", 0, Qt::Key_Return, msg_yes},
        {"No", 1, Qt::Key_Return, msg_no},
        {"No, keypad Enter", 1, Qt::Key_Enter, msg_no},
        {"Cancel", 2, Qt::Key_Return, msg_cancel},
        {"box", 3, Qt::Key_Enter, msg_yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ask_again = true;
        msg_dlg_rec rec = ThreeButtonRecord(&ask_again);
        WhenShown([&c](TfrmMsgDlg& dlg) {
            ASSERT_EQ(dlg.buttons().size(), 3u);
            QWidget* target = c.target < 3 ? static_cast<QWidget*>(dlg.buttons()[size_t(c.target)])
                                           : dlg.check_dont_show();
            // The focus is moved with Tab, as a user would move it, rather than set directly.
            ASSERT_TRUE(TabUntil(target));
            // While a button has the focus, it alone wears the default frame. With the box
            // focused, the frame returns to Yes at place 0.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(dlg.buttons()[size_t(i)]->isDefault(), i == (c.target < 3 ? c.target : 0)) << i;
            // Enter on the keypad arrives with KeypadModifier, while Return carries none.
            const Qt::KeyboardModifiers keypad = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(target, c.key, keypad);
        });
        Msg_Dlg_Show(rec);
        EXPECT_EQ(frmMsgDlg, nullptr);
        EXPECT_EQ(rec.result, c.answer);
    }
}

// A focused default button looks otherwise than the same button, still the
// default one, while the box has the focus.
TEST_F(MsgDialog, TheFocusOnTheDefaultButtonShows)
{
    bool ask_again = true;
    msg_dlg_rec rec = ThreeButtonRecord(&ask_again);
    TfrmMsgDlg dlg(rec);
    dlg.Build();
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QPushButton* yes = dlg.buttons()[0];
    // FocusedAndNot gives one value with Yes focused and one with the box focused. They must
    // differ even though Yes stays the default both times.
    const auto [focused, unfocused] = FocusedAndNot(yes, dlg.check_dont_show());
    EXPECT_TRUE(yes->isDefault());
    EXPECT_NE(focused, unfocused);
    // The picture a user gets after Tab to Cancel.
    yes->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TabUntil(dlg.buttons()[2]));
    EXPECT_TRUE(SaveScreenshot(WithTitle(dlg), QStringLiteral("msg_cancel_focused.png")));
}

TEST_F(MsgDialog, RealCountdownPressesOkWhenItRunsOut)
{
    Watchdog watchdog;
    QElapsedTimer clock;
    // A one-second countdown must take at least 900 ms of real time and end with the default OK;
    // the 100 ms allowance covers timer slack.
    clock.start();
    EXPECT_EQ(Msg_OkCancel("Turning computer off in a few seconds.", msg_ok, 1), msg_ok);
    EXPECT_GE(clock.elapsed(), 900);
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(MsgDialog, Screenshots)
{
    // true, so the ask-again picture shows the box unticked.
    bool ask_again = true;
    struct shot {
        const char* file;
        msg_dlg_rec rec;
        // The number of countdown steps applied before the picture; one step makes the caption
        // show 14.9 seconds left.
        int ticks = 0;
    };
    std::vector<shot> shots;
    shots.push_back({"msg_information.png", OkRecord("Information", "All files were converted.", icon_information)});
    shots.push_back({"msg_warning.png", OkRecord("Warning", "The file was not converted yet.", icon_warning)});
    shots.push_back({"msg_error.png", OkRecord("Error",
                                              "Error opening files:\r\n    /home/user/Videos/holiday.mp4\r\n"
                                              "    /home/user/Videos/notes.txt",
                                              icon_error)});
    shots.push_back({"msg_question.png", YesNoRecord("Stop current conversion?", msg_no)});
    shots.push_back({"msg_countdown.png",
                     OkCancelRecord("Turning computer off in a few seconds. Press CANCEL if you don't want to "
                                    "turn the computer off.",
                                    msg_ok, 15),
                     1});
    shots.push_back({"msg_ask_again.png", YesNoRecord("Some files were already converted. Convert them again?", msg_no)});
    shots.back().rec.ask_again = &ask_again;
    shots.push_back({"msg_long_path.png",
                     OkRecord("Warning",
                              "Output folder \"/home/user/Videos/" + QString(120, 'x') +
                                  "/converted/\" cannot be created. Please choose another folder to save converted "
                                  "files.",
                              icon_warning)});

    for (shot& s : shots) {
        SCOPED_TRACE(s.file);
        TfrmMsgDlg dlg(s.rec);
        dlg.Build();
        // Each window is built and ticked as asked, then shown, checked and saved as a picture. It
        // is hidden before it is destroyed at the end of the iteration.
        for (int i = 0; i < s.ticks; ++i)
            dlg.TimerTick();
        dlg.show();
        QCoreApplication::processEvents();
        ExpectTidy(dlg);
        EXPECT_TRUE(SaveScreenshot(WithTitle(dlg), s.file));
        dlg.hide();
    }
}

} // namespace
