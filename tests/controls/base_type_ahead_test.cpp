// Finding an item of a drop-down list by the first letters of its text.
#include "Gui_Type_Ahead.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QStyleHints>
#include <QTest>

#include <vector>

namespace {

// Headers (disabled) above indented items, as the format list shows them.
const QStringList kTexts = {
    "Standard Video",       //  0 header
    "      MPEG-4   (a)",   //  1
    "      MKV   (b)",      //  2
    "      MOV   (c)",      //  3
    "      WebM   (d)",     //  4
    "Standard Audio",       //  5 header
    "      mp3   (e)",      //  6
    "      WMA   (f)",      //  7
    "Custom",               //  8 header
    "      Custom  MKV   (g)", // 9
};
const std::vector<bool> kEnabled = {false, true, true, true, true, false, true, true, false, true};

TEST(TypeAhead, KeysFindRows)
{
    struct key_at {
        const char* key;
        int64_t ms;
        int32_t expected; // the row found, -1 none
    };
    const struct {
        const char* what;
        int32_t current;
        std::vector<key_at> keys;
    } cases[] = {
        {"a new search starts after the current row", 1, {{"m", 0, 2}}},
        {"letters within a second build one search", 1, {{"m", 0, 2}, {"o", 500, 3}}},
        {"a search that still fits keeps the row", 2, {{"m", 0, 3}, {"O", 900, 3}, {"v", 1800, 3}}},
        {"a pause over a second starts anew", 1, {{"m", 0, 2}, {"o", 1001, -1}}},
        {"a second exactly still counts", 1, {{"m", 0, 2}, {"o", 1000, 3}}},
        {"the same letter again goes on", 1, {{"m", 0, 2}, {"m", 100, 3}, {"m", 200, 6}, {"m", 300, 1}}},
        {"round to the top", 6, {{"m", 0, 1}}},
        {"letter case does not count", 1, {{"M", 0, 2}, {"p", 10, 6}, {"3", 20, 6}}},
        {"headers are never found", 1, {{"s", 0, -1}}},
        {"the custom header is passed over for its item", 1, {{"c", 0, 9}}},
        {"indenting blanks do not count, inner ones do", 1, {{"c", 0, 9}, {"u", 5, 9}, {"stom  m", 10, 9}}},
        {"nothing fits: no row", 1, {{"x", 0, -1}, {"m", 10, -1}}},
        {"no current row: from the top", -1, {{"w", 0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kv_type_ahead_state state;
        int32_t current = c.current;
        for (const key_at& k : c.keys) {
            const int32_t row = TypeAhead_Next(state, kTexts, kEnabled, current, QString::fromUtf8(k.key), k.ms);
            EXPECT_EQ(row, k.expected) << "after \"" << k.key << "\" at " << k.ms << " ms";
            if (row >= 0)
                current = row;
        }
    }
}

TEST(TypeAhead, EmptyListsAndKeys)
{
    kv_type_ahead_state state;
    EXPECT_EQ(TypeAhead_Next(state, {}, {}, -1, "a", 0), -1);
    EXPECT_EQ(TypeAhead_Next(state, kTexts, kEnabled, 1, "", 0), -1);
    // Without enabled flags every row may be found.
    EXPECT_EQ(TypeAhead_Next(state, kTexts, {}, 1, "s", 5000), 5);
}

// A drop-down list takes its interval from the application's keyboard
// input interval: two letters some time apart build one search or two.
TEST(TypeAhead, ComboBoxKeepsTheApplicationsKeyboardInterval)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->keyboardInputInterval();
    const struct {
        int interval_ms;
        int64_t gap_ms; // between "m" and "o"
        int32_t expected; // the row after "o"
    } cases[] = {
        {1000, 600, 3}, // "mo": MOV
        {500, 600, -1}, // "o" alone: nothing fits, MKV stays
        {500, 500, 3},
        {2000, 1500, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval_ms << " ms, keys " << c.gap_ms << " ms apart");
        hints->setKeyboardInputInterval(c.interval_ms);
        QComboBox combo;
        combo.addItems(kTexts);
        combo.setCurrentIndex(1);
        auto* ahead = new kv_combo_type_ahead(&combo);
        int64_t now = 10000;
        ahead->Clock = [&now] { return now; };
        QTest::keyClick(&combo, Qt::Key_M);
        EXPECT_EQ(combo.currentIndex(), 2);
        EXPECT_TRUE(ahead->Searching());
        now += c.gap_ms;
        EXPECT_EQ(ahead->Searching(), c.gap_ms <= c.interval_ms);
        QTest::keyClick(&combo, Qt::Key_O);
        EXPECT_EQ(combo.currentIndex(), c.expected < 0 ? 2 : c.expected);
    }
    hints->setKeyboardInputInterval(saved);
}

} // namespace
