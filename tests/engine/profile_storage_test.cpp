/*
 * Tests how custom profiles are saved into the config tree, loaded back into a list and merged
 * with a copy that another window wrote. ProfilesSave writes each custom profile as a child
 * ProfileN, numbered from 1, under the selected node, with a set of keys that depends on the
 * profile's row; ProfilesLoad reads those children back, falling back to factory values key by
 * key; ProfilesMerge combines a base, our and their CustomProfiles nodes into a new one. Save and
 * load work on the current node and leave it selected, so the helpers hand over a config_list with
 * CustomProfiles already selected.
 */
#include "Kalv_Config.h"
#include "Output_Profile_List.h"
#include "Profile_Utils.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine_fixture::Custom;

// SelectPath with true makes the CustomProfiles node in the empty tree, so the result's current
// node is that one.
config_list Config()
{
    config_list cfg("Config");
    cfg.SelectPath("CustomProfiles", true);
    return cfg;
}

// Names of a node's children in order, to check which keys are written and in what order.
std::vector<std::string> ChildNames(const config_node* node)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->ChildCount(); ++i)
        names.push_back(node->ChildNode(i)->name);
    return names;
}

// Each preset field is compared on its own, so a failure names the field that differs.
void ExpectSamePreset(const ffmpeg_preset& a, const ffmpeg_preset& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.desc, b.desc);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.file_ext, b.file_ext);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.video_codec, b.video_codec);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.width_min, b.width_min);
    EXPECT_EQ(a.width_max, b.width_max);
    EXPECT_EQ(a.resize_mode, b.resize_mode);
    EXPECT_EQ(a.frame_rate, b.frame_rate);
    EXPECT_EQ(a.frame_rate_max, b.frame_rate_max);
    EXPECT_EQ(a.video_bitrate, b.video_bitrate);
    EXPECT_EQ(a.video_factor, b.video_factor);
    EXPECT_EQ(a.speed_mask, b.speed_mask);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.audio_codec, b.audio_codec);
    EXPECT_EQ(a.sample_rate, b.sample_rate);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.audio_bitrate, b.audio_bitrate);
    EXPECT_EQ(a.audio_bitrate_max, b.audio_bitrate_max);
    EXPECT_EQ(a.audio_table, b.audio_table);
}

// Saving with no custom profiles clears the selected node, an older value included, and keeps the
// same node selected.
TEST(ProfileStorage, NothingToSaveLeavesAnEmptyNode)
{
    profile_list list;
    config_list cfg = Config();
    cfg.AddValue("Old", Variant(1), CFG_INT);
    config_node* node = cfg.Current();
    ProfilesSave(list, cfg);
    EXPECT_EQ(cfg.Current(), node);
    EXPECT_EQ(node->ChildCount(), 0);
}

// Row 0's profile writes four keys while row 40's also writes size, frame rate, bit rate and audio
// settings, so the keys stored follow the row.
TEST(ProfileStorage, WhatIsWritten)
{
    profile_list list;
    auto a = Custom(0, "Row 0");
    auto b = Custom(40, "Row 40");
    list.AddCustom(a);
    list.AddCustom(b);
    config_list cfg = Config();
    ProfilesSave(list, cfg);
    const config_node* node = cfg.Current();
    EXPECT_EQ(node->name, "CustomProfiles");
    ASSERT_EQ(ChildNames(node), (std::vector<std::string>{"Profile1", "Profile2"}));
    EXPECT_EQ(ChildNames(node->ChildNode(0)),
              (std::vector<std::string>{"FormatId", "Desc", "VideoResizeMode", "VideoEncodingSpeed"}));
    EXPECT_EQ(ChildNames(node->ChildNode(1)),
              (std::vector<std::string>{"FormatId", "Desc", "VideoResX", "VideoResY", "VideoResizeMode",
                                        "VideoFrameRate", "VideoBitRate", "AudioSampleRate", "AudioChannels"}));
    // Profile2's sixth key is VideoFrameRate, stored as a real holding 25.0; ids are stored as
    // ints and descriptions as strings.
    const config_node* rate = node->ChildNode(1)->ChildNode(5);
    EXPECT_EQ(rate->type, CFG_REAL);
    EXPECT_TRUE(rate->value.Identical(Variant(25.0)));
    EXPECT_EQ(node->ChildNode(1)->ChildNode(0)->type, CFG_INT);
    EXPECT_EQ(node->ChildNode(1)->ChildNode(1)->type, CFG_STR);
}

