// The message helpers answered through the script: what each one asks, what
// each kind of answer returns, the ask-again flag and the remembered answer,
// and the beeps.
#include "Gui_Msg_Form.h"

#include "foundation/desktop_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Beeps(const DesktopRecorder& desktop)
{
    std::vector<std::string> beeps;
    for (const desktop_action& action : desktop.actions)
        if (action.verb == desktop_verb::beep)
            beeps.push_back(action.target);
    return beeps;
}

const msg_button kOk{"OK", msg_ok, true, true};
const msg_button kYes{"&Yes", msg_yes, true, false};
const msg_button kNo{"&No", msg_no, false, true};
const msg_button kOkQuestion{"OK", msg_ok, true, false};
const msg_button kCancel{"Cancel", msg_cancel, false, true};

class MsgHelpers : public ::testing::Test {
protected:
    DesktopRecorder desktop;
    MsgScript script;
};

TEST_F(MsgHelpers, EachHelperAsksWithItsCaptionIconAndButtons)
{
    script.Press(msg_ok).Press(msg_ok).Press(msg_ok).Press(msg_no).Press(msg_cancel);
    Msg_OK("Done", "All files were converted.", icon_information);
    Msg_Warning("The file was not converted yet.");
    Msg_Error("Input file not found. Could be someone deleted it.");
    EXPECT_EQ(Msg_YesNo("Stop current conversion?", msg_no), msg_no);
    EXPECT_EQ(Msg_OkCancel("Turning computer off in a few seconds. Press CANCEL if you don't want to turn the "
                           "computer off.",
                           msg_ok, 15),
              msg_cancel);

    ASSERT_EQ(script.asked.size(), 5u);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(script.Unscripted(), 0u);

    struct expected {
        const char* caption;
        const char* text;
        int32_t icon;
        std::vector<msg_button> buttons;
        int32_t default_id;
        int32_t timeout;
    };
    const std::vector<expected> table = {
        {"Done", "All files were converted.", icon_information, {kOk}, msg_ok, 0},
        {"Warning", "The file was not converted yet.", icon_warning, {kOk}, msg_ok, 0},
        {"Error", "Input file not found. Could be someone deleted it.", icon_error, {kOk}, msg_ok, 0},
        {"Question", "Stop current conversion?", icon_question, {kYes, kNo}, msg_no, 0},
        {"Question",
         "Turning computer off in a few seconds. Press CANCEL if you don't want to turn the computer off.",
         icon_question,
         {kOkQuestion, kCancel},
         msg_ok,
         15},
    };
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].caption);
        const MsgScript::asked_rec& q = script.asked[i];
        EXPECT_EQ(q.caption, table[i].caption);
        EXPECT_EQ(q.text, table[i].text);
        EXPECT_EQ(q.icon, table[i].icon);
        EXPECT_EQ(q.buttons, table[i].buttons);
        EXPECT_EQ(q.default_id, table[i].default_id);
        EXPECT_EQ(q.timeout, table[i].timeout);
        EXPECT_FALSE(q.ask_again_shown);
        EXPECT_FALSE(q.has_remembered);
    }
    EXPECT_EQ(script.asked[3].answer, msg_no);
    EXPECT_EQ(script.asked[4].answer, msg_cancel);
}

TEST_F(MsgHelpers, AnswersByHowTheDialogEnded)
{
    // Closing without a button answers as Esc: the cancel button's id. So the
    // power-off question closed from the window manager does not power off.
    struct row {
        const char* name;
        msg_reply reply;
        int32_t yes_no_default_yes;
        int32_t yes_no_default_no;
        int32_t ok_cancel_default_ok;
    };
    const std::vector<row> table = {
        {"press yes / ok", msg_reply::Press(msg_yes), msg_yes, msg_yes, msg_cancel},
        {"press no", msg_reply::Press(msg_no), msg_no, msg_no, msg_cancel},
        {"press ok", msg_reply::Press(msg_ok), msg_no, msg_no, msg_ok},
        {"press cancel", msg_reply::Press(msg_cancel), msg_no, msg_no, msg_cancel},
        {"closed", msg_reply::Close(), msg_no, msg_no, msg_cancel},
        {"countdown ran out", msg_reply::Timeout(), msg_no, msg_no, msg_ok},
    };
    // A press of an id that no button carries counts as a close, and so does a
    // timeout without a countdown (Msg_YesNo has none).
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        MsgScript local;
        local.Reply(r.reply).Reply(r.reply).Reply(r.reply);
        EXPECT_EQ(Msg_YesNo("Delete output format \"x\"?", msg_yes), r.yes_no_default_yes);
        EXPECT_EQ(Msg_YesNo("Stop current conversion?", msg_no), r.yes_no_default_no);
        EXPECT_EQ(Msg_OkCancel("Turning computer off?", msg_ok, 15), r.ok_cancel_default_ok);
        ASSERT_EQ(local.asked.size(), 3u);
        EXPECT_EQ(local.asked[2].answer, r.ok_cancel_default_ok);
    }
    EXPECT_TRUE(script.asked.empty()) << "the inner script stood in for the outer one";
}

TEST_F(MsgHelpers, CountdownWithoutMatchingButtonAndCloseWithoutCancelKeepTheDefault)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = "Question";
    rec.text = "Go on?";
    rec.icon = icon_question;
    rec.AddButton("&Yes", msg_yes, true, false);
    rec.AddButton("&No", msg_no, false, false);
    rec.timeout = 5;
    rec.result = msg_ok; // no button carries it

    script.Timeout().Close();
    Msg_Dlg_Show(rec);
    EXPECT_EQ(rec.result, msg_ok);
    rec.result = msg_no;
    Msg_Dlg_Show(rec);
    EXPECT_EQ(rec.result, msg_no) << "no cancel button: the default id";
}

