// The output window opened in place: the format list, deleting custom
// formats, the format editor, the folder and the naming policy.
#include "Fatal_Exit.h"
#include "Gui_Controls_Pickers.h"
#include "Gui_Msg_Form.h"
#include "Output_Form.h"
#include "Output_Form_Texts.h"
#include "foundation/desktop_recorder.h"
#include "output_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

namespace {

using namespace output_test;
namespace texts = output_texts;

// With no custom formats the list opens on the "Standard Video" header at row 0, which cannot be
// chosen, so the first profile (index 0) is shown one row lower, at row 1.
TEST_F(OutputWindow, FactoryListShowsTheFirstProfileUnderItsHeader)
{
    Open(Record(profiles, 0));
    QComboBox* combo = form->comboFormats();
    EXPECT_EQ(combo->itemText(0), "Standard Video");
    EXPECT_FALSE(IsSelectableIndex(combo, 0));
    EXPECT_EQ(combo->currentIndex(), 1);
    // Profile rows are indented six blanks under their header; the caption itself comes from
    // Profile_Caption.
    EXPECT_EQ(combo->itemText(1), QString::fromStdString("      " + Profile_Caption(profiles.GetItem(0)->rec)));
    EXPECT_EQ(ShownProfile(*form), profiles.GetItem(0));
    EXPECT_EQ(form->Record().profile_index, 0);
    // A factory profile is read-only, so Delete starts disabled.
    EXPECT_FALSE(form->btnDelete()->isEnabled());

    // 42 formats under five headers; only the headers are passed over.
    EXPECT_EQ(combo->count(), 42 + 5);
    // For every row, the model's enabled flag must match selectability: only the five header rows
    // are disabled, so 47 rows give 42 enabled ones.
    for (int row = 0; row < combo->count(); ++row)
        EXPECT_EQ(RowEnabled(combo, row), IsSelectableIndex(combo, row)) << row;

    // The picture is written by SaveScreenshot; the assertions above do not depend on it.
    SaveScreenshot(*form, QStringLiteral("output_window.png"));
}

TEST_F(OutputWindow, DeleteIsDisabledForEveryFactoryFormatAndEnabledForCustomOnes)
{
    // Two custom formats join the 42 factory ones, so 44 rows can be chosen.
    AddCustom(profiles, 3, "Voice");
    AddCustom(profiles, 16, "Loud");
    Open(Record(profiles, 2));
    QComboBox* combo = form->comboFormats();
    int seen = 0;
    for (int row = 0; row < combo->count(); ++row) {
        if (!IsSelectableIndex(combo, row))
            continue;
        Choose(combo, row);
        const profile_item* item = ProfileAt(combo, row);
        // ASSERT stops this test if the form's current profile lags behind the combo, before
        // Delete's state is read from the wrong item.
        ASSERT_EQ(form->CurrentProfile(), item) << row;
        // Delete follows read_only: disabled for the 42 factory rows, enabled for the 2 custom
        // ones.
        EXPECT_EQ(form->btnDelete()->isEnabled(), !item->rec.read_only) << row;
        ++seen;
    }
    // 44 = 42 factory formats + 2 custom ones; a smaller count means a selectable row was skipped.
    EXPECT_EQ(seen, 44);
}

TEST_F(OutputWindow, OpensOnTheRecordsProfile)
{
    // One custom format makes indexes 0..42: index 0 under "Custom", the factory ones after it.
    AddCustom(profiles, 16, "Voice");
    const struct {
        int32_t index;
        const char* header_above; // the nearest header above the row
    } cases[] = {{0, "Custom"}, {1, "Standard Video"}, {20, "Standard Audio"}, {42, nullptr}};
    for (const auto& c : cases) {
        Open(Record(profiles, c.index));
        QComboBox* combo = form->comboFormats();
        EXPECT_EQ(ShownProfile(*form), profiles.GetItem(c.index)) << c.index;
        EXPECT_EQ(form->Record().profile_index, c.index);
        // Only index 0 is the custom format, so Delete is enabled only there.
        EXPECT_EQ(form->btnDelete()->isEnabled(), c.index == 0);
        if (c.header_above) {
            int row = combo->currentIndex();
            // Walks up from the shown row past profile rows to the nearest header; the row >= 0
            // guard stops the walk at the top of the list.
            while (row >= 0 && IsSelectableIndex(combo, row))
                --row;
            EXPECT_EQ(combo->itemText(row), c.header_above) << c.index;
        }
    }
    SaveScreenshot(*form, QStringLiteral("output_window_last_format.png"));
}

TEST_F(OutputWindow, ShowsACustomFormat)
{
    // The double blank in the name is kept as given.
    AddCustom(profiles, 0, "My phone  720p");
    // Folder and naming policy 1 are set so the picture shows non-default values.
    Open(Record(profiles, 0, "/home/user/Videos/Converted/", 1));
    EXPECT_EQ(form->comboFormats()->itemText(0), "Custom");
    EXPECT_EQ(form->comboFormats()->currentIndex(), 1);
    EXPECT_TRUE(form->btnDelete()->isEnabled());
    SaveScreenshot(*form, QStringLiteral("output_window_custom.png"));
}

TEST_F(OutputWindow, OpenFormatListShowsHeadersApart)
{
    AddCustom(profiles, 15, "Voice");
    Open(Record(profiles, 3));
    QComboBox* combo = form->comboFormats();
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The open list shows at most 20 rows before it scrolls.
    EXPECT_LE(combo->maxVisibleItems(), 20);
    SaveScreenshot(*popup, QStringLiteral("output_formats_open.png"));
    combo->hidePopup();
    // Closing the list without a choice changes nothing.
    EXPECT_EQ(form->Record().profile_index, 3);
    EXPECT_EQ(ShownProfile(*form), profiles.GetItem(3));
}

TEST_F(OutputWindow, ChoosingAHeaderSelectsTheFirstProfileBelowIt)
{
    Open(Record(profiles, 0));
    QComboBox* combo = form->comboFormats();
    // findText returns -1 when absent, so ASSERT_GT guards the header's row before it is used.
    const int audio = combo->findText("Standard Audio");
    ASSERT_GT(audio, 0);
    Choose(combo, audio);
    EXPECT_EQ(combo->currentIndex(), audio + 1);
    EXPECT_EQ(form->CurrentProfile(), ProfileAt(combo, audio + 1));
    // Category 2 is the category under the "Standard Audio" header.
    EXPECT_EQ(form->CurrentProfile()->rec.preset.category, 2);
}

TEST_F(OutputWindow, ArrowKeysPassOverHeadersBothWays)
{
    Open(Record(profiles, 0));
    QComboBox* combo = form->comboFormats();
    const int audio = combo->findText("Standard Audio");
    // Greater than 1 makes audio - 1 a profile row and not the header at row 0.
    ASSERT_GT(audio, 1);
    combo->setFocus();

    // From the first profile of a category up to the last one of the one
    // above, and back down.
    Choose(combo, audio + 1);
    // Up from the first audio profile skips the "Standard Audio" header and lands on the last
    // video profile (category 1).
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), audio - 1);
    EXPECT_EQ(form->CurrentProfile(), ProfileAt(combo, audio - 1));
    EXPECT_EQ(form->CurrentProfile()->rec.preset.category, 1);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), audio + 1);
    EXPECT_EQ(form->CurrentProfile(), ProfileAt(combo, audio + 1));

    // Up from the very first profile stays there; End and Home reach the
    // ends without a header.
    Choose(combo, 1);
    // Row 0 is a header, so Up from row 1 has nowhere to go and the selection stays.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 1);
    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(combo->currentIndex(), combo->count() - 1);
    // End reaches the last row, which holds the last profile, because no header ends the list.
    EXPECT_EQ(form->CurrentProfile(), profiles.GetItem(profiles.Count() - 1));
    QTest::keyClick(combo, Qt::Key_Home);
    EXPECT_EQ(combo->currentIndex(), 1);
    // Home skips header row 0 and stops on row 1, which is profile index 0.
    EXPECT_EQ(form->Record().profile_index, 0);
}

