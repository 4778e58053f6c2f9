// A popup menu built at run time from item paths. An item path names an item
// by the captions from the top level down, joined by "|" ("Size|Large"); the
// parts that do not exist yet are created on the way, and "-" as the last
// part adds a separator. Each item says what choosing it does: make the show
// operation return a value, call a procedure with a pointer, or call a
// method (an action's trigger).
//
// The menu frees itself at the end of every show operation: create it with
// new, add items, call one show operation, and never touch it again.
#pragma once

#include <QKeySequence>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

enum class kv_menu_action : int32_t {
    value = 0,        // the show operation returns the value
    procedure = 1,    // a procedure without arguments
    pointer_proc = 2, // a procedure called with a pointer
    method = 3,       // a method called with the value
};

using kv_menu_proc = std::function<void()>;
using kv_menu_pointer_proc = std::function<void(void*)>;
using kv_menu_method = std::function<void(int32_t value)>;

struct kv_menu_item;

// What choosing an item does. Every item has one.
struct kv_menu_action_rec {
    int32_t id = 0; // 1, 2, 3 ... in the order the items were made
    kv_menu_action kind = kv_menu_action::value;
    int32_t value = -1;
    kv_menu_proc procedure;
    kv_menu_pointer_proc pointer_procedure;
    void* pointer = nullptr;
    kv_menu_method method;
    kv_menu_item* item = nullptr;
};

struct kv_menu_item {
    QString caption; // "-" is a separator
    QKeySequence shortcut;
    bool enabled = true;
    // Only items given by an add operation react to a click; the submenus
    // made on the way to them do not.
    bool clickable = false;
    kv_menu_action_rec rec;
    kv_menu_item* parent = nullptr;
    std::vector<std::unique_ptr<kv_menu_item>> children;

    bool IsSeparator() const { return caption == QLatin1String("-"); }
};

class kv_menu {
public:
    // Runs a built popup at a screen point and returns the chosen action,
    // or nullptr when it was closed without a choice.
    using runner_func = std::function<QAction*(QMenu& menu, const QPoint& pos)>;

    static constexpr QChar separator = QLatin1Char('|');

    kv_menu();
    kv_menu(const kv_menu&) = delete;
    kv_menu& operator=(const kv_menu&) = delete;

    // Removes every item; ids start again at 1.
    void Clear();

    void AddItem(const QString& path, const QKeySequence& shortcut, int32_t value, bool enabled = true);
    void AddProcItem(const QString& path, const QKeySequence& shortcut, kv_menu_pointer_proc procedure, void* pointer,
                     bool enabled = true);
    void AddMethodItem(const QString& path, const QKeySequence& shortcut, kv_menu_method method, int32_t value,
                       bool enabled = true);
    // An item under `path` with the action's text, shortcut and enabled
    // state at this moment; choosing it triggers the action. The value is
    // the action's data as an integer.
    void AddActionItem(const QString& path, QAction* action);
    // A separator at the end of the top level, unless the level is empty or
    // already ends in one.
    void AddSeparator();

    // Each pops the menu up, runs the chosen item and returns its value (-1
    // for a procedure or method item, or when nothing was chosen), and then
    // frees the menu.
    int32_t Show(int x, int y);
    int32_t ShowAtCursor();
    // Just under the control's lower left corner.
    int32_t ShowUnder(const QWidget* control);

    // The item of `path`, creating the missing parts; nullptr for a path
    // without parts or with "-" before its last part.
    kv_menu_item* GetItemByPath(const QString& path);
    // A new item at the end of `parent`'s items.
    kv_menu_item* AddSubItem(const QString& caption, kv_menu_item* parent);
    // The first child whose caption matches, ignoring the case of A-Z.
    static kv_menu_item* FindChild(const kv_menu_item* parent, const QString& caption);
    // What choosing `item` does.
    void ItemClick(const kv_menu_item* item);

    const kv_menu_item& Root() const { return *root_; }
    int32_t Chosen() const { return chosen_; }

    // Test seam: how a built popup is run. nullptr restores QMenu::exec.
    static void SetRunner(runner_func runner);

protected:
    // Only Show frees a menu.
    virtual ~kv_menu();

private:
    void Configure(kv_menu_item* item, kv_menu_action kind, const QKeySequence& shortcut, bool enabled);

    std::unique_ptr<kv_menu_item> root_;
    kv_menu_item* current_ = nullptr;
    int32_t next_id_ = 1;
    int32_t chosen_ = -1;
};
