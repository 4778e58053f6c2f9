// The format editor run modally: what the caller gets back after OK,
// Cancel, Esc or the close box, a refused save keeping the window open, and
// the output window's Customize opening it, also from the keyboard.
#include "Gui_Msg_Form.h"
#include "Output_Form.h"
#include "Profile_Utils_Combo.h"
#include "button_focus.h"
#include "editor_test_utils.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace editor_test;

namespace {

// Runs EditFormat; `act` gets the window once it shows and is active, and
// the window is closed afterwards in any case.
bool RunEditor(int32_t& index, profile_list& list, const std::function<void(TfrmEditFormat&)>& act)
{
    return format_test::RunModal<TfrmEditFormat>(
        frmEditFormat, [&] { return EditFormat(index, list); },
        [&](TfrmEditFormat& window) {
            // The focus moves as for the user once the window is active.
            EXPECT_TRUE(WaitActive(&window));
            act(window);
        });
}

struct closing_case {
    const char* name;
    std::function<void(TfrmEditFormat&)> close;
    bool stored;
};

// A width typed and the window closed: only OK (by click or Enter) stores
// the format; the caller's index and list stay otherwise.
TEST(EditFormat, OnlyOkStores)
{
    const closing_case cases[] = {
        {"OK", [](TfrmEditFormat& w) { QTest::mouseClick(w.btnOK, Qt::LeftButton); }, true},
        {"Enter", [](TfrmEditFormat& w) { QTest::keyClick(w.edResX, Qt::Key_Return); }, true},
        {"Cancel", [](TfrmEditFormat& w) { QTest::mouseClick(w.btnCancel, Qt::LeftButton); }, false},
        {"Esc", [](TfrmEditFormat& w) { QTest::keyClick(w.edResX, Qt::Key_Escape); }, false},
        {"close box", [](TfrmEditFormat& w) { w.close(); }, false},
    };
    for (const auto& c : cases) {
        profile_list list;
        int32_t index = 5;
        const bool result = RunEditor(index, list, [&](TfrmEditFormat& w) {
            EXPECT_EQ(QApplication::focusWidget(), w.edResX) << c.name;
            w.edResX->selectAll();
            QTest::keyClicks(w.edResX, "640");
            Choose(w.lstAudioFormat, "Stereo  44100 Hz");
            c.close(w);
        });
        EXPECT_EQ(result, c.stored) << c.name;
        if (c.stored) {
            ASSERT_EQ(list.Count(), 43) << c.name;
            EXPECT_EQ(index, 0) << c.name;
            const ffmpeg_preset& p = list.GetItem(0)->rec.preset;
            EXPECT_EQ(p.desc, "Description #1") << c.name;
            EXPECT_EQ(p.id, 5) << c.name;
            EXPECT_EQ(p.width, 640) << c.name;
            EXPECT_EQ(p.sample_rate, 44100) << c.name;
            EXPECT_EQ(p.category, kCustomCategory) << c.name;
        } else {
            EXPECT_EQ(list.Count(), 42) << c.name;
            EXPECT_EQ(index, 5) << c.name;
            EXPECT_EQ(list.GetItem(5)->rec.preset.width, -1) << c.name;
        }
    }
}

// The factory description of the format itself: a warning, and the window
// stays open with what was typed, until the user names it otherwise.
TEST(EditFormat, TheFactoryDescriptionKeepsTheWindowOpen)
{
    profile_list list;
    int32_t index = 0;
    MsgScript script;
    script.Press(msg_ok);
    const bool result = RunEditor(index, list, [&](TfrmEditFormat& w) {
        w.edName->setText("h.264 AVC video, aac audio");
        w.edResX->setText("320");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &w);
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].caption, "Warning");
        EXPECT_EQ(list.Count(), 42);
        EXPECT_EQ(w.edResX->text(), "320");
        EXPECT_EQ(w.Working().preset.width, 320);
        w.edName->setText("Small");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(result);
    ASSERT_EQ(list.Count(), 43);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.GetItem(0)->rec.preset.desc, "Small");
    EXPECT_EQ(list.GetItem(0)->rec.preset.width, 320);
}

// A list that does not take the new format: the error, the window stays
// open, nothing is stored and no old copy is offered for deletion; Cancel
// then hands nothing back.
TEST(EditFormat, ARefusedStoreKeepsTheWindowOpen)
{
    profile_list list;
    const int32_t custom = AddCustom(list, 3, "Voice");
    int32_t index = custom;
    MsgScript script;
    script.Press(msg_ok).Press(msg_yes);
    const bool result = RunEditor(index, list, [&](TfrmEditFormat& w) {
        w.Store = [](profile_list&, std::unique_ptr<profile_item>&) { return -1; };
        w.edName->setText("Speech");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].text, "Error saving the format.");
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(index, custom);
    EXPECT_EQ(list.Count(), 43);
    EXPECT_EQ(list.GetItem(custom)->rec.preset.desc, "Voice");
    EXPECT_EQ(script.Pending(), 1u) << "no question about the old copy";
}

