// The main window without a mouse: Tab walks the tool bar, the list and the
// bottom buttons in the order they stand; Space and Return press the
// focused button; the menus of the split buttons open and choose from keys.
#include "GuiListView.h"
#include "Gui_Themed_Panel.h"
#include "Gui_Themed_Button.h"
#include "Options_Form.h"
#include "keyboard_test_utils.h"
#include "main_test_utils.h"
#include "screen_grab.h"
#include "screenshot.h"
#include "when_shown.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <vector>

using namespace main_test;

namespace {

class MainKeyboard : public MainWindowTest {
protected:
    // Started with three files, the middle one selected, the focus in the
    // list.
    TfrmMain& StartWithFiles()
    {
        TfrmMain& w = Start();
        w.resize(1059, 569);
        w.AddFiles({"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"});
        w.SelectRow(1);
        QCoreApplication::processEvents();
        return w;
    }

    static std::string Names(const TfrmMain& w, const std::vector<QWidget*>& widgets)
    {
        const std::pair<QWidget*, const char*> names[] = {
            {w.AddButton, "Add"},           {w.RemoveButton, "Remove"},
            {w.ConvertButton, "Convert"},   {w.StopButton, "Stop"},
            {w.BuyBeerButton, "BuyBeer"},   {w.ExitButton, "Exit"},
            {w.FileListView, "List"},       {w.chkShutDown, "ShutDown"},
            {w.btnHideProgress, "Hide"},    {w.MoveUpButton, "MoveUp"},
            {w.MoveDownButton, "MoveDown"}, {w.InputPlayButton, "InputPlay"},
            {w.InputExploreButton, "InputExplore"}, {w.InputAdjustButton, "InputAdjust"},
            {w.OutputPlayButton, "OutputPlay"},     {w.OutputExploreButton, "OutputExplore"},
        };
        std::string text;
        for (QWidget* widget : widgets) {
            const char* name = "?";
            for (const auto& [known, known_name] : names)
                if (known == widget)
                    name = known_name;
            text += std::string(text.empty() ? "" : " ") + name;
        }
        return text;
    }

    // Gives `target` the focus with Tab, as the user would.
    static void TabTo(QWidget* target)
    {
        // Offscreen, a closed dialog hands the activation back to no one.
        if (!target->window()->isActiveWindow()) {
            target->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(target->window()));
        }
        for (int i = 0; i < 40 && QApplication::focusWidget() && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target);
    }

    // Works the next popup menu with `keys` once it shows; records its
    // captions. The kit's menus run for real here.
    void OnPopup(std::vector<Qt::Key> keys)
    {
        kv_menu::SetRunner(nullptr);
        WhenShown<QMenu>(QApplication::activePopupWidget, [this, keys](QMenu& menu) {
            QStringList captions;
            for (QAction* a : menu.actions())
                captions << a->text();
            popups.push_back(captions);
            if (popups.size() == 1)
                SaveScreenshot(menu, QStringLiteral("main_keyboard_menu.png"));
            for (Qt::Key key : keys)
                QTest::keyClick(&menu, key);
        });
    }

    SlowStubConverter stub;
    std::vector<QStringList> popups;
};