// Sends one synthetic vertical wheel event at the widget's centre; Qt counts 120 per notch, so
// steps = 1 gives a delta of -120, one notch down.
void Wheel(QWidget* widget, int steps)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the combo's index has changed when Wheel returns.
    QApplication::sendEvent(widget, &event);
}

TEST_F(OutputWindow, TheWheelPassesOverHeadersBothWays)
{
    Open(Record(profiles, 0));
    QComboBox* combo = form->comboFormats();
    const int audio = combo->findText("Standard Audio");
    ASSERT_GT(audio, 1);
    Choose(combo, audio - 1);
    // One notch down from the last video profile passes over the audio header to audio + 1.
    Wheel(combo, 1);
    EXPECT_EQ(combo->currentIndex(), audio + 1);
    EXPECT_EQ(form->CurrentProfile(), ProfileAt(combo, audio + 1));
    Wheel(combo, -1);
    EXPECT_EQ(combo->currentIndex(), audio - 1);
    EXPECT_EQ(form->CurrentProfile(), ProfileAt(combo, audio - 1));
}

TEST_F(OutputWindow, DeletingTheOnlyCustomFormatDropsItsHeader)
{
    // A single custom format puts "Custom" at row 0 and it at row 1.
    AddCustom(profiles, 15, "Voice");
    Open(Record(profiles, 0));
    QComboBox* combo = form->comboFormats();
    ASSERT_EQ(combo->itemText(0), "Custom");
    const int remembered = combo->currentIndex();
    ASSERT_EQ(remembered, 1);

    // The script answers Yes to the next message box and records every question it was asked.
    MsgScript script;
    script.Press(msg_yes);
    QTest::mouseClick(form->btnDelete(), Qt::LeftButton);

    ASSERT_EQ(script.asked.size(), 1u);
    // The caption joins the format's label and its description in parentheses.
    EXPECT_EQ(script.asked[0].text, "Delete output format \"Custom  MP3   (Voice)\"?");
    // No is the default answer, so Enter alone does not delete.
    EXPECT_EQ(script.asked[0].default_id, msg_no);
    EXPECT_EQ(profiles.Count(), 42);
    EXPECT_EQ(combo->findText("Custom"), -1);
    // 47 rows again: the custom row and its "Custom" header both left.
    EXPECT_EQ(combo->count(), 42 + 5);
    // The selection moves down or stays; row 1 is now the first factory profile.
    EXPECT_GE(combo->currentIndex(), remembered);
    EXPECT_TRUE(IsSelectableIndex(combo, combo->currentIndex()));
    EXPECT_EQ(form->CurrentProfile(), ShownProfile(*form));
    // Index 0 now names the first factory profile, which took the deleted format's place in the
    // list.
    EXPECT_EQ(form->Record().profile_index, 0);
    EXPECT_FALSE(form->btnDelete()->isEnabled());
}