// Questions closed without a button answer No: nothing is overwritten, and
// the old copy of a renamed format is never deleted by a dismissal.
TEST(EditFormat, DismissedQuestionsChangeNothing)
{
    profile_list list;
    AddCustom(list, 3, "Voice");
    AddCustom(list, 3, "Music");
    int32_t index = 0;
    MsgScript script;
    script.Close();
    bool result = RunEditor(index, list, [&](TfrmEditFormat& w) {
        w.edName->setText("Music");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(list.Count(), 44);

    script.Close();
    result = RunEditor(index, list, [&](TfrmEditFormat& w) {
        w.edName->setText("Speech");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(result);
    ASSERT_EQ(list.Count(), 45);
    EXPECT_EQ(list.GetItem(0)->rec.preset.desc, "Voice");
    EXPECT_EQ(list.GetItem(2)->rec.preset.desc, "Speech");
    EXPECT_EQ(index, 2);
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.Unscripted(), 0u);
}

TEST(EditFormat, AnIndexOutsideTheListShowsNothing)
{
    profile_list list;
    for (int32_t bad : {-1, 42}) {
        int32_t index = bad;
        EXPECT_FALSE(EditFormat(index, list));
        EXPECT_EQ(index, bad);
        EXPECT_EQ(frmEditFormat, nullptr);
    }
}

// The output window's fields for the format list with factory row `row`
// chosen.
output_format_rec OutputRecord(profile_list& list, int32_t row)
{
    output_format_rec rec;
    rec.output_folder = "/v/out/";
    rec.profile_index = list.FindFactory(row);
    rec.profiles = &list;
    return rec;
}

// The output window's Customize opens the program's editor on the chosen
// format; the stored custom format is listed and chosen there.
TEST(OutputCustomize, OpensTheEditor)
{
    profile_list list;
    output_format_rec rec = OutputRecord(list, 19);
    TfrmOutput output;
    output.Open(rec);
    output.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&output));
    ASSERT_TRUE(output.btnCustomize()->isEnabled());

    bool opened = false;
    QTimer::singleShot(0, [&] {
        TfrmEditFormat* w = frmEditFormat;
        ASSERT_NE(w, nullptr);
        opened = true;
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        EXPECT_EQ(w->parentWidget(), &output);
        EXPECT_EQ(w->labFormatBase->text(), "Based on:  MP2   (MPEG Audio Layer II)");
        w->edName->setText("Radio");
        Choose(w->lstAudioFormat, "Mono  22050 Hz");
        QTest::mouseClick(w->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(output.btnCustomize(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    ASSERT_EQ(list.Count(), 43);
    EXPECT_EQ(output.Record().profile_index, 0);
    EXPECT_EQ(output.comboFormats()->itemText(0), "Custom");
    EXPECT_EQ(output.comboFormats()->currentIndex(), 1);
    EXPECT_EQ(output.comboFormats()->currentText(), "      Custom  MP2   (Radio)");
    EXPECT_TRUE(output.btnDelete()->isEnabled());
    EXPECT_EQ(list.GetItem(0)->rec.preset.sample_rate, 22050);

    // Cancel in the editor leaves the output window as it was.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmEditFormat, nullptr);
        EXPECT_EQ(frmEditFormat->edName->text(), "Radio");
        frmEditFormat->edName->setText("Other");
        QTest::keyClick(frmEditFormat, Qt::Key_Escape);
    });
    output.btnCustomizeClick();
    EXPECT_EQ(list.Count(), 43);
    EXPECT_EQ(output.Record().profile_index, 0);
    EXPECT_EQ(output.comboFormats()->currentText(), "      Custom  MP2   (Radio)");
}

// Tab to Customize and Return, in the output window run as the program runs
// it: the editor opens and the batch does not start; Esc in the editor
// brings the output window back, still open, with nothing stored.
TEST(OutputCustomize, ReturnOnCustomizeOpensTheEditorNotTheBatch)
{
    profile_list list;
    output_format_rec rec = OutputRecord(list, 0);
    bool opened = false;
    bool still_open = false;
    const bool started = format_test::RunModal<TfrmOutput>(
        frmOutput, [&] { return ShowOutputDialog(rec); },
        [&](TfrmOutput& output) {
            ASSERT_TRUE(WaitActive(&output));
            ASSERT_TRUE(TabUntil(output.btnCustomize()));
            QTimer::singleShot(0, [&] {
                TfrmEditFormat* w = frmEditFormat;
                ASSERT_NE(w, nullptr);
                opened = true;
                EXPECT_EQ(QApplication::activeModalWidget(), w);
                EXPECT_TRUE(WaitActive(w));
                QTest::keyClick(w, Qt::Key_Escape);
            });
            QTest::keyClick(output.btnCustomize(), Qt::Key_Return);
            still_open = output.isVisible();
        });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(still_open);
    EXPECT_FALSE(started);
    EXPECT_FALSE(rec.started);
    EXPECT_EQ(list.Count(), 42);
}

} // namespace
