// The output window run modally: how it closes, what it hands back, where
// it stands and how it is laid out.
#include "Gui_Controls_Pickers.h"
#include "Gui_Msg_Form.h"
#include "Gui_Themed_Panel.h"
#include "Output_Form.h"
#include "output_test_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace output_test;

// TearDown removes any editor a test installed with SetFormatEditor, since those lambdas may
// capture the test's locals; profiles is the list each test builds its records from.
class OutputDialog : public ::testing::Test {
protected:
    void TearDown() override { SetFormatEditor(nullptr); }
    profile_list profiles;
};

// Close cancels but still keeps the edits: the custom Voice format is added and then deleted, the
// folder picker returns /v/new and naming 2 is chosen, and all of these come back though the
// result is false.
TEST_F(OutputDialog, CloseHandsBackTheNewChoicesNotStarted)
{
    AddCustom(profiles, 16, "Voice");
    output_format_rec rec = Record(profiles, 5, "/v/old/", 0);
    // Set on purpose: the form must clear it when it opens, as the first check inside shows.
    rec.started = true; // whatever came in
    FileDialogScript folders;
    folders.ChooseFolder("/v/new");
    MsgScript msgs;
    // Answers Delete's question with yes; the folder script answers the Change button's picker.
    msgs.Press(msg_yes);

    const bool result = RunDialog(rec, [](TfrmOutput& form) {
        EXPECT_FALSE(form.Record().started);
        Choose(form.comboFormats(), 1); // the custom format
        form.btnDeleteClick();          // ... deleted
        form.btnFolderChangeClick();
        Choose(form.lstOutputNaming(), 2);
        QTest::mouseClick(form.btnCancel(), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });

    EXPECT_FALSE(result);
    EXPECT_FALSE(rec.started);
    // The chosen folder comes back with a trailing slash added.
    EXPECT_EQ(rec.output_folder, "/v/new/");
    EXPECT_EQ(rec.naming_policy, 2);
    // 42 again after one add and one delete, the same base count that
    // TheEditorsFormatReachesTheCaller sees grow to 43.
    EXPECT_EQ(profiles.Count(), 42);
    EXPECT_EQ(rec.profile_index, 0);
    EXPECT_EQ(rec.profiles, &profiles);
}

TEST_F(OutputDialog, StartConversionStarts)
{
    // Format 3, folder /v/out/, naming 1; one row down the list is format 4, and Start hands that
    // back with started set.
    output_format_rec rec = Record(profiles, 3, "/v/out/", 1);
    const bool result = RunDialog(rec, [](TfrmOutput& form) {
        Choose(form.comboFormats(), form.comboFormats()->currentIndex() + 1);
        QTest::mouseClick(form.btnStart(), Qt::LeftButton);
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(rec.started);
    EXPECT_EQ(rec.profile_index, 4);
    EXPECT_EQ(rec.naming_policy, 1);
    EXPECT_EQ(rec.output_folder, "/v/out/");
}

TEST_F(OutputDialog, EnterStartsEscAndTheCloseBoxDoNot)
{
    const struct {
        const char* name;
        std::function<void(TfrmOutput&)> act;
        bool started;
    } cases[] = {
        {"Enter in the format list",
         [](TfrmOutput& form) { QTest::keyClick(form.comboFormats(), Qt::Key_Return); }, true},
        {"Esc", [](TfrmOutput& form) { QTest::keyClick(form.comboFormats(), Qt::Key_Escape); }, false},
        {"close box", [](TfrmOutput& form) { form.close(); }, false},
    };
    for (const auto& c : cases) {
        output_format_rec rec = Record(profiles, 2);
        bool closed = false;
        const bool result = RunDialog(rec, [&](TfrmOutput& form) {
            form.comboFormats()->setFocus();
            c.act(form);
            // Read inside the callback, while the form still exists.
            closed = !form.isVisible();
        });
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(result, c.started) << c.name;
        EXPECT_EQ(rec.started, c.started) << c.name;
        // None of the closes changes the format that came in.
        EXPECT_EQ(rec.profile_index, 2) << c.name;
    }
}

TEST_F(OutputDialog, TheEditorsFormatReachesTheCaller)
{
    // The editor copies the shown profile into a writable custom one described Small and replaces
    // index with where AddCustom put it; the checks below expect that to be 0, with the list grown
    // by one.
    SetFormatEditor([](int32_t& index, profile_list& list) {
        auto item = std::make_unique<profile_item>();
        item->rec = list.GetItem(index)->rec;
        item->rec.read_only = false;
        item->rec.preset.category = kCustomCategory;
        item->rec.preset.desc = "Small";
        index = list.AddCustom(item);
        return true;
    });
    output_format_rec rec = Record(profiles, 9);
    RunDialog(rec, [](TfrmOutput& form) {
        QTest::mouseClick(form.btnCustomize(), Qt::LeftButton);
        EXPECT_EQ(ShownProfile(form)->rec.preset.desc, "Small");
        QTest::mouseClick(form.btnCancel(), Qt::LeftButton);
    });
    // Cancel still keeps the new format and hands back its index, with the preset id 9 it was
    // copied from.
    EXPECT_FALSE(rec.started);
    ASSERT_EQ(profiles.Count(), 43);
    EXPECT_EQ(rec.profile_index, 0);
    EXPECT_EQ(profiles.GetItem(0)->rec.preset.desc, "Small");
    EXPECT_EQ(profiles.GetItem(0)->rec.preset.id, 9);
}

TEST_F(OutputDialog, StandsOverItsParentWithTheDesignedSize)
{
    QWidget main;
    // With the parent at 700 by 600, the dialog keeps its fixed 672 by 282 size and is centred on
    // it to within 2 pixels across and 40 down, which leaves room for a title bar.
    main.setGeometry(60, 50, 700, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    output_format_rec rec = Record(profiles, 0);
    RunDialog(
        rec,
        [&](TfrmOutput& form) {
            EXPECT_EQ(form.parentWidget(), &main);
            EXPECT_EQ(form.size(), QSize(672, 282));
            EXPECT_EQ(form.minimumSize(), form.maximumSize());
            const QPoint offset = form.geometry().center() - main.geometry().center();
            EXPECT_LE(std::abs(offset.x()), 2);
            EXPECT_LE(std::abs(offset.y()), 40); // the title bar
        },
        &main);
}

TEST_F(OutputDialog, TakesTheActiveWindowAsParent)
{
    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    output_format_rec rec = Record(profiles, 0);
    // No parent is passed, so the form must pick the active window itself.
    RunDialog(rec, [&](TfrmOutput& form) { EXPECT_EQ(form.parentWidget(), &main); });
}

// The rectangle of a widget in the window's coordinates.
QRect InWindow(const QWidget* widget)
{
    // Maps the widget's origin up to its top-level window and keeps its size, so widgets under
    // different panels can be compared.
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

TEST_F(OutputDialog, Layout)
{
    TfrmOutput form;
    // Opened and shown directly, without a modal loop, so geometry can be read once the window is
    // exposed.
    form.Open(Record(profiles, 0));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(TfrmOutput::kClientWidth, TfrmOutput::kClientHeight));
    // The background panel fills the whole client area.
    EXPECT_EQ(InWindow(form.panBack()), form.rect());

    const QRect combo = InWindow(form.comboFormats());
    const QRect customize = InWindow(form.btnCustomize());
    const QRect del = InWindow(form.btnDelete());
    const QRect folder = InWindow(form.edOutputFolder());
    const QRect change = InWindow(form.btnFolderChange());
    const QRect explore = InWindow(form.btnFolderExplore());
    const QRect naming = InWindow(form.lstOutputNaming());
    const QRect start = InWindow(form.btnStart());
    const QRect close = InWindow(form.btnCancel());

    // Fields in one column of one width; buttons in columns on their right.
    EXPECT_EQ(combo.left(), folder.left());
    EXPECT_EQ(combo.left(), naming.left());
    EXPECT_EQ(combo.width(), folder.width());
    EXPECT_EQ(combo.width(), naming.width());
    EXPECT_EQ(customize.left(), change.left());
    EXPECT_EQ(del.left(), explore.left());
    EXPECT_EQ(del.right(), close.right());
    EXPECT_LT(combo.right(), customize.left());
    EXPECT_LT(customize.right(), del.left());
    EXPECT_LT(start.right(), close.left());
    // Each row on one line.
    EXPECT_EQ(combo.top(), customize.top());
    EXPECT_EQ(combo.top(), del.top());
    EXPECT_EQ(folder.top(), change.top());
    EXPECT_EQ(folder.top(), explore.top());
    EXPECT_EQ(start.top(), close.top());

    // Every caption above its field, starting where the field does; rows in
    // order; everything inside the window with a margin.
    const struct {
        QLabel* label;
        QRect field;
    } captions[] = {{form.labVideo(), combo}, {form.Label3(), folder}, {form.Label4(), naming}};
    for (const auto& c : captions) {
        const QRect label = InWindow(c.label);
        EXPECT_EQ(label.left(), c.field.left());
        EXPECT_LE(label.bottom(), c.field.top());
        EXPECT_GE(label.width(), c.label->sizeHint().width()) << c.label->text().toStdString();
        EXPECT_GE(label.height(), c.label->sizeHint().height());
    }
    EXPECT_LT(combo.bottom(), InWindow(form.Label3()).top());
    EXPECT_LT(folder.bottom(), InWindow(form.Label4()).top());
    EXPECT_LT(naming.bottom(), start.top());
    // An 8-pixel margin inside the window; only panBack's visible direct children are checked.
    const QRect inner = form.rect().adjusted(8, 8, -8, -8);
    for (QWidget* widget : form.panBack()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (widget->isVisible()) {
            EXPECT_TRUE(inner.contains(InWindow(widget))) << widget->metaObject()->className();
        }

    // Captions fit their buttons.
    for (QPushButton* button : form.panBack()->findChildren<QPushButton*>()) {
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        // Each button must be more than 12 pixels wider than the advance of its caption in its own
        // font.
        EXPECT_LT(text + 12, button->width()) << button->text().toStdString();
    }

    EXPECT_TRUE(form.btnStart()->font().bold());
    EXPECT_TRUE(form.btnStart()->isDefault());
    EXPECT_FALSE(form.btnCancel()->font().bold());
    // The format list holds the focus as the window opens.
    EXPECT_EQ(form.focusWidget(), form.comboFormats());
}

} // namespace