TEST_F(MsgHelpers, AskAgainFlagAndRememberedAnswer)
{
    // Msg_OK with a false flag shows nothing; nil or true show.
    bool ask = false;
    Msg_OK("Note", "Hidden", icon_information, &ask);
    Msg_Warning("Hidden too", &ask);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_TRUE(Beeps(desktop).empty()) << "nothing shown, nothing sounded";

    ask = true;
    script.Press(msg_ok, true);
    Msg_Warning("Shown with the box", &ask);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_TRUE(script.asked[0].ask_again_shown);
    EXPECT_FALSE(script.asked[0].ask_again_ticked);
    EXPECT_FALSE(ask) << "pressed with the box ticked";

    // A false flag with a remembered answer answers without a dialog.
    int32_t remembered = msg_yes;
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_no, &ask, &remembered), msg_yes);
    EXPECT_EQ(script.asked.size(), 1u);

    // A false flag without a remembered pointer shows the box ticked; an
    // untouched box keeps the flag false.
    script.Press(msg_no);
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_yes, &ask, nullptr), msg_no);
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_TRUE(script.asked[1].ask_again_ticked);
    EXPECT_FALSE(ask);

    // The remembered answer is written on every press, ticked or not.
    ask = true;
    remembered = 0;
    script.Press(msg_no, false);
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_yes, &ask, &remembered), msg_no);
    EXPECT_TRUE(ask);
    EXPECT_EQ(remembered, msg_no);
    EXPECT_TRUE(script.asked[2].has_remembered);

    // Esc or close presses the cancel button, so it stores the answer too.
    script.Close();
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_yes, &ask, &remembered), msg_no);
    EXPECT_EQ(remembered, msg_no);

    // The next time the flag is false the remembered answer stands in.
    script.Press(msg_yes, true);
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_no, &ask, &remembered), msg_yes);
    EXPECT_FALSE(ask);
    EXPECT_EQ(remembered, msg_yes);
    EXPECT_EQ(Msg_YesNo("Convert them again?", msg_no, &ask, &remembered), msg_yes);
    EXPECT_EQ(script.asked.size(), 5u);
}

TEST_F(MsgHelpers, QuestionsBeyondTheScriptAreClosed)
{
    EXPECT_EQ(Msg_YesNo("Abort current operation and exit?", msg_yes), msg_no);
    EXPECT_EQ(Msg_OkCancel("Turning computer off?", msg_ok, 15), msg_cancel);
    Msg_Error("Error saving the format.");
    EXPECT_EQ(script.Unscripted(), 3u);
    EXPECT_FALSE(script.asked[0].scripted);
}

TEST_F(MsgHelpers, EachIconKindSoundsItsBeep)
{
    script.Press(msg_ok).Press(msg_ok).Press(msg_ok).Press(msg_yes).Press(msg_ok).Press(msg_ok);
    Msg_OK("i", "information", icon_information);
    Msg_Warning("warning");
    Msg_Error("error");
    Msg_YesNo("question", msg_yes);
    Msg_OK("check", "silent", icon_check);
    Msg_OK("pause", "silent", icon_pause);
    EXPECT_EQ(Beeps(desktop), (std::vector<std::string>{"information", "warning", "error", "question"}));
    EXPECT_EQ(script.asked.size(), 6u);
}

TEST_F(MsgHelpers, TextsReachTheDialogExactly)
{
    // Line breaks, markup-like text and file names pass unchanged.
    const QString text = "A new copy will be saved with description: \"<b>New</b>\".\r\n\r\n"
                         "Delete old copy with description: \"Old & C:\\x\"?";
    script.Press(msg_yes);
    EXPECT_EQ(Msg_YesNo(text, msg_yes), msg_yes);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, text);
}

TEST(MsgHandler, ReplacesTheDialogAndScriptsNest)
{
    DesktopRecorder desktop;
    std::vector<msg_question> seen;
    SetMsgHandler([&](const msg_question& q) {
        seen.push_back(q);
        return msg_reply::Press(msg_yes);
    });
    EXPECT_EQ(Msg_YesNo("Overwrite?", msg_no), msg_yes);
    {
        MsgScript script;
        script.Press(msg_no);
        EXPECT_EQ(Msg_YesNo("Overwrite?", msg_yes), msg_no);
    }
    EXPECT_EQ(Msg_YesNo("Overwrite?", msg_no), msg_yes) << "the handler is back after the script";
    SetMsgHandler(nullptr);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(MsgRecord, InitGivesAnEmptyTableOfFourColumns)
{
    msg_dlg_rec rec;
    rec.Init();
    EXPECT_EQ(rec.buttons.col_count, 4);
    EXPECT_EQ(rec.buttons.row_count, 0);
    rec.AddButton("&Yes", msg_yes, true, false);
    const msg_question q = Msg_Question(rec);
    ASSERT_EQ(q.buttons.size(), 1u);
    EXPECT_EQ(q.buttons[0], kYes);
}

// A table filled without Init has one column: its rows hold the caption
// only, and the other cells read as empty (id 0, no flags).
TEST_F(MsgHelpers, AButtonTableWithoutInitReadsItsMissingCellsAsEmpty)
{
    msg_dlg_rec rec;
    rec.caption = "Note";
    rec.text = "Saved.";
    rec.buttons.AddRow({"OK"});
    rec.result = msg_ok;
    script.Press(msg_ok);
    Msg_Dlg_Show(rec);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].buttons, (std::vector<msg_button>{{"OK", 0, false, false}}));
    EXPECT_EQ(rec.result, msg_ok) << "no button carries the pressed id";
}

} // namespace