// Tab visits the enabled commands in the order they stand: the tool bar
// left to right, the list, the bottom buttons left to right; Shift+Tab goes
// back the same way.
TEST_F(MainKeyboard, TabFollowsTheLayout)
{
    TfrmMain& w = StartWithFiles();
    ASSERT_EQ(QApplication::focusWidget(), w.FileListView);
    const std::vector<QWidget*> walk = TabWalk();
    EXPECT_TRUE(w.isActiveWindow());
    EXPECT_EQ(Names(w, walk), "MoveUp MoveDown InputPlay InputExplore InputAdjust OutputExplore "
                              "Add Remove Convert BuyBeer Exit");

    // The places agree: each row left to right, the rows top to bottom.
    ASSERT_EQ(walk.size(), 11u);
    std::vector<QWidget*> cycle = walk;
    std::rotate(cycle.begin(), cycle.begin() + 6, cycle.end());
    cycle.insert(cycle.begin() + 5, w.FileListView);
    EXPECT_TRUE(InReadingOrder(&w, cycle)) << Names(w, cycle);

    std::vector<QWidget*> back = TabWalk(Qt::ShiftModifier);
    EXPECT_TRUE(w.isActiveWindow());
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, walk);

    // After a batch the progress panel stands between the list and the
    // bottom buttons, and so does its button in the walk.
    w.ProgressBegin();
    w.ProgressEnd();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.btnHideProgress->isVisible());
    w.FileListView->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Names(w, TabWalk()), "Hide MoveUp MoveDown InputPlay InputExplore InputAdjust OutputExplore "
                                   "Add Remove Convert BuyBeer Exit");
    EXPECT_TRUE(w.isActiveWindow());
}

// What the focus looks like: the list's current row, and a button's frame.
TEST_F(MainKeyboard, PicturesOfTheFocus)
{
    TfrmMain& w = StartWithFiles();
    EXPECT_EQ(w.FileListView->currentIndex().row(), 1);
    EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_list_focused.png"));
    QTest::keyClick(w.FileListView, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.FileListView->currentIndex().row(), 2);
    EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_list_current.png"));
    TabTo(w.ConvertButton);
    const QImage convert_focused = w.ConvertButton->grab().toImage();
    EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_convert_focused.png"));
    TabTo(w.InputPlayButton);
    EXPECT_NE(w.ConvertButton->grab().toImage(), convert_focused) << "the frame goes with the focus";
    EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_input_play_focused.png"));
}

// Space and Return press the focused button: its command runs.
TEST_F(MainKeyboard, SpaceAndReturnPressTheFocusedButton)
{
    TfrmMain& w = StartWithFiles();
    TabTo(w.InputAdjustButton);
    QTest::keyClick(w.InputAdjustButton, Qt::Key_Space);
    EXPECT_EQ(adjust_calls, 1);
    QTest::keyClick(w.InputAdjustButton, Qt::Key_Return);
    EXPECT_EQ(adjust_calls, 2);

    TabTo(w.MoveUpButton);
    QTest::keyClick(w.MoveUpButton, Qt::Key_Return);
    EXPECT_EQ(Inputs(), QStringList({"/v/b.mp4", "/v/a.mp4", "/v/c.mp4"}));
    // The first row is selected now: Move Up is disabled and the focus has
    // gone on from it.
    EXPECT_FALSE(w.MoveUpButton->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), w.MoveUpButton);

    TabTo(w.BuyBeerButton);
    QTest::keyClick(w.BuyBeerButton, Qt::Key_Space);
    EXPECT_EQ(Actions(desktop_verb::open).size(), 1u);

    // The body of a split button: Remove takes the selected file away.
    TabTo(w.RemoveButton);
    QTest::keyClick(w.RemoveButton, Qt::Key_Space);
    EXPECT_EQ(w.Files->Count(), 2);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(menus.menus.empty());

    TabTo(w.ExitButton);
    QTest::keyClick(w.ExitButton, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Exists(home.ConfigFile()));
}

// The one plain button of the window answers Return and keypad Enter as the
// themed ones beside it do, and shows its focus.
TEST_F(MainKeyboard, ReturnPressesHideThisPanel)
{
    TfrmMain& w = StartWithFiles();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        w.ProgressBegin();
        w.ProgressEnd();
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.btnHideProgress->isVisible());
        w.FileListView->setFocus(Qt::TabFocusReason);
        const QImage unfocused = w.btnHideProgress->grab().toImage();
        TabTo(w.btnHideProgress);
        EXPECT_NE(w.btnHideProgress->grab().toImage(), unfocused) << "the focus shows";
        if (key == Qt::Key_Return) {
            EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_hide_focused.png"));
        }
        QTest::keyClick(w.btnHideProgress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(w.ProgressPanel->isHidden());
        EXPECT_TRUE(w.isVisible());
    }
}

