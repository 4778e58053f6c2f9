// The popup menu: items from "|" paths, what choosing an item does, the
// popup built from them, and the menu freeing itself after every show.
#include "Gui_Menu.h"

#include "screenshot.h"
#include "when_shown.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Counts living menus, so a test sees that a show operation freed its menu.
class CountedMenu : public kv_menu {
public:
    // Each constructed menu adds one to alive and its destructor takes one away, so a zero count
    // after Show means Show deleted it.
    CountedMenu() { ++alive; }
    ~CountedMenu() override { --alive; }
    static inline int alive = 0;
};

// A menu that a test holds and frees itself, for what needs no show.
class HeldMenu : public kv_menu {
public:
    // Held on the stack by a test, so it must never be shown.
    ~HeldMenu() override = default;
};

// Answers every popup through `runner` while it lives.
class RunnerGuard {
public:
    // While the guard lives, the static runner stands in for the real popup: it gets the built
    // QMenu and the position and returns the chosen action, or nullptr to dismiss.
    explicit RunnerGuard(kv_menu::runner_func runner) { kv_menu::SetRunner(std::move(runner)); }
    // Clearing the runner on destruction keeps it from answering popups once the guard is gone.
    ~RunnerGuard() { kv_menu::SetRunner(nullptr); }
};

// The action of a popup reached by the captions of `path` ("A|B").
QAction* FindAction(QMenu& menu, const QString& path)
{
    // Each part of the path is matched exactly against one level's captions, then the search goes
    // down into that action's submenu; for example "Sizes|1280 x 720" finds Sizes, takes its menu,
    // then finds "1280 x 720".
    QMenu* level = &menu;
    QAction* found = nullptr;
    for (const QString& part : path.split(QLatin1Char('|'))) {
        // A null level means the previous part named an action with no submenu, so the path cannot
        // go deeper.
        if (!level)
            return nullptr;
        found = nullptr;
        for (QAction* action : level->actions())
            if (action->text() == part) {
                found = action;
                break;
            }
        if (!found)
            return nullptr;
        level = found->menu();
    }
    return found;
}

// One line per entry: indented by level, "---" for a separator, "[off]" for
// a disabled entry, the shortcut in parentheses, ">" for a submenu.
QStringList Describe(const QMenu& menu, const QString& indent = QString())
{
    // Submenus recurse with two more spaces of indent, giving lines such as "  640 x 480 (Ctrl+6)"
    // under "Sizes >".
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("---");
            continue;
        }
        QString line = indent + action->text();
        if (!action->shortcut().isEmpty())
            line += QStringLiteral(" (") + action->shortcut().toString() + QLatin1Char(')');
        if (!action->isEnabled())
            line += QStringLiteral(" [off]");
        if (action->menu()) {
            lines << line + QStringLiteral(" >");
            lines << Describe(*action->menu(), indent + QStringLiteral("  "));
        } else {
            lines << line;
        }
    }
    return lines;
}

QStringList Captions(const kv_menu_item& level)
{
    // Only the direct children of the level are listed, in their stored order.
    QStringList out;
    for (const auto& child : level.children)
        out << child->caption;
    return out;
}

class PopupMenu : public ::testing::Test {
protected:
    // Resetting the counter keeps a leak in an earlier test from failing this one.
    void SetUp() override { CountedMenu::alive = 0; }
    void TearDown() override
    {
        // Clearing the runner here catches a test that set one without a guard.
        kv_menu::SetRunner(nullptr);
        EXPECT_EQ(CountedMenu::alive, 0) << "every shown menu freed itself";
    }
};