// Save, write the text, read it back into a fresh list: the same profiles,
// field by field, Auto values and an empty description included.
TEST(ProfileStorage, RoundTripThroughText)
{
    profile_list list;
    std::vector<std::unique_ptr<profile_item>> made;
    made.push_back(Custom(0, "Plain copy"));
    made.push_back(Custom(24, "Auto size on a fixed-size row"));
    made.back()->rec.preset.width = -1;
    made.back()->rec.preset.height = -1;
    made.push_back(Custom(40, "Auto everything on DVD"));
    made.back()->rec.preset.frame_rate = -1;
    made.back()->rec.preset.video_bitrate = -1;
    made.back()->rec.preset.sample_rate = -1;
    made.back()->rec.preset.channels = -1;
    made.push_back(Custom(1, "Set values \xC3\xA9 & <x>"));
    made.back()->rec.preset.width = 1280;
    made.back()->rec.preset.height = 720;
    made.back()->rec.preset.resize_mode = 3;
    made.back()->rec.preset.frame_rate = 30000.0 / 1001.0;
    made.back()->rec.preset.video_bitrate = 2500;
    made.back()->rec.preset.speed = 8;
    made.back()->rec.preset.sample_rate = 48000;
    made.back()->rec.preset.channels = 1;
    made.back()->rec.preset.audio_bitrate = 96;
    made.push_back(Custom(15, ""));
    std::vector<ffmpeg_preset> want;
    // Each preset is copied into want before AddCustom empties the pointer.
    for (auto& m : made) {
        want.push_back(m->rec.preset);
        ASSERT_GE(list.AddCustom(m), 0);
    }

    config_list cfg = Config();
    ProfilesSave(list, cfg);
    // The tree goes through its text form, so writing and parsing are both covered, with é, & and
    // < inside one description.
    const std::string text = cfg.SaveToString();

    config_list read("Config");
    read.LoadFromString(text);
    ASSERT_TRUE(read.SelectPath("CustomProfiles", false));
    profile_list fresh;
    // Loading leaves CustomProfiles selected; the profiles come first, in saved order, followed by
    // the 42 factory rows.
    ProfilesLoad(fresh, read);
    EXPECT_EQ(read.Current()->name, "CustomProfiles");
    ASSERT_EQ(fresh.FirstNonCustomIndex(), static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].desc);
        ExpectSamePreset(fresh.GetItem(static_cast<int32_t>(i))->rec.preset, want[i]);
        EXPECT_FALSE(fresh.GetItem(static_cast<int32_t>(i))->rec.read_only);
    }
    EXPECT_EQ(fresh.Count(), 42 + static_cast<int32_t>(want.size()));
}

// Wraps the given profiles in a Config and CustomProfiles document with CRLF line ends, parses it
// and selects CustomProfiles.
config_list Stored(const std::string& xml)
{
    config_list cfg("Config");
    cfg.LoadFromString("<Config>\r\n  <CustomProfiles>\r\n" + xml + "  </CustomProfiles>\r\n</Config>\r\n");
    EXPECT_TRUE(cfg.SelectPath("CustomProfiles", false));
    return cfg;
}

// Each bad key falls back to row 24's factory value on its own: text where a number belongs, a
// height of -7, a resize mode of 9, a bit rate too large for 32 bits, a speed of 3 and a sample
// rate typed as real. The good channel count beside them is still taken.
TEST(ProfileStorage, DamagedValuesTakeTheFactoryValue)
{
    config_list cfg = Stored(
        "<Profile1>"
        "<FormatId type=\"int\">24</FormatId><Desc type=\"str\">Damaged</Desc>"
        "<VideoResX type=\"str\">wide</VideoResX>"           // wrong kind
        "<VideoResY type=\"int\">-7</VideoResY>"             // out of range
        "<VideoResizeMode type=\"int\">9</VideoResizeMode>"  // out of range
        "<VideoFrameRate type=\"str\">fast</VideoFrameRate>" // wrong kind
        "<VideoBitRate type=\"int\">99999999999</VideoBitRate>"
        "<VideoEncodingSpeed type=\"int\">3</VideoEncodingSpeed>"
        "<AudioSampleRate type=\"real\">8000</AudioSampleRate>"
        "<AudioChannels type=\"int\">2</AudioChannels>"
        "</Profile1>");
    profile_list list;
    ProfilesLoad(list, cfg);
    ASSERT_EQ(list.FirstNonCustomIndex(), 1);
    ffmpeg_preset factory;
    Ffmpeg_GetPreset(factory, 24);
    const ffmpeg_preset& p = list.GetItem(0)->rec.preset;
    EXPECT_EQ(p.desc, "Damaged");
    EXPECT_EQ(p.width, factory.width);
    EXPECT_EQ(p.height, factory.height);
    EXPECT_EQ(p.resize_mode, factory.resize_mode);
    EXPECT_EQ(p.frame_rate, factory.frame_rate);
    EXPECT_EQ(p.video_bitrate, factory.video_bitrate);
    EXPECT_EQ(p.speed, factory.speed);
    EXPECT_EQ(p.sample_rate, factory.sample_rate);
    EXPECT_EQ(p.channels, 2) << "a good value next to bad ones is still taken";
    // The loaded profile is put in the custom category.
    EXPECT_EQ(p.category, kCustomCategory);
}

