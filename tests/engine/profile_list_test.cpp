/*
 * Checks the profile list against its factory rows and the edits made to it: the 42 factory
 * profiles and their categories, the option tables the window lists, captions, custom profiles
 * that go in front of the factory ones, inserting, deleting and looking up, the clamping of video
 * settings, and the short texts for audio and video formats. Each test builds its own list, so
 * none depends on another. AddCustom empties the pointer it is given when it takes the item, and
 * leaves the item with the caller when it refuses it as a duplicate.
 */
#include "Output_Profile_List.h"
#include "Profile_Utils.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using engine_fixture::Custom;

TEST(ProfileList, FactoryProfiles)
{
    profile_list list;
    // A fresh list holds only the factory profiles, one per preset id from 0 to 41, each at the
    // index of its own id.
    ASSERT_EQ(list.Count(), 42);
    for (int32_t i = 0; i < 42; ++i) {
        const profile_rec& r = list.GetItem(i)->rec;
        EXPECT_EQ(r.preset.id, i);
        EXPECT_TRUE(r.read_only);
        EXPECT_TRUE(r.has_audio);
        // Rows 15 to 23 are the audio-only ones, with no video and audio_only set to 1; every
        // other row has both video and audio.
        const bool audio_row = i >= 15 && i <= 23;
        EXPECT_EQ(r.has_video, !audio_row) << i;
        EXPECT_EQ(r.audio_only, audio_row ? 1 : 0) << i;
    }
    // The first row of each category is found from row 0: category 1 starts at 0, 2 at 15, 3 at
    // 24, 4 at 32, 5 at 40. An unknown category gives -1, and so does a search for category 1 from
    // row 15, past all its rows.
    EXPECT_EQ(list.IndexOfCategory(1, 0), 0);
    EXPECT_EQ(list.IndexOfCategory(2, 0), 15);
    EXPECT_EQ(list.IndexOfCategory(3, 0), 24);
    EXPECT_EQ(list.IndexOfCategory(4, 0), 32);
    EXPECT_EQ(list.IndexOfCategory(5, 0), 40);
    EXPECT_EQ(list.IndexOfCategory(100, 0), -1);
    EXPECT_EQ(list.IndexOfCategory(1, 15), -1);
    // With no custom profiles the factory rows begin at 0; FindFactory gives the row of a factory
    // id and -1 for an id past the last.
    EXPECT_EQ(list.FirstNonCustomIndex(), 0);
    EXPECT_EQ(list.FindFactory(41), 41);
    EXPECT_EQ(list.FindFactory(42), -1);
}

TEST(ProfileList, CategoriesAndTables)
{
    profile_list list;
    // Six categories, each row holding its name and then its id; the custom category's id is 100,
    // apart from the factory ids 1 to 5.
    ASSERT_EQ(list.categories.row_count, 6);
    const char* names[] = {"Standard Video", "Standard Audio", "Mobile", "Web", "DVD", "Custom"};
    const int ids[] = {1, 2, 3, 4, 5, 100};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(list.categories.rows[r][0].Text(), names[r]);
        EXPECT_EQ(list.categories.rows[r][1].Int(), ids[r]);
    }
    // Twelve size rows of name, width and height; row 0, Original Size, carries -1 in its width
    // column, and the PAL row holds 576 in column 2.
    var_list sizes = Resolution_Presets();
    ASSERT_EQ(sizes.row_count, 12);
    EXPECT_EQ(sizes.rows[0][0].Text(), "Original Size");
    EXPECT_EQ(sizes.rows[0][1].Int(), -1);
    EXPECT_EQ(sizes.rows[4][0].Text(), "Widescreen 1080p Full HD");
    EXPECT_EQ(sizes.rows[6][0].Text(), "DVD PAL/SECAM (European)");
    EXPECT_EQ(sizes.rows[6][2].Int(), 576);
    EXPECT_EQ(sizes.rows[11][0].Text(), "VGA 1024 x 768");
    // The mode tables pair each text with a number that need not equal its row: Best Fit without
    // enlarging is 2, Exact Size is 1, and Skip in the naming table is 2.
    var_list modes = Resize_Modes();
    ASSERT_EQ(modes.row_count, 3);
    EXPECT_EQ(modes.rows[0][0].Text(), "Best Fit  (don't enlarge low-resolution videos)");
    EXPECT_EQ(modes.rows[0][1].Int(), 2);
    EXPECT_EQ(modes.rows[1][0].Text(), "Best Fit  (shrink or enlarge as needed)");
    EXPECT_EQ(modes.rows[2][0].Text(), "Exact Size  (ignore original proportions)");
    EXPECT_EQ(modes.rows[2][1].Int(), 1);
    var_list naming = Naming_Modes();
    ASSERT_EQ(naming.row_count, 3);
    EXPECT_EQ(naming.rows[0][0].Text(), "Rename  (to avoid overwriting)");
    EXPECT_EQ(naming.rows[1][0].Text(), "Overwrite  (old file is deleted)");
    EXPECT_EQ(naming.rows[2][0].Text(), "Skip  (existing file is not converted again)");
    EXPECT_EQ(naming.rows[2][1].Int(), 2);
}

