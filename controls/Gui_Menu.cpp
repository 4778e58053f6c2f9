/*
 * Builds a tree of kv_menu_item from "|"-separated paths and turns it into a QMenu only when a
 * show operation runs; the QAction the user picks is then mapped back to its item. GetItemByPath
 * walks or extends the tree from the root (leading "|") or from the current level, and each add
 * operation stores on the found item what choosing it does. Show builds the popup and runs it
 * through the test runner or QMenu::exec. It then deletes the popup, runs the picked item through
 * ItemClick and deletes the menu object itself, returning the value left in chosen_.
 */
#include "Gui_Menu.h"

#include "Gui_Controls_Helpers.h"
#include "string_utils.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace {

// A function-local static shared by every menu; while it is empty, Show uses QMenu::exec.
kv_menu::runner_func& Runner()
{
    static kv_menu::runner_func runner;
    return runner;
}

using action_map = std::unordered_map<const QAction*, const kv_menu_item*>;

// Fills `menu` with the items below `level`, remembering which item each
// action stands for.
void BuildLevel(QMenu& menu, const kv_menu_item& level, action_map& actions)
{
    for (const auto& child : level.children) {
        const kv_menu_item& item = *child;
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        // An item with children becomes a submenu even if an add operation configured it; its
        // action is not put in the map, so choosing it runs nothing.
        if (!item.children.empty()) {
            QMenu* sub = menu.addMenu(item.caption);
            sub->menuAction()->setEnabled(item.enabled);
            BuildLevel(*sub, item, actions);
            continue;
        }
        QAction* action = menu.addAction(item.caption);
        action->setEnabled(item.enabled);
        if (!item.shortcut.isEmpty()) {
            action->setShortcut(item.shortcut);
            // The key is shown beside the caption; pressing it is the
            // window's business, not the popup's.
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        // Only leaf actions are mapped; separators and submenus never resolve to an item.
        actions.emplace(action, &item);
    }
}

} // namespace

// Clear also points current_ at the root, so a path without a leading "|" starts at the top level.
kv_menu::kv_menu() : root_(std::make_unique<kv_menu_item>())
{
    Clear();
}

kv_menu::~kv_menu()
{
    // Drops the items only; the root is freed with root_.
    Clear();
}

void kv_menu::Clear()
{
    root_->children.clear();
    current_ = root_.get();
    next_id_ = 1;
    chosen_ = -1;
}

void kv_menu::SetRunner(runner_func runner)
{
    Runner() = std::move(runner);
}

kv_menu_item* kv_menu::FindChild(const kv_menu_item* parent, const QString& caption)
{
    if (!parent)
        return nullptr;
    // Captions are compared as std::string through SameTextAscii. The first match in insertion
    // order wins, so a later item with a matching caption is never found.
    const std::string wanted = caption.toStdString();
    for (const auto& child : parent->children)
        if (SameTextAscii(child->caption.toStdString(), wanted))
            return child.get();
    return nullptr;
}

kv_menu_item* kv_menu::AddSubItem(const QString& caption, kv_menu_item* parent)
{
    if (!parent)
        return nullptr;
    // Ids count up across the whole tree, including items made on the way and separators. An
    // allocation failure is reported and gives nullptr, which callers treat as no item.
    try {
        auto item = std::make_unique<kv_menu_item>();
        item->caption = caption;
        item->parent = parent;
        item->rec.id = next_id_++;
        item->rec.item = item.get();
        parent->children.push_back(std::move(item));
        return parent->children.back().get();
    } catch (...) {
        ReportException(false, "kv_menu.AddSubItem", "gui_menu", "168");
        return nullptr;
    }
}

kv_menu_item* kv_menu::GetItemByPath(const QString& path)
{
    try {
        // Example: with no items, "Size|Large" creates "Size" under the current level and "Large"
        // under it, and returns "Large"; a second call finds both and returns the same item. "" or
        // "|" has no parts and returns nullptr.
        kv_menu_item* level = path.startsWith(separator) ? root_.get() : current_;
        // Empty parts (a leading, doubled or trailing "|") name no item.
        const QStringList parts = path.split(separator, Qt::SkipEmptyParts);
        kv_menu_item* item = nullptr;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString& part = parts[i];
            if (part == QLatin1String("-")) {
                // Separators are never looked up, only added at the end, and
                // never first on a level or twice in a row.
                if (i != parts.size() - 1)
                    return nullptr;
                if (level->children.empty() || level->children.back()->IsSeparator())
                    return nullptr;
                return AddSubItem(part, level);
            }
            item = FindChild(level, part);
            // A missing part is created as a plain item with clickable false, so intermediate
            // submenus do nothing when chosen.
            if (!item)
                item = AddSubItem(part, level);
            if (!item)
                return nullptr;
            level = item;
        }
        return item;
    } catch (...) {
        ReportException(false, "kv_menu.GetItemByPath", "gui_menu", "250");
        return nullptr;
    }
}