TEST_F(OutputWindow, DeletingTheLastOfSeveralCustomFormatsSelectsTheNextProfile)
{
    // Two custom formats fill rows 1 and 2 under "Custom"; index 1 is at row 2.
    AddCustom(profiles, 0, "First");
    AddCustom(profiles, 0, "Second");
    Open(Record(profiles, 1));
    QComboBox* combo = form->comboFormats();
    ASSERT_EQ(combo->currentIndex(), 2);

    MsgScript script;
    script.Press(msg_yes);
    // Calls the handler directly; the script still answers the question it raises.
    form->btnDeleteClick();

    // The header "Standard Video" moved into the row; the profile below it
    // is taken.
    EXPECT_EQ(profiles.Count(), 43);
    EXPECT_EQ(combo->itemText(0), "Custom");
    // After the deletion row 2 holds the "Standard Video" header, so the selection skips to row 3,
    // profile index 1.
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(form->CurrentProfile(), profiles.GetItem(1));
    EXPECT_TRUE(form->CurrentProfile()->rec.read_only);
    EXPECT_EQ(form->Record().profile_index, 1);
}

TEST_F(OutputWindow, DeleteAnsweredNoOrClosedDeletesNothing)
{
    // Both a No press and closing the box without a button must leave the list unchanged.
    const msg_reply replies[] = {msg_reply::Press(msg_no), msg_reply::Close()};
    for (const msg_reply& reply : replies) {
        // A fresh list per reply keeps the first case's result out of the second.
        profile_list list;
        AddCustom(list, 16, "Voice");
        Open(Record(list, 0));
        MsgScript script;
        script.Reply(reply);
        form->btnDeleteClick();
        EXPECT_EQ(script.asked.size(), 1u);
        // 43 = 42 factory formats + the custom one, still present.
        EXPECT_EQ(list.Count(), 43);
        EXPECT_EQ(form->comboFormats()->itemText(0), "Custom");
        EXPECT_EQ(form->comboFormats()->currentIndex(), 1);
        EXPECT_EQ(form->Record().profile_index, 0);
        EXPECT_TRUE(form->btnDelete()->isEnabled());
        // The record holds a pointer to this loop's list, so the form is destroyed before the list
        // goes out of scope.
        form.reset();
    }
}