TEST(ProfileList, Captions)
{
    profile_list list;
    // A factory caption is the short name, three spaces and the description in brackets; a custom
    // one puts "Custom" and two spaces before the row's short name.
    EXPECT_EQ(Profile_Caption(list.GetItem(0)->rec), "MPEG-4   (H.264 AVC video, AAC audio)");
    auto item = Custom(15, "Voice");
    EXPECT_EQ(Profile_Caption(item->rec), "Custom  MP3   (Voice)");
}

TEST(ProfileList, CustomProfilesGoFirstInOrder)
{
    profile_list list;
    auto a = Custom(0, "First");
    auto b = Custom(15, "Second");
    profile_item* a_raw = a.get();
    // AddCustom returns the index it placed the item at; custom items fill the front in the order
    // added, which moves factory row 0 to index 2.
    EXPECT_EQ(list.AddCustom(a), 0);
    EXPECT_EQ(a, nullptr) << "the list took the item";
    EXPECT_EQ(list.AddCustom(b), 1);
    EXPECT_EQ(list.Count(), 44);
    EXPECT_EQ(list.GetItem(0), a_raw) << "items keep their address";
    EXPECT_EQ(list.GetItem(1)->rec.preset.desc, "Second");
    EXPECT_EQ(list.FirstNonCustomIndex(), 2);
    // Category 100 now starts at 0, and custom items are not read-only.
    EXPECT_EQ(list.IndexOfCategory(100, 0), 0);
    EXPECT_EQ(list.GetItem(2)->rec.preset.id, 0);
    EXPECT_FALSE(list.GetItem(0)->rec.read_only);

    // The same key, ASCII letter case aside, is refused and stays the caller's.
    auto dup = Custom(0, "FIRST");
    // A refused duplicate returns the index of the profile it matches, 0 here, and the count stays
    // 44.
    EXPECT_EQ(list.AddCustom(dup), 0);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(list.Count(), 44);
    // An accented letter's case is a different key.
    auto e1 = Custom(1, "\xC3\xA9t\xC3\xA9");
    auto e2 = Custom(1, "\xC3\x89T\xC3\x89");
    // É and é differ outside ASCII, so both go in, at 2 and 3.
    EXPECT_EQ(list.AddCustom(e1), 2);
    EXPECT_EQ(list.AddCustom(e2), 3);

    // An item whose category is not the custom one is refused with -1, and so is an empty pointer.
    auto not_custom = Custom(2, "Plain");
    not_custom->rec.preset.category = 1;
    EXPECT_EQ(list.AddCustom(not_custom), -1);
    std::unique_ptr<profile_item> none;
    EXPECT_EQ(list.AddCustom(none), -1);
}

TEST(ProfileList, InsertAndDelete)
{
    profile_list list;
    auto x = Custom(3, "X");
    // Insert takes an index from 0 to Count() and returns -1 outside it; at Count() the item goes
    // last, here at 42.
    EXPECT_EQ(list.Insert(list.Count() + 1, x), -1);
    EXPECT_EQ(list.Insert(-1, x), -1);
    EXPECT_EQ(list.Insert(list.Count(), x), 42);
    EXPECT_EQ(list.Count(), 43);
    // An item holding factory preset 7 is not put in again: Insert returns the row where that
    // factory profile already stands and the count stays 43.
    auto factory_dup = std::make_unique<profile_item>();
    Ffmpeg_GetPreset(factory_dup->rec.preset, 7);
    EXPECT_EQ(list.Insert(0, factory_dup), 7);
    EXPECT_EQ(list.Count(), 43);

    list.Delete(0); // factory profiles stay
    EXPECT_EQ(list.Count(), 43);
    // The custom item at the end can be deleted; Clear removes every row, factory ones included.
    list.Delete(42);
    EXPECT_EQ(list.Count(), 42);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FirstNonCustomIndex(), 0);
}

