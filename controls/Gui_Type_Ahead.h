// Choosing an item of a drop-down list by typing the first letters of its
// text, as a list box does: letters typed within the keyboard interval (a
// second in the program) build one search, a pause starts a new one, and
// the same letter again goes on to the next item with it. Blanks that
// indent a text are skipped, and letter case (A-Z) does not count.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;

struct kv_type_ahead_state {
    QString typed;        // the search so far
    int64_t last_ms = -1; // when its last key came; -1: none yet
};

// Letters typed this long after the last key start a new search: the
// program's choice, which it sets as the application's keyboard input
// interval. The combo boxes read that interval, so a test may shorten it.
constexpr int64_t kv_type_ahead_interval_ms = 1000;

// The interval in force: QStyleHints::keyboardInputInterval().
int64_t TypeAhead_Interval();

// The row that `key` (the text of one key press, at `now_ms`) leads to from
// `current`: the first enabled row whose text starts with the search, looked
// for from the current row on (from the row after it when the search is a
// new one or one letter repeated), round to the top. -1 when no row fits.
int32_t TypeAhead_Next(kv_type_ahead_state& state, const QStringList& texts, const std::vector<bool>& enabled,
                       int32_t current, const QString& key, int64_t now_ms,
                       int64_t interval_ms = kv_type_ahead_interval_ms);

// Gives a drop-down list (not editable) this type-ahead, closed and open,
// and Home and End in its open list that pass over disabled rows. A row
// chosen while the list is closed is activated as a click would.
// The object belongs to the combo box.
class kv_combo_type_ahead : public QObject {
    Q_OBJECT
public:
    explicit kv_combo_type_ahead(QComboBox* combo);

    // A search is under way: the next letter adds to it.
    bool Searching() const;

    // Milliseconds on a steady clock, when the keys come; empty: since the
    // object was made. A test may set its own.
    std::function<int64_t()> Clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t Now() const;

    QComboBox* combo_;
    kv_type_ahead_state state_;
    QElapsedTimer clock_;
};