TEST_F(OutputWindow, DeleteAsksNothingForAFactoryFormat)
{
    Open(Record(profiles, 5));
    MsgScript script;
    // A factory format is read-only: no question is asked and nothing is deleted.
    form->btnDeleteClick();
    EXPECT_TRUE(script.asked.empty());
    EXPECT_EQ(profiles.Count(), 42);
    EXPECT_EQ(form->Record().profile_index, 5);
}

TEST_F(OutputWindow, CustomizeIsDisabledWithoutAnEditor)
{
    SetFormatEditor(nullptr);
    Open(Record(profiles, 0));
    EXPECT_FALSE(form->btnCustomize()->isEnabled());
}

TEST_F(OutputWindow, TheEditorsNewFormatBecomesCurrent)
{
    // -2 is a value the editor never receives, so the check below shows the callback ran with
    // index 7.
    int32_t given = -2;
    SetFormatEditor([&](int32_t& index, profile_list& list) {
        given = index;
        // The editor adds a custom copy of the chosen preset and returns its index through the
        // reference; true reports a change.
        index = AddCustom(list, list.GetItem(index)->rec.preset.id, "Edited");
        return true;
    });
    Open(Record(profiles, 7));
    ASSERT_TRUE(form->btnCustomize()->isEnabled());
    QTest::mouseClick(form->btnCustomize(), Qt::LeftButton);

    EXPECT_EQ(given, 7);
    ASSERT_EQ(profiles.Count(), 43);
    QComboBox* combo = form->comboFormats();
    EXPECT_EQ(combo->itemText(0), "Custom");
    EXPECT_EQ(combo->currentIndex(), 1);
    // The new custom format lands at index 0, shown at row 1 under the new "Custom" header.
    EXPECT_EQ(ShownProfile(*form), profiles.GetItem(0));
    EXPECT_EQ(profiles.GetItem(0)->rec.preset.desc, "Edited");
    EXPECT_EQ(form->Record().profile_index, 0);
    EXPECT_TRUE(form->btnDelete()->isEnabled());
    // Headers of the refilled list cannot be chosen either.
    EXPECT_FALSE(RowEnabled(combo, 0));
}

TEST_F(OutputWindow, AnEditorThatKeepsTheIndexKeepsTheSelection)
{
    AddCustom(profiles, 3, "Voice");
    // An editor returning false changes nothing, so the selection must not be rebuilt.
    SetFormatEditor([](int32_t&, profile_list&) { return false; });
    Open(Record(profiles, 10));
    const profile_item* before = form->CurrentProfile();
    form->btnCustomizeClick();
    EXPECT_EQ(form->CurrentProfile(), before);
    EXPECT_EQ(ShownProfile(*form), before);
    EXPECT_EQ(form->Record().profile_index, 10);
}

TEST_F(OutputWindow, AnEditorThatDeletesTheFormatLeavesAProfileSelected)
{
    AddCustom(profiles, 3, "Voice");
    AddCustom(profiles, 3, "Music");
    // The editor deletes the chosen format and hands back -1 as the index.
    SetFormatEditor([](int32_t& index, profile_list& list) {
        list.Delete(index);
        index = -1;
        return true;
    });
    Open(Record(profiles, 0));
    form->btnCustomizeClick();
    ASSERT_EQ(profiles.Count(), 43);
    // The format that moved up into the row.
    EXPECT_EQ(form->comboFormats()->currentIndex(), 1);
    EXPECT_EQ(form->CurrentProfile(), profiles.GetItem(0));
    // With "Voice" at index 0 deleted, "Music" moved up to index 0 and row 1, and the form takes
    // it.
    EXPECT_EQ(profiles.GetItem(0)->rec.preset.desc, "Music");
    EXPECT_EQ(ShownProfile(*form), form->CurrentProfile());
}