void kv_menu::Configure(kv_menu_item* item, kv_menu_action kind, const QKeySequence& shortcut, bool enabled)
{
    // clickable is set only here, which is what separates items named by an add operation from
    // those made on the way. Adding the same path again overwrites the kind, shortcut and enabled
    // state.
    item->rec.kind = kind;
    item->enabled = enabled;
    item->clickable = true;
    item->shortcut = shortcut;
}

void kv_menu::AddItem(const QString& path, const QKeySequence& shortcut, int32_t value, bool enabled)
{
    kv_menu_item* item = GetItemByPath(path);
    if (!item)
        return;
    item->rec.value = value;
    Configure(item, kv_menu_action::value, shortcut, enabled);
}

void kv_menu::AddProcItem(const QString& path, const QKeySequence& shortcut, kv_menu_pointer_proc procedure,
                          void* pointer, bool enabled)
{
    kv_menu_item* item = GetItemByPath(path);
    if (!item)
        return;
    item->rec.pointer_procedure = std::move(procedure);
    // The pointer is stored as given and passed back on a click; the menu does not own it.
    item->rec.pointer = pointer;
    Configure(item, kv_menu_action::pointer_proc, shortcut, enabled);
}

void kv_menu::AddMethodItem(const QString& path, const QKeySequence& shortcut, kv_menu_method method, int32_t value,
                            bool enabled)
{
    kv_menu_item* item = GetItemByPath(path);
    if (!item)
        return;
    item->rec.method = std::move(method);
    item->rec.value = value;
    Configure(item, kv_menu_action::method, shortcut, enabled);
}

void kv_menu::AddActionItem(const QString& path, QAction* action)
{
    if (!action)
        return;
    // Example: path "Edit" and action text "Copy" give "Edit|Copy"; a path already ending in "|"
    // gets no second one, and an empty path puts the item on the current level.
    QString full = path;
    if (!full.isEmpty() && !full.endsWith(separator))
        full += separator;
    full += action->text();
    // Held through a QPointer, so an action destroyed before the click is not triggered.
    const QPointer<QAction> target(action);
    AddMethodItem(
        full, action->shortcut(),
        [target](int32_t) {
            if (target)
                target->trigger();
        },
        action->data().toInt(), action->isEnabled());
}

void kv_menu::AddSeparator()
{
    // Without a leading "|" the separator goes on the current level, which Clear sets to the root.
    GetItemByPath(QStringLiteral("-"));
}

void kv_menu::ItemClick(const kv_menu_item* item)
{
    // Reset first, so procedure, pointer and method items leave -1 and only value items set a
    // result.
    chosen_ = -1;
    if (!item)
        return;
    const kv_menu_action_rec& rec = item->rec;
    switch (rec.kind) {
    case kv_menu_action::value:
        chosen_ = rec.value;
        break;
    case kv_menu_action::procedure:
        if (rec.procedure)
            rec.procedure();
        break;
    case kv_menu_action::pointer_proc:
        if (rec.pointer_procedure)
            rec.pointer_procedure(rec.pointer);
        break;
    case kv_menu_action::method:
        if (rec.method)
            rec.method(rec.value);
        break;
    }
}

int32_t kv_menu::Show(int x, int y)
{
    chosen_ = -1;
    // An empty menu shows no popup and returns -1, but still frees itself below.
    if (!root_->children.empty()) {
        try {
            const kv_menu_item* picked = nullptr;
            {
                // The popup is gone before the chosen item runs, so that the
                // item may close or delete the window it belongs to.
                QPointer<QMenu> menu = new QMenu(QApplication::activeWindow());
                action_map actions;
                BuildLevel(*menu, *root_, actions);
                // Deletes the popup at the end of this block, also when the runner or exec throws;
                // through the QPointer the delete does nothing if the parent window already
                // destroyed the popup.
                struct Dispose {
                    QPointer<QMenu>& menu;
                    ~Dispose() { delete menu.data(); }
                } dispose{menu};
                const QPoint pos(x, y);
                QAction* action = Runner() ? Runner()(*menu, pos) : menu->exec(pos);
                const auto found = actions.find(action);
                // A null action or one that is not in the map, such as a submenu's, picks nothing.
                if (action && found != actions.end())
                    picked = found->second;
            }
            // Intermediate items made on the way are never run.
            if (picked && picked->clickable)
                ItemClick(picked);
        } catch (...) {
            chosen_ = -1;
            ReportException(false, "kv_menu.Show", "gui_menu", "669");
        }
    }
    // chosen_ is read before delete this; no member may be touched after it.
    const int32_t result = chosen_;
    delete this;
    return result;
}

int32_t kv_menu::ShowAtCursor()
{
    QPoint pos;
    Cursor_Pos(pos);
    return Show(pos.x(), pos.y());
}

int32_t kv_menu::ShowUnder(const QWidget* control)
{
    if (!control)
        return ShowAtCursor();
    // Five pixels in from the control's left edge and two below its bottom, turned into screen
    // coordinates.
    const QPoint pos = control->mapToGlobal(QPoint(5, control->height() + 2));
    return Show(pos.x(), pos.y());
}