// The Exit button's menu from the keyboard: Down opens it, the arrows and
// Return choose; the options window is worked with keys too.
TEST_F(MainKeyboard, SettingsAndAboutWithoutTheMouse)
{
    TfrmMain& w = StartWithFiles();
    w.OptionsLauncher = [&w](bool& explore, bool& sound) { return EditOptions(explore, sound, &w); };
    bool answered = false;
    WhenShown<TfrmOptions>(QApplication::activeModalWidget, [&answered](TfrmOptions& options) {
        answered = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&options));
        // The first box has the focus: Space clears it, Return is OK.
        EXPECT_EQ(options.focusWidget(), options.chkAutoExplore);
        QTest::keyClick(options.focusWidget(), Qt::Key_Space);
        QTest::keyClick(options.focusWidget(), Qt::Key_Return);
    });
    TabTo(w.ExitButton);
    OnPopup({Qt::Key_Down, Qt::Key_Return});
    QTest::keyClick(w.ExitButton, Qt::Key_Down);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], QStringList({"Settings...", "About Zoravi"}));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(w.Settings->AutoExplore());
    EXPECT_TRUE(w.Settings->PlaySound());
    EXPECT_TRUE(w.isVisible());

    TabTo(w.ExitButton);
    OnPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    QTest::keyClick(w.ExitButton, Qt::Key_F4);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(about_calls, 1);
    EXPECT_TRUE(w.isVisible());
}

// The Remove button's menu from the keyboard: the disabled item is passed
// over, and the list is cleared.
TEST_F(MainKeyboard, ClearingTheListWithoutTheMouse)
{
    TfrmMain& w = StartWithFiles();
    TabTo(w.RemoveButton);
    // Escape closes the menu and changes nothing.
    OnPopup({Qt::Key_Escape});
    QTest::keyClick(w.RemoveButton, Qt::Key_Down);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], QStringList({"Clear files that were already converted",
                                      "Start a new project (clear entire list)"}));
    EXPECT_EQ(w.Files->Count(), 3);
    EXPECT_TRUE(w.isVisible());

    TabTo(w.RemoveButton);
    OnPopup({Qt::Key_Down, Qt::Key_Return});
    QTest::keyClick(w.RemoveButton, Qt::Key_Down);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(w.Files->Count(), 0);
    EXPECT_EQ(w.FileListView->GetRowCount(), 0);
}