TEST_F(OutputWindow, ChangingTheFolder)
{
    // A real temporary folder lets the picker start in folders that exist.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string base = temp.path().toStdString();
    ASSERT_TRUE(QDir().mkpath(temp.path() + "/old"));
    ASSERT_TRUE(QDir().mkpath(temp.path() + "/x"));
    Open(Record(profiles, 0, base + "/old/"));
    QLineEdit* edit = form->edOutputFolder();
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), QString::fromStdString(base + "/old/"));

    FileDialogScript script;
    // Three scripted answers are consumed in order: a folder without a trailing slash, a cancel,
    // then /v/y/.
    script.ChooseFolder(temp.path() + "/x").Cancel().ChooseFolder("/v/y/");
    QTest::mouseClick(form->btnFolderChange(), Qt::LeftButton);
    // The chosen folder gains a trailing slash in both the record and the field.
    EXPECT_EQ(form->Record().output_folder, base + "/x/");
    EXPECT_EQ(edit->text(), QString::fromStdString(base + "/x/"));

    // Cancelled: the folder stays as it was, not the picker's start folder.
    form->btnFolderChangeClick();
    EXPECT_EQ(form->Record().output_folder, base + "/x/");
    EXPECT_EQ(edit->text(), QString::fromStdString(base + "/x/"));

    form->btnFolderChangeClick();
    EXPECT_EQ(form->Record().output_folder, "/v/y/");

    ASSERT_EQ(script.asked.size(), 3u);
    EXPECT_EQ(script.asked[0].what, file_dialog_request::kind::select_folder);
    EXPECT_EQ(script.asked[0].title, "Select Output Folder");
    // The picker starts in the current output folder.
    EXPECT_EQ(script.asked[0].folder, temp.path() + "/old/");
    // The second request starts in the folder chosen first.
    EXPECT_EQ(script.asked[1].folder, temp.path() + "/x/");
}

TEST_F(OutputWindow, ChosenFolderGetsItsSlash)
{
    Open(Record(profiles, 0, "/v/old/"));
    FileDialogScript script;
    // /v/x does not exist; it still gets its slash.
    script.ChooseFolder("/v/x").Cancel();
    form->btnFolderChangeClick();
    EXPECT_EQ(form->Record().output_folder, "/v/x/");
    EXPECT_EQ(form->edOutputFolder()->text(), "/v/x/");
    // A missing folder makes the picker start elsewhere; cancelling keeps it.
    form->btnFolderChangeClick();
    EXPECT_EQ(form->Record().output_folder, "/v/x/");
    EXPECT_EQ(form->edOutputFolder()->text(), "/v/x/");
}

TEST_F(OutputWindow, FolderWithMarkupShowsAsItIs)
{
    // Markup, colon and backslash must show literally, not as rich text.
    Open(Record(profiles, 0, "/v/<b>a:b\\c</b>/"));
    EXPECT_EQ(form->edOutputFolder()->text(), "/v/<b>a:b\\c</b>/");
}

TEST_F(OutputWindow, TheFolderFieldHoldsThePathAlone)
{
    // No blanks before the folder: a copy of the field is the path, and the
    // field's own margin keeps the text off its frame.
    const std::string folder = "/home/ana/Videos/Converted/";
    Open(Record(profiles, 0, folder));
    QLineEdit* edit = form->edOutputFolder();
    EXPECT_EQ(edit->text(), QString::fromStdString(folder));
    edit->selectAll();
    EXPECT_EQ(edit->selectedText(), QString::fromStdString(folder));
    EXPECT_GT(edit->textMargins().left(), 0);
    SaveScreenshot(*form, QStringLiteral("output_window_folder.png"));
}

TEST_F(OutputWindow, ExploreOpensTheFolder)
{
    Open(Record(profiles, 0, "/v/out/"));
    // DesktopRecorder records desktop actions instead of carrying them out.
    DesktopRecorder desktop;
    QTest::mouseClick(form->btnFolderExplore(), Qt::LeftButton);
    ASSERT_EQ(desktop.actions.size(), 1u);
    EXPECT_EQ(desktop.actions[0].verb, desktop_verb::open);
    EXPECT_EQ(desktop.actions[0].target, "/v/out/");
}

TEST_F(OutputWindow, NamingRows)
{
    Open(Record(profiles, 0));
    QComboBox* naming = form->lstOutputNaming();
    ASSERT_EQ(naming->count(), 3);
    // Naming rows carry the same six-blank indent as format rows.
    EXPECT_EQ(naming->itemText(0), "      Rename  (to avoid overwriting)");
    EXPECT_EQ(naming->itemText(1), "      Overwrite  (old file is deleted)");
    EXPECT_EQ(naming->itemText(2), "      Skip  (existing file is not converted again)");
}