TEST(ProfileList, Lookups)
{
    profile_list list;
    auto c = Custom(0, "Mine");
    list.AddCustom(c);
    // With the last argument true the description must match, ASCII case aside, so "mine" finds
    // the custom item at 0 and a factory description finds its row.
    EXPECT_EQ(list.IndexOfProfile(0, "mine", true), 0);
    EXPECT_EQ(list.IndexOfProfile(0, "H.264 AVC video, AAC audio", true), 1);
    EXPECT_EQ(list.IndexOfProfile(0, "gone", true), -1);
    // With false, an unknown description falls back to the first row of the id: preset 0's custom
    // copy at 0, and for preset 5, with no custom copy, its factory row, now at 6. A negative id
    // finds nothing either way.
    EXPECT_EQ(list.IndexOfProfile(0, "gone", false), 0) << "the custom one stands first";
    EXPECT_EQ(list.IndexOfProfile(5, "gone", false), 6);
    EXPECT_EQ(list.IndexOfProfile(-1, "Mine", false), -1);
    // FindProfile runs the same search and returns the item, or null when none matches.
    EXPECT_EQ(list.FindProfile(77, "x", false), nullptr);
    EXPECT_EQ(list.FindProfile(0, "MINE", true), list.GetItem(0));
}

TEST(ProfileList, ClampVideo)
{
    profile_list list;
    profile_rec r = list.GetItem(10)->rec; // MPEG-2
    r.preset.width = 5000;
    r.preset.height = 853;
    r.preset.frame_rate = 12;
    r.preset.video_bitrate = 5;
    // MPEG-2's limits: width 5000 is cut to 4092, height 853 becomes 856, frame rate 12 is raised
    // to 24000/1001 and bit rate 5 to 64.
    Profile_ClampVideo(r);
    EXPECT_EQ(r.preset.width, 4092);
    EXPECT_EQ(r.preset.height, 856);
    EXPECT_DOUBLE_EQ(r.preset.frame_rate, 24000.0 / 1001.0);
    EXPECT_EQ(r.preset.video_bitrate, 64);
}

TEST(FormatTexts, Table)
{
    const struct {
        int n;
        const char* text;
    } channels[] = {{0, "-"},          {1, "mono"},         {2, "stereo"},       {3, "2.1 stereo"}, {4, "4-channels"},
                    {5, "5-channels"}, {6, "5.1 surround"}, {7, "6.1 surround"}, {8, "7.1 surround"},
                    {9, "9-channels"}, {-1, "-1-channels"}};
    // Usual layouts have names, any other count reads as "N-channels", negative ones too, and 0
    // gives a dash.
    for (const auto& c : channels)
        EXPECT_EQ(ChannelsText(c.n), c.text);
    // A bit depth of 0 leaves the depth out of the text.
    EXPECT_EQ(AudioFormatText(48000, 6, 16), "48000 Hz, 5.1 surround, 16-bit");
    EXPECT_EQ(AudioFormatText(44100, 2, 0), "44100 Hz, stereo");
    EXPECT_EQ(VideoSizeText(1280, 720, 0), "1280 x 720");
    EXPECT_EQ(VideoSizeText(1280, 720, 24), "1280 x 720, 24-bit");
    // A value within a very small distance of -1 counts as unset, so -1.0000005 is unset but -1.01
    // is set; for integers 0 is set and -1 is not.
    EXPECT_FALSE(IsSetReal(-1.0000005));
    EXPECT_TRUE(IsSetReal(-1.01));
    EXPECT_TRUE(IsSetReal(25));
    EXPECT_TRUE(IsSet(0));
    EXPECT_FALSE(IsSet(-1));
}

} // namespace