TEST_F(PopupMenu, PathsShareTheirPartsIgnoringAsciiCaseOnly)
{
    HeldMenu menu;
    // "A" and "a" fold together, so B and C share one A, while É and é stay two separate root
    // items because only ASCII letters fold.
    menu.AddItem(QStringLiteral("A|B"), {}, 1);
    menu.AddItem(QStringLiteral("a|C"), {}, 2);
    menu.AddItem(QStringLiteral("\u00C9|x"), {}, 3);
    menu.AddItem(QStringLiteral("\u00E9|y"), {}, 4);
    EXPECT_EQ(Captions(menu.Root()), (QStringList{"A", QStringLiteral("\u00C9"), QStringLiteral("\u00E9")}));
    const kv_menu_item* a = menu.Root().children[0].get();
    EXPECT_EQ(Captions(*a), (QStringList{"B", "C"}));
    EXPECT_EQ(a->parent, &menu.Root());
    // A part created only on the way to a deeper item keeps value -1 and kind value, and cannot be
    // clicked.
    EXPECT_FALSE(a->clickable) << "made on the way, no click of its own";
    EXPECT_EQ(a->rec.value, -1);
    EXPECT_EQ(a->rec.kind, kv_menu_action::value);
    EXPECT_EQ(kv_menu::FindChild(&menu.Root(), QStringLiteral("\u00E9")), menu.Root().children[2].get());
    // FindChild searches one level only: "b" is not found at the root, but is found under A
    // whatever its case.
    EXPECT_EQ(kv_menu::FindChild(&menu.Root(), QStringLiteral("b")), nullptr);
    EXPECT_EQ(kv_menu::FindChild(a, QStringLiteral("b")), a->children[0].get());
}

TEST_F(PopupMenu, ASecondAddOfAPathReconfiguresItsItem)
{
    HeldMenu menu;
    menu.AddItem(QStringLiteral("Size|Large"), QKeySequence(QStringLiteral("Ctrl+L")), 7, false);
    int calls = 0;
    // The second path differs only in ASCII case, so it finds the same Large item and replaces its
    // shortcut, handler kind and enabled state.
    menu.AddProcItem(QStringLiteral("size|LARGE"), {}, [&](void*) { ++calls; }, nullptr, true);
    const kv_menu_item* size = menu.Root().children[0].get();
    ASSERT_EQ(size->children.size(), 1u);
    const kv_menu_item& large = *size->children[0];
    // The caption stays as first written, and the id stays 2, given when Large was created after
    // Size's 1.
    EXPECT_EQ(large.caption, QStringLiteral("Large"));
    EXPECT_EQ(large.rec.kind, kv_menu_action::pointer_proc);
    EXPECT_TRUE(large.enabled);
    EXPECT_TRUE(large.shortcut.isEmpty());
    EXPECT_EQ(large.rec.id, 2);
}

TEST_F(PopupMenu, SeparatorsOnlyAfterAnItemAndOnlyAsTheLastPart)
{
    HeldMenu menu;
    // A separator is refused as the first item of a level and right after another separator.
    menu.AddSeparator();
    EXPECT_TRUE(menu.Root().children.empty()) << "not first on a level";
    menu.AddItem(QStringLiteral("Open"), {}, 1);
    menu.AddSeparator();
    menu.AddSeparator();
    EXPECT_EQ(Captions(menu.Root()), (QStringList{"Open", "-"})) << "never two in a row";
    // A separator in the middle of a path gives no item, but the parts before it are still
    // created.
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("A|-|B")), nullptr);
    EXPECT_EQ(Captions(menu.Root()), (QStringList{"Open", "-", "A"})) << "the part before stays";
    EXPECT_TRUE(menu.Root().children[2]->children.empty());
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("A|-")), nullptr) << "A has no items yet";
    menu.AddItem(QStringLiteral("A|B"), {}, 2);
    // Once A has an item, "A|-" appends a separator to it.
    const kv_menu_item* sep = menu.GetItemByPath(QStringLiteral("A|-"));
    ASSERT_NE(sep, nullptr);
    EXPECT_TRUE(sep->IsSeparator());
    EXPECT_FALSE(sep->clickable);
    // A second "A|-" is refused because A's last item is already a separator.
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("A|-")), nullptr);
}

TEST_F(PopupMenu, EmptyPartsNameNoItem)
{
    HeldMenu menu;
    // Empty paths, and paths of only separators, name nothing and create nothing.
    EXPECT_EQ(menu.GetItemByPath(QString()), nullptr);
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("|")), nullptr);
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("||")), nullptr);
    EXPECT_TRUE(menu.Root().children.empty());
    menu.AddItem(QString(), {}, 1);
    EXPECT_TRUE(menu.Root().children.empty());

    // Empty parts are skipped, so "|A||B|" reads as "A|B".
    const kv_menu_item* b = menu.GetItemByPath(QStringLiteral("|A||B|"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->caption, QStringLiteral("B"));
    EXPECT_EQ(Captions(menu.Root()), QStringList{"A"});
    EXPECT_EQ(b->parent, menu.Root().children[0].get());
}