TEST_F(OutputWindow, NamingPolicyShownAndChosen)
{
    const struct {
        int32_t policy, row;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Open(Record(profiles, 0, "/v/", c.policy));
        EXPECT_EQ(form->lstOutputNaming()->currentIndex(), c.row) << c.policy;
        // What is shown is what the batch does.
        EXPECT_EQ(form->Record().naming_policy, c.row) << c.policy;
    }

    Open(Record(profiles, 0, "/v/", 0));
    QComboBox* naming = form->lstOutputNaming();
    naming->setFocus();
    // Each Down press moves one row and writes the new policy into the record.
    QTest::keyClick(naming, Qt::Key_Down);
    EXPECT_EQ(form->Record().naming_policy, 1);
    QTest::keyClick(naming, Qt::Key_Down);
    EXPECT_EQ(form->Record().naming_policy, 2);
    Choose(naming, 0);
    EXPECT_EQ(form->Record().naming_policy, 0);
}

TEST_F(OutputWindow, TextsAndHints)
{
    Open(Record(profiles, 0));
    EXPECT_EQ(form->windowTitle(), "Convert Files To...");
    const struct {
        QWidget* widget;
        // Empty hints mark labels, which carry no tooltip.
        const char* caption; // nullptr: a field without one
        const char* hint;
    } cases[] = {
        {form->labVideo(), texts::kLabFormat, ""},
        {form->comboFormats(), nullptr, texts::kComboFormatsHint},
        {form->btnCustomize(), texts::kCustomize, texts::kCustomizeHint},
        {form->btnDelete(), texts::kDelete, texts::kDeleteHint},
        {form->Label3(), texts::kLabFolder, ""},
        {form->edOutputFolder(), nullptr, texts::kOutputFolderHint},
        {form->btnFolderChange(), texts::kFolderChange, texts::kFolderChangeHint},
        {form->btnFolderExplore(), texts::kFolderExplore, texts::kFolderExploreHint},
        {form->Label4(), texts::kLabNaming, ""},
        {form->lstOutputNaming(), nullptr, texts::kNamingHint},
        {form->btnStart(), texts::kStart, texts::kStartHint},
        {form->btnCancel(), texts::kClose, texts::kCloseHint},
    };
    for (const auto& c : cases) {
        if (c.caption) {
            if (auto* label = qobject_cast<QLabel*>(c.widget)) {
                EXPECT_EQ(label->text(), c.caption);
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            } else {
                // Every captioned entry that is not a label is a push button; a null cast here
                // would crash the test.
                EXPECT_EQ(qobject_cast<QPushButton*>(c.widget)->text(), c.caption);
            }
        }
        // Hints show as plain text.
        EXPECT_EQ(c.widget->toolTip().isEmpty(), *c.hint == '\0') << c.hint;
        EXPECT_TRUE(c.widget->toolTip().contains(QString::fromUtf8(c.hint))) << c.hint;
    }
    EXPECT_EQ(QString(texts::kTitle), "Convert Files To...");
}

// Thrown by the fatal-exit handler so Open unwinds to the test instead of ending the process.
struct fatal_exit_called {
    int code;
};

TEST(OutputWindowFatal, NoFormatAtAllEndsTheProgram)
{
    profile_list empty;
    // A profile_list otherwise holds the 42 factory formats; Clear leaves none.
    empty.Clear();
    MsgScript script;
    // The handler is reset afterwards so later tests get the default exit behaviour.
    SetFatalExitHandler([](int code) { throw fatal_exit_called{code}; });
    TfrmOutput form;
    int code = 0;
    try {
        // Index -1 on an empty list leaves no format to show, which triggers the fatal exit.
        form.Open(Record(empty, -1));
    } catch (const fatal_exit_called& e) {
        code = e.code;
    }
    SetFatalExitHandler(nullptr);
    EXPECT_EQ(code, kFatalExitCode);
    // The exit code must be nonzero, so the process reports failure.
    EXPECT_NE(code, 0);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, "Couldn't find any valid output format. Please reinstall the software.");
    // One error-icon message is shown before the exit.
    EXPECT_EQ(script.asked[0].icon, icon_error);
}

} // namespace