TEST(ProfileStorage, DamagedAndMissingProfiles)
{
    // Profile1 names an unknown row, Profile2 has no id and Profile3's id is text, so all three
    // are dropped. Profile4 lacks a description and loads with "<invalid description>". Profile6
    // repeats Profile5's key in other letter case and is dropped. Reading stops at the missing
    // Profile8, so Profile9 is never read and three profiles load.
    config_list cfg = Stored(
        "<Profile1><FormatId type=\"int\">99</FormatId><Desc type=\"str\">No such row</Desc></Profile1>"
        "<Profile2><Desc type=\"str\">No id</Desc></Profile2>"
        "<Profile3><FormatId type=\"str\">3</FormatId><Desc type=\"str\">Id is text</Desc></Profile3>"
        "<Profile4><FormatId type=\"int\">3</FormatId></Profile4>"
        "<Profile5><FormatId type=\"int\">5</FormatId><Desc type=\"str\">Same</Desc></Profile5>"
        "<Profile6><FormatId type=\"int\">5</FormatId><Desc type=\"str\">SAME</Desc></Profile6>"
        "<Profile7><FormatId type=\"int\">6</FormatId><Desc type=\"str\">Last before the gap</Desc></Profile7>"
        "<Profile9><FormatId type=\"int\">7</FormatId><Desc type=\"str\">After the gap</Desc></Profile9>");
    config_node* node = cfg.Current();
    profile_list list;
    ProfilesLoad(list, cfg);
    // Loading leaves the same node selected.
    EXPECT_EQ(cfg.Current(), node);
    ASSERT_EQ(list.FirstNonCustomIndex(), 3);
    EXPECT_EQ(list.GetItem(0)->rec.preset.desc, "<invalid description>");
    EXPECT_EQ(list.GetItem(0)->rec.preset.id, 3);
    EXPECT_EQ(list.GetItem(1)->rec.preset.desc, "Same");
    EXPECT_EQ(list.GetItem(2)->rec.preset.desc, "Last before the gap");
}

TEST(ProfileStorage, OlderFilesWithoutAutoMarkersLoadAsBefore)
{
    // Written before Auto was stored: a missing key takes the factory value.
    config_list cfg = Stored("<Profile1><FormatId type=\"int\">24</FormatId><Desc type=\"str\">Old</Desc></Profile1>");
    profile_list list;
    ProfilesLoad(list, cfg);
    ASSERT_EQ(list.FirstNonCustomIndex(), 1);
    // Row 24's factory values, 128 wide and 12 frames a second, fill the keys the file lacks.
    EXPECT_EQ(list.GetItem(0)->rec.preset.width, 128);
    EXPECT_EQ(list.GetItem(0)->rec.preset.frame_rate, 12);
}

// ---------------------------------------------------------------------------
// Merging with the file that another window wrote

// A stored profile: format id (-1: none), description and sample rate.
struct entry {
    int32_t id;
    std::string desc;
    int32_t rate;
};

// Builds a CustomProfiles node with one ProfileN child per entry, leaving FormatId out for a
// negative id, and returns a copy of it because the config_list holding the tree ends with the
// function.
std::unique_ptr<config_node> Profiles(const std::vector<entry>& entries)
{
    config_list cfg = Config();
    int n = 0;
    for (const entry& e : entries) {
        cfg.AddChildAndSelect("Profile" + std::to_string(++n));
        if (e.id >= 0)
            cfg.AddValue("FormatId", Variant(e.id), CFG_INT);
        cfg.AddValue("Desc", Variant(e.desc), CFG_STR);
        cfg.AddValue("AudioSampleRate", Variant(e.rate), CFG_INT);
        cfg.SelectParent();
    }
    return Config_Copy(*cfg.Current());
}