TEST_F(PopupMenu, IdsFollowCreationOrderAndStartAgainAfterClear)
{
    HeldMenu menu;
    // Ids run in creation order over the whole menu, counting parts made on the way and separators
    // alike.
    menu.AddItem(QStringLiteral("File|Open"), {}, 10);      // File 1, Open 2
    menu.AddSeparator();                                    // 3
    menu.AddItem(QStringLiteral("File|Save"), {}, 11);      // 4
    menu.AddItem(QStringLiteral("Edit|Undo|Again"), {}, 12); // Edit 5, Undo 6, Again 7
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("File"))->rec.id, 1);
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("File|Open"))->rec.id, 2);
    EXPECT_EQ(menu.Root().children[1]->rec.id, 3);
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("File|Save"))->rec.id, 4);
    const kv_menu_item* again = menu.GetItemByPath(QStringLiteral("edit|undo|again"));
    EXPECT_EQ(again->rec.id, 7);
    // Each record points back to the item that owns it.
    EXPECT_EQ(again->rec.item, again);
    EXPECT_EQ(again->parent->rec.id, 6);

    // Clear empties the tree, resets Chosen to -1 and restarts the ids at 1.
    menu.Clear();
    EXPECT_TRUE(menu.Root().children.empty());
    EXPECT_EQ(menu.Chosen(), -1);
    menu.AddItem(QStringLiteral("Fresh"), {}, 1);
    EXPECT_EQ(menu.GetItemByPath(QStringLiteral("Fresh"))->rec.id, 1);
}