// The list shows whether it has the focus: with it, its selected row in the
// full highlight and its frame in the highlight's colour; without it, the
// row in a pale tint of it and the frame as ever. The screen follows the
// focus at once.
TEST_F(MainKeyboard, TheListShowsWhetherItHasTheFocus)
{
    TfrmMain& w = StartWithFiles();
    KalvListView* list = w.FileListView;
    ASSERT_TRUE(list->hasFocus());
    QWidget* rows = list->viewport();
    // An empty cell of the selected row, and a point of the frame.
    const QPoint cell = list->visualRect(list->model()->index(1, w.ColOutputName)).center();
    const QPoint frame(0, list->height() / 2);
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor pale = KalvListView::UnfocusedSelection(list->palette());
    ASSERT_NE(pale, highlight);
    const auto shown = [](QWidget& widget) {
        QCoreApplication::sendPostedEvents();
        return OnScreen(widget);
    };
    // The style shades the highlight by a few steps from top to bottom.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    };

    EXPECT_TRUE(near(shown(*rows).pixelColor(cell), highlight));
    EXPECT_EQ(shown(*list).pixelColor(frame), highlight);
    EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_list_with_focus.png"));

    TabTo(w.MoveUpButton);
    EXPECT_FALSE(list->hasFocus());
    const QImage unfocused = shown(*rows);
    EXPECT_TRUE(near(unfocused.pixelColor(cell), pale));
    EXPECT_FALSE(near(unfocused.pixelColor(cell), highlight));
    EXPECT_EQ(unfocused, Fresh(*rows));
    EXPECT_NE(shown(*list).pixelColor(frame), highlight);
    EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_list_without_focus.png"));

    QTest::keyClick(w.MoveUpButton, Qt::Key_Backtab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(near(shown(*rows).pixelColor(cell), highlight));
    EXPECT_EQ(shown(*list).pixelColor(frame), highlight);
}

// Shift+F10 opens the list's menu as the menu key does: the same items, at
// the current row. F10 alone and with Ctrl as well open nothing.
TEST_F(MainKeyboard, ShiftF10OpensTheListsMenuAsTheMenuKeyDoes)
{
    TfrmMain& w = StartWithFiles();
    KalvListView* list = w.FileListView;
    ASSERT_TRUE(list->hasFocus());
    // The menu key, as the platform hands it on: a keyboard request to the
    // focused list at its text cursor, which is the current row.
    const QPoint at = list->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, at, list->mapToGlobal(at));
    QApplication::sendEvent(list, &menu_key);
    ASSERT_EQ(menus.menus.size(), 1u);

    QTest::keyClick(list, Qt::Key_F10);
    QTest::keyClick(list, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(menus.menus.size(), 1u);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menus.menus.size(), 2u);
    EXPECT_EQ(menus.menus[1].captions, menus.menus[0].captions);
    EXPECT_EQ(menus.menus[1].enabled, menus.menus[0].enabled);
    EXPECT_EQ(menus.menus[1].pos, menus.menus[0].pos);
    const QRect row = list->visualRect(list->model()->index(1, 0));
    EXPECT_EQ(menus.menus[1].pos, list->viewport()->mapToGlobal(row.center()));
    EXPECT_EQ(Selected(), std::vector<int>({1}));
}

// After many rows go, the scroll bar follows the shorter list at once: as
// the key's command returns, its handle and whether it shows are what they
// are once everything has settled, and the screen shows that.
TEST_F(MainKeyboard, TheScrollBarFollowsRemovedRowsAtOnce)
{
    const struct {
        int first, last; // the rows removed
        int current;     // the row selected before, scrolled into view
    } cases[] = {{10, 39, 10}, {30, 59, 59}, {5, 54, 54}, {0, 49, 59}, {20, 59, 0}, {40, 59, 59}, {0, 59, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.first << " to " << c.last << " from " << c.current);
        TfrmMain& w = Start();
        w.resize(1059, 569);
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QString("/v/f%1.mp4").arg(i, 2, 10, QChar('0'));
        w.AddFiles(names);
        w.SelectRow(c.current);
        QCoreApplication::processEvents();
        QScrollBar* bar = w.FileListView->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        std::vector<int> rows;
        for (int i = c.first; i <= c.last; ++i)
            rows.push_back(i);
        w.FileListView->SetSelectedRows(rows);
        QCoreApplication::processEvents();

        QTest::keyClick(w.FileListView, Qt::Key_Delete);
        ASSERT_EQ(w.Files->Count(), 60 - (c.last - c.first + 1));
        const bool shown = bar->isVisible();
        const int maximum = bar->maximum(), page = bar->pageStep(), value = bar->value();
        EXPECT_EQ(OnScreen(*w.FileListView), Fresh(*w.FileListView));
        QTest::qWait(0);
        EXPECT_EQ(bar->isVisible(), shown);
        EXPECT_EQ(bar->maximum(), maximum);
        EXPECT_EQ(bar->pageStep(), page);
        EXPECT_EQ(bar->value(), value);
        EXPECT_EQ(OnScreen(*w.FileListView), Fresh(*w.FileListView));
        if (c.first == 0 && c.last == 59) {
            EXPECT_TRUE(SaveScreenshot(w, "main_keyboard_all_rows_removed.png"));
        }
        window.reset();
    }
}

} // namespace
