// The box that lists the files a batch could not convert, as the message
// dialog shows it on the screen at hand: one file to an entry, each entry
// apart from the next, its path broken after a "/" where it must wrap.
#include "batch_test_utils.h"

#include "Gui_Msg_Form.h"
#include "Main_Form_Texts.h"
#include "screenshot.h"

#include <QDir>
#include <QFontMetricsF>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using namespace batch_test;

namespace {

using FailureBox = BatchWindowTest;

// Twelve files that fail, deep in folders whose names begin with digits,
// where the line breaker offers no break: ten are named, with their
// reasons, and two are counted.
TEST_F(FailureBox, EachFailedFileStandsApart)
{
    const std::string folder = in + "Holiday videos/for_testing/2023_07_camera_two/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString::fromStdString(folder) + QString("%1_fail_clip_number.avi").arg(i, 2, 10, QChar('0'));
    TfrmMain& w = StartWith(names);
    Convert();
    const auto errors = Asked("Error");
    ASSERT_EQ(errors.size(), 1u);
    const QString text = errors[0].text;
    ASSERT_TRUE(text.startsWith(main_texts::kErrorConverting));

    // The box as Msg_Error builds it over the window.
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = errors[0].caption;
    rec.text = text;
    rec.icon = errors[0].icon;
    rec.AddButton("OK", msg_ok, true, true);
    rec.result = msg_ok;
    TfrmMsgDlg dlg(rec, &w);
    dlg.Build();
    dlg.show();
    QCoreApplication::processEvents();
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(dlg.width(), screen.width());
    EXPECT_LE(dlg.height(), screen.height());
    EXPECT_EQ(Msg_Box_Text(dlg), Msg_Display_Text(text)) << "the text as the batch gave it";

    QTextDocument* doc = dlg.text_box()->document();
    doc->size();
    const QFontMetricsF metrics(dlg.text_box()->font());
    const qreal indent = metrics.horizontalAdvance("    ");
    const qreal room = dlg.text_box()->viewport()->width() - 2 * doc->documentMargin();
    ASSERT_EQ(doc->blockCount(), 11);
    for (QTextBlock block = doc->begin().next(); block.isValid(); block = block.next()) {
        const QString entry = block.text().remove(QChar(0x200B));
        SCOPED_TRACE(entry.toStdString());
        ASSERT_TRUE(entry.startsWith("    " + QString::fromStdString(folder)));
        const int path_end = static_cast<int>(entry.indexOf(main_texts::kReasonSeparator));
        const QTextLayout* layout = block.layout();
        // Where the screen holds the entry, it keeps to one line.
        if (metrics.horizontalAdvance(entry) + 2 < room) {
            EXPECT_EQ(layout->lineCount(), 1);
        }
        EXPECT_EQ(layout->lineAt(0).x(), 0);
        int at = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString shown = block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B));
            if (i > 0) {
                EXPECT_GT(line.x(), indent + 1) << "wrapped line " << i << " at the entry's indent";
            }
            at += static_cast<int>(shown.size());
            if (i + 1 < layout->lineCount() && at < path_end) {
                EXPECT_TRUE(shown.endsWith('/') || shown.endsWith(' '))
                    << "broken inside a name: " << shown.toStdString();
            }
        }
    }
    const QSize s = w.screen()->geometry().size();
    EXPECT_TRUE(
        SaveScreenshot(dlg.grab().toImage(), QStringLiteral("failure_box_%1x%2.png").arg(s.width()).arg(s.height())));
}

} // namespace