// "id desc rate" per stored profile, checking the numbering on the way.
std::vector<std::string> Entries(const config_node& node)
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < node.ChildCount(); ++i) {
        const config_node* p = node.ChildNode(i);
        EXPECT_EQ(p->name, "Profile" + std::to_string(i + 1));
        // A missing FormatId shows as "-", matching entries built with id -1.
        const int32_t id = p->IndexOfChild("FormatId");
        result.push_back((id < 0 ? std::string("-") : std::to_string(p->ChildNode(id)->value.Int())) + " " +
                         p->ChildNode(p->IndexOfChild("Desc"))->value.Text() + " " +
                         std::to_string(p->ChildNode(p->IndexOfChild("AudioSampleRate"))->value.Int()));
    }
    return result;
}

TEST(ProfileStorage, MergeKeepsWhatTheOtherWindowDid)
{
    // The key is the id with the description, letter case aside, so a, a2 and a3 are one profile
    // with three sample rates.
    const entry a{15, "Voice", 22050}, a2{15, "Voice", 11025}, a3{15, "Voice", 8000};
    const entry b{3, "Small", 44100}, x{7, "Mine", 48000}, y{8, "Theirs", 32000};
    const struct {
        const char* name;
        std::vector<entry> base, ours, theirs;
        std::vector<std::string> merged;
    } cases[] = {
        {"added on both sides", {a}, {a, x}, {a, y}, {"15 Voice 22050", "8 Theirs 32000", "7 Mine 48000"}},
        {"deleted here", {a, b}, {a}, {a, b}, {"15 Voice 22050"}},
        {"deleted there stays deleted", {a, b}, {a, b}, {a}, {"15 Voice 22050"}},
        {"deleted on both sides", {a, b}, {b}, {b}, {"3 Small 44100"}},
        {"changed here", {a, b}, {a2, b}, {a, b}, {"15 Voice 11025", "3 Small 44100"}},
        {"changed there", {a, b}, {a, b}, {a3, b}, {"15 Voice 8000", "3 Small 44100"}},
        {"changed on both sides: ours", {a}, {a2}, {a3}, {"15 Voice 11025"}},
        {"changed here, deleted there: ours", {a, b}, {a2, b}, {b}, {"3 Small 44100", "15 Voice 11025"}},
        {"same key in other letter case", {a, b}, {b}, {{15, "VOICE", 22050}, b}, {"3 Small 44100"}},
        {"no file yet", {}, {a, x}, {}, {"15 Voice 22050", "7 Mine 48000"}},
        // Kept as the file has them: a profile without a key, and one of a
        // format this version does not know.
        {"unreadable and unknown ones are kept", {}, {a}, {{-1, "No id", 1}, {999, "Later", 2}},
         {"- No id 1", "999 Later 2", "15 Voice 22050"}},
        {"a key twice in the file is written once", {}, {}, {a, a3}, {"15 Voice 22050"}},
    };
    // The cases show the rules: profiles added on either side are kept, theirs before ours; one
    // deleted on either side stays deleted unless ours changed it, and then ours follows theirs; a
    // change on one side beats the base, and ours wins when both changed; entries without a key or
    // with an unknown id stay as their file has them; a key twice in their file is written once,
    // the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = Profiles(c.base);
        const auto ours = Profiles(c.ours);
        const auto theirs = Profiles(c.theirs);
        // The merge returns a new CustomProfiles node whose children are numbered again from
        // Profile1, as Entries checks.
        const auto merged = ProfilesMerge(base.get(), ours.get(), theirs.get());
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->name, "CustomProfiles");
        EXPECT_EQ(Entries(*merged), c.merged);
    }
    // Missing nodes are no profiles.
    const auto ours = Profiles({a});
    // A null node counts as no profiles: with only ours, ours is the result.
    EXPECT_EQ(Entries(*ProfilesMerge(nullptr, ours.get(), nullptr)), std::vector<std::string>{"15 Voice 22050"});
    // With only a base, every profile in it counts as deleted and nothing is left.
    EXPECT_EQ(ProfilesMerge(ours.get(), nullptr, nullptr)->ChildCount(), 0);
}

} // namespace
