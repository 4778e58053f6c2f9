/*
 * Gives type-ahead in two layers. TypeAhead_Next is a pure step: it takes one key press, updates
 * the search text and time kept in kv_type_ahead_state, and returns the matching row.
 * kv_combo_type_ahead filters the events of a combo box and of its popup view; on each key it
 * gathers the rows' texts and enabled flags, calls that step and moves the current row. It also
 * handles Home and End in the open list. Time comes from Clock when set, else from a timer started
 * with the object.
 */
#include "Gui_Type_Ahead.h"

#include "string_utils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>

namespace {

// Compared as AsciiLowerCase of the UTF-8 text, so only A-Z lose their case.
std::string Folded(const QString& text)
{
    return AsciiLowerCase(text.toStdString());
}

// The text without the blanks that indent it.
QString Unindented(const QString& text)
{
    // Code points up to 32 (space and control characters) count as blanks; an all-blank text
    // becomes empty and matches no search.
    int i = 0;
    while (i < text.size() && text.at(i).unicode() <= 32)
        ++i;
    return text.mid(i);
}

} // namespace

int32_t TypeAhead_Next(kv_type_ahead_state& state, const QStringList& texts, const std::vector<bool>& enabled,
                       int32_t current, const QString& key, int64_t now_ms, int64_t interval_ms)
{
    // An empty key leaves the state untouched.
    if (key.isEmpty())
        return -1;
    // The search restarts on the first key, after a pause longer than the interval, or when the
    // clock runs back. For example, last 1000 and now 2100 with interval 1000 gives 1100 > 1000,
    // so it restarts.
    if (state.last_ms < 0 || now_ms - state.last_ms > interval_ms || now_ms < state.last_ms)
        state.typed.clear();
    state.last_ms = now_ms;
    state.typed += key;

    const std::string typed = Folded(state.typed);
    // Repeated means two or more characters, all the same, such as "bb": the search then stays at
    // "b" and steps on to the next row starting with b, instead of looking for "bb".
    bool repeated = typed.size() > 1;
    for (char c : typed)
        repeated = repeated && c == typed.front();
    // A new search, or one letter again, goes on from the next row.
    const bool skip = state.typed.size() == key.size() || repeated;
    const std::string search = repeated ? typed.substr(0, 1) : typed;

    const int32_t count = static_cast<int32_t>(texts.size());
    if (count == 0)
        return -1;
    // An out-of-range current, such as -1, starts at row 0 without skipping. With 5 rows, current
    // 4 and skip, the start is 5, so rows 0, 1, 2, 3, 4 are tried, the current row last.
    int32_t start = current < 0 || current >= count ? 0 : current + (skip ? 1 : 0);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t row = (start + n) % count;
        // Rows past the end of `enabled` count as enabled.
        if (row < static_cast<int32_t>(enabled.size()) && !enabled[static_cast<size_t>(row)])
            continue;
        if (Folded(Unindented(texts.at(row))).starts_with(search))
            return row;
    }
    return -1;
}

int64_t TypeAhead_Interval()
{
    // Read on every call, so a changed application setting applies from the next key.
    return QGuiApplication::styleHints()->keyboardInputInterval();
}

kv_combo_type_ahead::kv_combo_type_ahead(QComboBox* combo)
    : QObject(combo), combo_(combo)
{
    clock_.start();
    // Both are filtered because key presses go to the view while the list is open.
    combo->installEventFilter(this);
    combo->view()->installEventFilter(this);
}

int64_t kv_combo_type_ahead::Now() const
{
    return Clock ? Clock() : clock_.elapsed();
}

bool kv_combo_type_ahead::Searching() const
{
    // Time-bound: after a pause longer than the interval the typed text no longer counts, even
    // though it stays until the next key.
    return !state_.typed.isEmpty() && Now() - state_.last_ms <= TypeAhead_Interval();
}

bool kv_combo_type_ahead::eventFilter(QObject* watched, QEvent* event)
{
    // Editable combo boxes type into their own line edit, so only non-editable ones are handled.
    if (event->type() != QEvent::KeyPress || combo_->isEditable())
        return QObject::eventFilter(watched, event);
    QAbstractItemView* view = combo_->view();
    if (watched != combo_ && watched != view)
        return QObject::eventFilter(watched, event);
    const QAbstractItemModel* model = combo_->model();
    const auto index_of = [&](int row) { return model->index(row, combo_->modelColumn(), combo_->rootModelIndex()); };
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Printable keys only; a blank belongs to a search under way, else it
    // opens the list as ever.
    const bool searching = Searching();
    const bool typing = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                        !text.isEmpty() && text.at(0).isPrint() && (!text.at(0).isSpace() || searching);
    // Any other key, a move above all, ends the search; Shift on its own
    // is part of typing a capital.
    const bool modifier_alone = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
                                key->key() == Qt::Key_Alt || key->key() == Qt::Key_AltGr ||
                                key->key() == Qt::Key_Meta || key->key() == Qt::Key_CapsLock;
    if (!typing && !modifier_alone)
        state_ = kv_type_ahead_state{};
    // Only Home or End with no modifier but the keypad one; the key is consumed even when every
    // row is disabled.
    if (watched == view && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
        !(key->modifiers() & ~Qt::KeypadModifier)) {
        // The open list's own Home stops at a disabled first row.
        const bool home = key->key() == Qt::Key_Home;
        // Home scans down from row 0 and End up from the last row, stopping at the first enabled
        // row.
        for (int n = 0, count = combo_->count(); n < count; ++n) {
            const QModelIndex index = index_of(home ? n : count - 1 - n);
            if (model->flags(index) & Qt::ItemIsEnabled) {
                view->setCurrentIndex(index);
                break;
            }
        }
        return true;
    }
    if (!typing)
        return QObject::eventFilter(watched, event);

    QStringList texts;
    std::vector<bool> enabled;
    // Rebuilt on every key, so rows added or disabled since the last key are taken into account.
    for (int row = 0; row < combo_->count(); ++row) {
        texts << combo_->itemText(row);
        enabled.push_back(model->flags(index_of(row)) & Qt::ItemIsEnabled);
    }
    const bool open = watched == view;
    // The open list searches on from its marked row, the closed box from its chosen row.
    const int32_t current = open ? view->currentIndex().row() : combo_->currentIndex();
    const int32_t row = TypeAhead_Next(state_, texts, enabled, current, text, Now(), TypeAhead_Interval());
    // Nothing moves when no row matches or when the match is already current, yet the key is still
    // consumed.
    if (row >= 0 && row != current) {
        if (open) {
            // The open list only moves its mark; Return or a click chooses.
            view->setCurrentIndex(index_of(row));
        } else {
            combo_->setCurrentIndex(row);
            // setCurrentIndex does not emit the activated signals, so they are sent here as a
            // click would send them.
            emit combo_->activated(row);
            emit combo_->textActivated(combo_->itemText(row));
        }
    }
    return true;
}
