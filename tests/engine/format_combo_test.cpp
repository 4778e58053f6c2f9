/*
 * Fills a QComboBox from a profile_list and checks the result: headers that cannot be picked,
 * indented profile rows, custom profiles grouped ahead of the factory ones, and lookups between
 * rows and profiles. A second fill replaces the rows rather than adding to them.
 */
#include "Profile_Utils_Combo.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>

namespace {

using engine_fixture::Custom;

TEST(FormatCombo, FactoryProfilesUnderHeaders)
{
    profile_list list;
    QComboBox combo;
    combo.setEditable(true);
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    FillFormatCombo(&combo, list);
    EXPECT_EQ(changed.count(), 0) << "filling sends no change signals";
    EXPECT_FALSE(combo.isEditable());
    // There are 42 factory profiles (list items 0..41) and five headers, making 47 rows.
    ASSERT_EQ(combo.count(), 47);
    EXPECT_EQ(combo.maxVisibleItems(), 20);
    const struct {
        int row;
        const char* text;
    } headers[] = {{0, "Standard Video"}, {16, "Standard Audio"}, {26, "Mobile"}, {35, "Web"}, {44, "DVD"}};
    for (const auto& h : headers) {
        EXPECT_EQ(combo.itemText(h.row).toStdString(), h.text);
        EXPECT_FALSE(IsSelectableIndex(&combo, h.row));
        EXPECT_EQ(ProfileAt(&combo, h.row), nullptr);
    }
    EXPECT_EQ(combo.itemText(1).toStdString(), "      MPEG-4   (H.264 AVC video, AAC audio)");
    EXPECT_EQ(ProfileAt(&combo, 1), list.GetItem(0));
    EXPECT_EQ(ProfileAt(&combo, 46), list.GetItem(41));
    EXPECT_FALSE(IsSelectableIndex(&combo, -1));
    EXPECT_FALSE(IsSelectableIndex(&combo, 47));
    // Profile 15 sits at row 17 because the headers at rows 0 and 16 come before it.
    EXPECT_EQ(ComboIndexOfProfile(&combo, list.GetItem(15)), 17);
    EXPECT_EQ(ComboIndexOfProfile(&combo, nullptr), -1);
    // Text that matches nothing falls back to the first row with that id (id 41 is at row 46), and
    // an id with no row gives -1.
    EXPECT_EQ(FindProfileIndex(&combo, 41, "no such text", list), 46);
    EXPECT_EQ(FindProfileIndex(&combo, 99, "", list), -1);
}

TEST(FormatCombo, CustomProfilesComeFirst)
{
    profile_list list;
    auto c = Custom(15, "Voice");
    profile_item* raw = c.get();
    list.AddCustom(c);
    QComboBox combo;
    FillFormatCombo(&combo, list);
    // One custom profile adds a Custom header and its own row, making 49.
    ASSERT_EQ(combo.count(), 49);
    EXPECT_EQ(combo.itemText(0).toStdString(), "Custom");
    EXPECT_EQ(combo.itemText(1).toStdString(), "      Custom  MP3   (Voice)");
    EXPECT_EQ(combo.itemText(2).toStdString(), "Standard Video");
    EXPECT_EQ(ProfileAt(&combo, 1), raw);
    // The text match ignores case, so "VOICE" finds the custom row ahead of the factory MP3 row
    // that shares id 15.
    EXPECT_EQ(FindProfileIndex(&combo, 15, "VOICE", list), 1);
    EXPECT_EQ(FindProfileIndex(&combo, 15, "gone", list), 1) << "falls back to the first of that id";
    // A refill after the list changed drops the old rows.
    list.Delete(0);
    FillFormatCombo(&combo, list);
    EXPECT_EQ(combo.count(), 47);
    QComboBox empty;
    EXPECT_EQ(FindProfileIndex(&empty, 0, "", list), -1);
}

} // namespace