// What each kind of item does when it is chosen, and what Show returns.
TEST_F(PopupMenu, ChoosingAnItemRunsItAndShowReturnsItsValue)
{
    QAction action(QStringLiteral("Play Input File"));
    action.setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    action.setData(42);
    QSignalSpy triggered(&action, &QAction::triggered);

    int window = 0;
    void* proc_got = nullptr;
    int proc_calls = 0;
    int32_t method_got = 0;

    struct Case {
        const char* name;
        QString pick; // empty: the popup is dismissed
        int32_t result;
    };
    // A value item makes Show return its value, 0 included; procedure, method and action items run
    // their handler and return -1; a dismissed popup returns -1.
    const Case cases[] = {
        {"value", QStringLiteral("Sizes|1280 x 720"), 5},
        {"value zero", QStringLiteral("Sizes|Original Size"), 0},
        {"procedure", QStringLiteral("Start a new project (clear entire list)"), -1},
        {"method", QStringLiteral("Method"), -1},
        {"action", QStringLiteral("Play Input File"), -1},
        {"dismissed", QString(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh menu because Show deletes the one it shows.
        auto* menu = new CountedMenu;
        menu->AddItem(QStringLiteral("Sizes|Original Size"), {}, 0);
        menu->AddItem(QStringLiteral("Sizes|1280 x 720"), {}, 5);
        menu->AddProcItem(
            QStringLiteral("Start a new project (clear entire list)"), {},
            [&](void* p) {
                proc_got = p;
                ++proc_calls;
            },
            &window);
        menu->AddMethodItem(QStringLiteral("Method"), {}, [&](int32_t v) { method_got = v; }, 9);
        menu->AddSeparator();
        // With an empty path, the item sits at the root under the action's own caption.
        menu->AddActionItem(QString(), &action);
        ASSERT_EQ(CountedMenu::alive, 1);

        int runs = 0;
        RunnerGuard guard([&](QMenu& popup, const QPoint&) -> QAction* {
            ++runs;
            return c.pick.isEmpty() ? nullptr : FindAction(popup, c.pick);
        });
        EXPECT_EQ(menu->Show(10, 20), c.result);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(CountedMenu::alive, 0);
    }
    // Across all six cases each handler ran just once, only when its own item was picked.
    EXPECT_EQ(proc_calls, 1);
    EXPECT_EQ(proc_got, &window);
    EXPECT_EQ(method_got, 9);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(PopupMenu, PopupShowsTheTreeWithShortcutsAndDisabledItems)
{
    QAction play(QStringLiteral("Play Converted File"));
    play.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    play.setEnabled(false);
    QAction explore(QStringLiteral("Explore Output Folder"));
    explore.setShortcut(QKeySequence(QStringLiteral("Alt+Shift+E")));

    auto* menu = new CountedMenu;
    menu->AddItem(QStringLiteral("Clear files that were already converted"), {}, 1, false);
    menu->AddItem(QStringLiteral("Sizes|Original Size"), {}, 0);
    menu->AddItem(QStringLiteral("Sizes|640 x 480"), QKeySequence(QStringLiteral("Ctrl+6")), 1);
    menu->AddSeparator();
    // The trailing empty part is skipped, so both action items land in one Output submenu.
    menu->AddActionItem(QStringLiteral("Output|"), &play);
    menu->AddActionItem(QStringLiteral("Output"), &explore);
    // What the action says later is not the menu's business.
    explore.setText(QStringLiteral("Renamed"));
    explore.setEnabled(false);

    QStringList seen;
    bool visible_shortcuts = true;
    RunnerGuard guard([&](QMenu& popup, const QPoint&) -> QAction* {
        seen = Describe(popup);
        for (QAction* a : popup.findChildren<QAction*>())
            if (!a->shortcut().isEmpty())
                visible_shortcuts = visible_shortcuts && a->isShortcutVisibleInContextMenu();
        return nullptr;
    });
    EXPECT_EQ(menu->Show(0, 0), -1);
    EXPECT_EQ(seen, (QStringList{
                        "Clear files that were already converted [off]",
                        "Sizes >",
                        "  Original Size",
                        "  640 x 480 (Ctrl+6)",
                        "---",
                        "Output >",
                        "  Play Converted File (Ctrl+Shift+P) [off]",
                        "  Explore Output Folder (Alt+Shift+E)",
                    }));
    EXPECT_TRUE(visible_shortcuts);
}

TEST_F(PopupMenu, EmptyMenuShowsNothingAndStillFreesItself)
{
    int runs = 0;
    RunnerGuard guard([&](QMenu&, const QPoint&) -> QAction* {
        ++runs;
        return nullptr;
    });
    auto* empty = new CountedMenu;
    // Show on a menu with no items returns -1 without calling the runner, and still deletes the
    // menu.
    EXPECT_EQ(empty->Show(0, 0), -1);
    auto* only_failed = new CountedMenu;
    // The refused separator and the failed path leave only A, which Clear then removes, so this
    // menu is empty too.
    only_failed->AddSeparator();
    only_failed->AddItem(QStringLiteral("A|-|B"), {}, 3);
    only_failed->Clear();
    EXPECT_EQ(only_failed->ShowAtCursor(), -1);
    EXPECT_EQ(runs, 0);
}

TEST_F(PopupMenu, ItemsWithoutAHandlerOrForeignActionsChooseNothing)
{
    QAction foreign(QStringLiteral("Elsewhere"));
    struct Case {
        const char* name;
        bool foreign;
    };
    for (const Case& c : {Case{"bare item", false}, Case{"foreign action", true}}) {
        SCOPED_TRACE(c.name);
        auto* menu = new CountedMenu;
        // An item made only through GetItemByPath has no handler or value, so picking it chooses
        // nothing.
        menu->GetItemByPath(QStringLiteral("Bare"));
        RunnerGuard guard([&](QMenu& popup, const QPoint&) -> QAction* {
            // An action that does not belong to the popup matches no item and also gives -1.
            return c.foreign ? &foreign : FindAction(popup, QStringLiteral("Bare"));
        });
        EXPECT_EQ(menu->Show(0, 0), -1);
    }
}

TEST_F(PopupMenu, FailuresInsideShowReturnNothingChosen)
{
    struct Case {
        const char* name;
        bool runner_throws;
    };
    for (const Case& c : {Case{"handler", false}, Case{"popup", true}}) {
        SCOPED_TRACE(c.name);
        auto* menu = new CountedMenu;
        // An exception from the handler or from the runner is caught inside Show, which returns
        // -1, and TearDown confirms the menu was still deleted.
        menu->AddMethodItem(QStringLiteral("Broken"), {}, [](int32_t) { throw std::runtime_error("broken"); }, 4);
        RunnerGuard guard([&](QMenu& popup, const QPoint&) -> QAction* {
            if (c.runner_throws)
                throw std::runtime_error("no popup");
            return FindAction(popup, QStringLiteral("Broken"));
        });
        EXPECT_EQ(menu->Show(0, 0), -1);
    }
}

TEST_F(PopupMenu, PlacedAtThePointUnderTheControlOrAtTheMouse)
{
    QWidget window;
    window.resize(300, 200);
    QPushButton button(QStringLiteral("Remove"), &window);
    button.setGeometry(40, 50, 90, 30);
    window.move(100, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QPoint at;
    RunnerGuard guard([&](QMenu&, const QPoint& pos) -> QAction* {
        at = pos;
        return nullptr;
    });
    const auto fresh = [] {
        auto* menu = new CountedMenu;
        menu->AddItem(QStringLiteral("Item"), {}, 1);
        return menu;
    };
    // Show passes its point to the popup unchanged.
    fresh()->Show(123, 456);
    EXPECT_EQ(at, QPoint(123, 456));
    // The button at (40, 50) is 30 pixels high, so the popup opens 5 pixels right of its left edge
    // and 2 below its bottom, at (45, 82) in window coordinates.
    fresh()->ShowUnder(&button);
    EXPECT_EQ(at, window.mapToGlobal(QPoint(40 + 5, 50 + 30 + 2)));
    fresh()->ShowAtCursor();
    EXPECT_EQ(at, QCursor::pos());
    // Moving the point away first proves the next show set it again.
    at = QPoint(-1, -1);
    fresh()->ShowUnder(nullptr);
    EXPECT_EQ(at, QCursor::pos()) << "without a control, at the mouse";
}

TEST_F(PopupMenu, TheChosenItemMayDeleteTheWindowThatOpenedIt)
{
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* parent = nullptr;
    RunnerGuard guard([&](QMenu& popup, const QPoint&) -> QAction* {
        parent = popup.parentWidget();
        return FindAction(popup, QStringLiteral("Close"));
    });
    auto* menu = new CountedMenu;
    // The procedure deletes the window that opened the popup, so Show must not touch that window
    // once the handler has run.
    menu->AddProcItem(QStringLiteral("Close"), {}, [&](void*) { window.reset(); }, nullptr);
    EXPECT_EQ(menu->Show(0, 0), -1);
    EXPECT_EQ(window, nullptr);
    // The popup is parented to the active window, which is why deleting that window is the case
    // worth checking.
    EXPECT_NE(parent, nullptr) << "the popup belonged to the active window";
}

// A real popup: the test waits until it is open, then acts on it with keys.
class RealPopup : public PopupMenu {
protected:
    // The popup lists three items, the last one disabled, then a separator, a Sizes submenu,
    // another separator and a final item.
    static CountedMenu* Filled()
    {
        auto* menu = new CountedMenu;
        menu->AddItem(QStringLiteral("Play Input File"), QKeySequence(QStringLiteral("Ctrl+P")), 1);
        menu->AddItem(QStringLiteral("Explore Input Folder"), QKeySequence(QStringLiteral("Ctrl+E")), 2);
        menu->AddItem(QStringLiteral("Adjust input file"), {}, 3, false);
        menu->AddSeparator();
        menu->AddItem(QStringLiteral("Sizes|Original Size"), {}, 10);
        menu->AddItem(QStringLiteral("Sizes|1280 x 720"), {}, 11);
        menu->AddSeparator();
        menu->AddItem(QStringLiteral("Explore Output Folder"), QKeySequence(QStringLiteral("Alt+Shift+E")), 4);
        return menu;
    }
};

TEST_F(RealPopup, EscapeClosesItWithoutAChoice)
{
    bool seen = false;
    // The callback runs on the active popup while Show is open inside it.
    WhenShown<QWidget>(QApplication::activePopupWidget, [&](QWidget& popup) {
        seen = true;
        EXPECT_NE(qobject_cast<QMenu*>(&popup), nullptr);
        SaveScreenshot(popup, QStringLiteral("menu_open.png"));
        QTest::keyClick(&popup, Qt::Key_Escape);
    });
    EXPECT_EQ(Filled()->Show(50, 50), -1);
    EXPECT_TRUE(seen);
    // After Show returns, no popup is active and no QMenu is left as a top-level widget.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMenu*>(widget), nullptr) << "the popup is gone with its show";
}

TEST_F(RealPopup, KeysChooseAnItem)
{
    bool seen = false;
    WhenShown<QWidget>(QApplication::activePopupWidget, [&](QWidget& popup) {
        seen = true;
        // From no highlighted entry, the first Down highlights Play Input File and the second
        // Explore Input Folder, so Return chooses value 2.
        QTest::keyClick(&popup, Qt::Key_Down);
        QTest::keyClick(&popup, Qt::Key_Down);
        QTest::keyClick(&popup, Qt::Key_Return);
    });
    EXPECT_EQ(Filled()->Show(50, 50), 2);
    EXPECT_TRUE(seen);
}

} // namespace
