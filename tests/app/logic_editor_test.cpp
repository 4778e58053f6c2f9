// The format editor's rules without a window: what it offers for each
// factory format, how it shows and reads values, the description it
// proposes, and how a custom format is stored.
#include "Gui_Msg_Form.h"
#include "Profile_Edit_Form_Rules.h"
#include "Profile_Utils.h"
#include "format_test_utils.h"
#include "logic_test_utils.h"
#include "string_utils.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

namespace {

using format_test::AddCustom;

// One default-constructed list is shared by every test and only read; a default list holds the 42
// factory formats, found by id through FindFactory.
const profile_list& Factory()
{
    static const profile_list list;
    return list;
}

// Returns a copy of the factory record with that id, so a case may change it without touching the
// shared list.
profile_rec Row(int32_t id)
{
    return Factory().GetItem(Factory().FindFactory(id))->rec;
}

// Collects the first column's text of each row, the label the editor shows for it, so a whole list
// can be compared in order.
QStringList Names(const var_list& table)
{
    QStringList names;
    for (int32_t row = 0; row < table.row_count; ++row)
        names << QString::fromStdString(table.rows[static_cast<size_t>(row)][0].ToText());
    return names;
}

// Turns the choices into a QStringList, so EXPECT_EQ can compare them with the expected list and
// print both.
QStringList Joined(const std::vector<QString>& texts)
{
    return QStringList(texts.begin(), texts.end());
}

// Reads an integer cell. In these tables column 1 holds the value behind the label (speed, sample
// rate, bit rate), and in sample formats column 2 holds the channel count.
int32_t Cell(const var_list& table, int32_t row, int32_t column)
{
    return static_cast<int32_t>(table.rows[static_cast<size_t>(row)][static_cast<size_t>(column)].ToInt());
}

// ---------------------------------------------------------------------------
// What the editor offers

TEST(EditorOffers, VideoBitRates)
{
    const QStringList all = {"Auto", "8",    "16",   "32",   "64",   "80",   "128",  "160",
                             "192",  "256",  "512",  "768",  "1000", "1500", "2000", "2500",
                             "3000", "3500", "4000", "5000", "7000", "6000", "8000"};
    // Each case gives a factory row and the labels it must offer, compared item by item and in
    // order. Row 24 stops at 160, row 3 starts at 64, row 40 starts at 2500, and rows 15 and 23
    // offer nothing.
    const struct {
        int32_t row;
        QStringList offered;
    } cases[] = {
        {0, all},
        {24, {"Auto", "8", "16", "32", "64", "80", "128", "160"}},
        {3, {"Auto", "64", "80", "128", "160", "192", "256", "512", "768", "1000", "1500", "2000", "2500", "3000",
             "3500", "4000", "5000", "7000", "6000", "8000"}},
        {40, {"Auto", "2500", "3000", "3500", "4000", "5000", "7000", "6000", "8000"}},
        {15, {}},
        {23, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Joined(VideoBitrateChoices(Row(c.row).preset)), c.offered) << "row " << c.row;
    // Every factory row from 15 through 23 offers no video bit rate, which covers the two listed
    // cases too.
    for (int32_t id = 15; id <= 23; ++id)
        EXPECT_TRUE(VideoBitrateChoices(Row(id).preset).empty()) << "row " << id;
}

TEST(EditorOffers, FrameRates)
{
    const struct {
        int32_t row;
        QStringList offered;
    } cases[] = {
        {0, {"Auto", "5", "12", "15", "23.98", "24", "25", "29.97", "30", "50", "59.94", "60"}},
        {24, {"Auto", "5", "12", "15", "23.98", "24", "25", "29.97", "30"}},
        {10, {"Auto", "23.98", "24", "25", "29.97", "30", "50", "59.94", "60"}},
        {41, {"Auto", "23.98", "24", "25", "29.97", "30", "50", "59.94", "60"}},
        {19, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Joined(FrameRateChoices(Row(c.row).preset)), c.offered) << "row " << c.row;
}

TEST(EditorOffers, EncodingSpeedsFollowTheMask)
{
    const QString slow = "Slow (high quality)", normal = "Normal speed (standard quality)",
                  fast = "Fast (a bit lower quality)", maximum = "Maximum speed (low quality)";
    // The mask selects speeds by their values as bits: 5 is 1|4 and gives normal and fast, 10 is
    // 2|8 and gives slow and maximum, and 15 gives all four in the order slow, normal, fast,
    // maximum.
    const struct {
        int32_t mask;
        QStringList names;
        std::vector<int32_t> speeds;
    } cases[] = {
        {15, {slow, normal, fast, maximum}, {2, 1, 4, 8}},
        {0, {}, {}},
        {5, {normal, fast}, {1, 4}},
        {10, {slow, maximum}, {2, 8}},
    };
    for (const auto& c : cases) {
        const var_list speeds = EncodingSpeeds(c.mask);
        EXPECT_EQ(Names(speeds), c.names) << c.mask;
        std::vector<int32_t> values;
        for (int32_t row = 0; row < speeds.row_count; ++row)
            values.push_back(Cell(speeds, row, 1));
        EXPECT_EQ(values, c.speeds) << c.mask;
    }
    // The factory formats without encoding speeds.
    for (int32_t id = 3; id <= 14; ++id)
        EXPECT_EQ(EncodingSpeeds(Row(id).preset.speed_mask).row_count, 0) << "row " << id;
    // Row 0's mask offers all four speeds.
    EXPECT_EQ(EncodingSpeeds(Row(0).preset.speed_mask).row_count, 4);
}

TEST(EditorOffers, SampleFormats)
{
    // The full list is Auto followed by 16 rows: stereo at each rate from 48000 down to 8000, then
    // mono in the same order.
    QStringList every = {"Auto"};
    for (const char* channels : {"Stereo", "Mono"})
        for (const char* rate : {"48000", "44100", "32000", "24000", "22050", "16000", "11025", "8000"})
            every << QString("%1  %2 Hz").arg(channels, rate);
    const struct {
        int32_t row;
        QStringList offered;
    } cases[] = {
        {13, every}, // uncompressed
        {23, every},
        {22, every}, // lossless
        {15, every},
        {19,
         {"Auto", "Stereo  48000 Hz", "Stereo  44100 Hz", "Stereo  32000 Hz", "Stereo  24000 Hz", "Stereo  22050 Hz",
          "Stereo  16000 Hz", "Mono  48000 Hz", "Mono  44100 Hz", "Mono  32000 Hz", "Mono  24000 Hz", "Mono  22050 Hz",
          "Mono  16000 Hz"}},
        {11,
         {"Auto", "Stereo  44100 Hz", "Stereo  22050 Hz", "Stereo  11025 Hz", "Mono  44100 Hz", "Mono  22050 Hz",
          "Mono  11025 Hz"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(SampleFormats(Row(c.row).preset.audio_codec)), c.offered) << "row " << c.row;

    // mp2 gives Auto plus six stereo and six mono rows, 13 in all. Row 0 (Auto) holds -1 for both
    // rate and channels, row 6 is the last stereo row (16000 Hz, 2 channels), and row 7 is the
    // first mono row (48000 Hz, 1 channel).
    const var_list mp2 = SampleFormats("mp2");
    ASSERT_EQ(mp2.row_count, 13);
    EXPECT_EQ(Cell(mp2, 0, 1), -1);
    EXPECT_EQ(Cell(mp2, 0, 2), -1);
    EXPECT_EQ(Cell(mp2, 6, 1), 16000);
    EXPECT_EQ(Cell(mp2, 6, 2), 2);
    EXPECT_EQ(Cell(mp2, 7, 1), 48000);
    EXPECT_EQ(Cell(mp2, 7, 2), 1);
}

TEST(EditorOffers, AudioBitRates)
{
    // The offered bit rates depend on the chosen rate and channels. Row 19 at 16000 Hz mono tops
    // out at 160, and at 48000 Hz stereo runs from 32 to 384. Uncompressed, lossless, or any -1 in
    // rate or channels leaves only Auto.
    const struct {
        int32_t row;
        int32_t sample_rate, channels;
        QStringList offered;
    } cases[] = {
        {19, 16000, 1, {"Auto", "8 kbps", "16 kbps", "24 kbps", "32 kbps", "48 kbps", "64 kbps", "80 kbps", "96 kbps",
                        "128 kbps", "112 kbps", "160 kbps"}},
        {19, 48000, 2, {"Auto", "32 kbps", "48 kbps", "64 kbps", "80 kbps", "96 kbps", "128 kbps", "112 kbps",
                        "160 kbps", "192 kbps", "224 kbps", "256 kbps", "320 kbps", "384 kbps"}},
        {16, 8000, 1, {"Auto", "8 kbps", "12 kbps", "16 kbps", "24 kbps", "32 kbps"}},
        {13, 44100, 2, {"Auto"}}, // uncompressed: no bit rate
        {23, 8000, 1, {"Auto"}},
        {22, 48000, 2, {"Auto"}}, // lossless
        {0, -1, -1, {"Auto"}},    // sample format Auto
        {0, 44100, -1, {"Auto"}},
        {0, -1, 2, {"Auto"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(AudioBitrates(Row(c.row).preset, c.sample_rate, c.channels)), c.offered)
            << "row " << c.row << " " << c.sample_rate << "/" << c.channels;
    // The format's own bit-rate limits do not narrow the list.
    EXPECT_EQ(Names(AudioBitrates(Row(24).preset, 48000, 2)).last(), "640 kbps");
}

// The editor offers a sample rate, channel count and bit rate together
// exactly when the converter's compatibility table allows them: nothing it
// offers is refused, and nothing allowed is missing.
TEST(EditorOffers, ExactlyTheAllowedAudioCombinations)
{
    // Counts the bit rates compared, so the final check fails if the loops never reach one.
    int checked = 0;
    for (int32_t id = 0; id < Ffmpeg_PresetCount(); ++id) {
        const ffmpeg_preset p = Row(id).preset;
        const var_list formats = SampleFormats(p.audio_codec);
        for (int32_t channels : {2, 1}) {
            for (int32_t rate : Ffmpeg_SampleRates) {
                bool rate_offered = false;
                // Row 0 is Auto, so the search for the rate and channel pair starts at row 1.
                for (int32_t r = 1; r < formats.row_count; ++r)
                    rate_offered |= Cell(formats, r, 1) == rate && Cell(formats, r, 2) == channels;
                // A bit rate of -1 asks only whether the rate and channel pair itself is allowed.
                EXPECT_EQ(rate_offered, Ffmpeg_AudioComboAllowed(p.audio_codec, rate, channels, -1))
                    << "row " << id << " " << rate << "/" << channels;
                if (!rate_offered)
                    continue;
                const var_list bitrates = AudioBitrates(p, rate, channels);
                // The first bit-rate row is Auto, with -1 as its value.
                EXPECT_EQ(Cell(bitrates, 0, 1), -1);
                for (int32_t bitrate : Ffmpeg_AudioBitrates) {
                    const bool offered = bitrates.FindRow(1, Variant(bitrate), -1, 0) != -1;
                    // A preset whose audio_bitrate_max is -1 may offer no bit rate besides Auto,
                    // whatever the table allows.
                    const bool allowed = p.audio_bitrate_max != -1 &&
                                         Ffmpeg_AudioComboAllowed(p.audio_codec, rate, channels, bitrate);
                    EXPECT_EQ(offered, allowed) << "row " << id << " " << rate << "/" << channels << " " << bitrate;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(EditorOffers, ResolutionMenu)
{
    const var_list presets = Resolution_Presets();
    // Rows 40 and 41 keep only "Original Size" and one DVD size, while rows 24 and 0 get every
    // preset. ResolutionChoices answers row numbers into presets, not names.
    const struct {
        int32_t row;
        QStringList names;
    } cases[] = {
        {40, {"Original Size", "DVD PAL/SECAM (European)"}},
        {41, {"Original Size", "DVD NTSC (American)"}},
        {24, Names(presets)},
        {0, Names(presets)},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (int32_t row : ResolutionChoices(Row(c.row).preset, presets))
            names << QString::fromStdString(presets.rows[static_cast<size_t>(row)][0].ToText());
        EXPECT_EQ(names, c.names) << "row " << c.row;
    }
    // The resolution table has 12 rows, which is why row 12 is out of range below.
    EXPECT_EQ(Names(presets).size(), 12);
}

// ---------------------------------------------------------------------------
// How values are shown

TEST(EditorShows, Values)
{
    // -1 is shown as "Auto", and every other value, 0 included, as its decimal number.
    EXPECT_EQ(AutoIntText(-1), "Auto");
    EXPECT_EQ(AutoIntText(0), "0");
    EXPECT_EQ(AutoIntText(1280), "1280");
    // Frame rates within a tiny distance of -1 show "Auto", but -1.01 is a number. Other rates are
    // rounded to two decimals with trailing zeros dropped: 24000/1001 = 23.976… shows "23.98",
    // 0.125 shows "0.13", 12.5 stays "12.5" and 25 stays "25".
    const struct {
        double rate;
        QString text;
    } rates[] = {
        {-1.0, "Auto"}, {-1.0000005, "Auto"}, {-1.01, "-1.01"}, {24000.0 / 1001, "23.98"}, {30000.0 / 1001, "29.97"},
        {60000.0 / 1001, "59.94"}, {25, "25"}, {12.5, "12.5"}, {0.1, "0.1"}, {0.125, "0.13"},
    };
    for (const auto& r : rates)
        EXPECT_EQ(FrameRateText(r.rate), r.text) << r.rate;
}

TEST(EditorShows, RowsOfTheLists)
{
    const var_list modes = Resize_Modes();
    // Mode value 2 is in row 0, 3 in row 1 and 1 in row 2. A value with no row (7, -1) maps to row
    // 0 instead of failing.
    EXPECT_EQ(ResizeModeRow(modes, 2), 0);
    EXPECT_EQ(ResizeModeRow(modes, 3), 1);
    EXPECT_EQ(ResizeModeRow(modes, 1), 2);
    EXPECT_EQ(ResizeModeRow(modes, 7), 0) << "an unknown mode shows the first row";
    EXPECT_EQ(ResizeModeRow(modes, -1), 0);

    // In the full speed list normal (1) is row 1 and maximum (8) is row 3. A speed not in the list
    // answers -1: 0 in the full list, and 2, which mask 5 leaves out.
    const var_list speeds = EncodingSpeeds(15);
    EXPECT_EQ(SpeedRow(speeds, 1), 1);
    EXPECT_EQ(SpeedRow(speeds, 8), 3);
    EXPECT_EQ(SpeedRow(speeds, 0), -1);
    EXPECT_EQ(SpeedRow(EncodingSpeeds(5), 2), -1);
}

TEST(EditorShows, NearestSampleFormat)
{
    const var_list all = SampleFormats("pcm");
    const var_list mp2 = SampleFormats("mp2");
    const var_list none;
    // The channel count is kept and the rate moves to the nearest offered one: 96000 stereo
    // becomes 48000, 22000 mono becomes 22050, and mp2 raises 8000 mono and 11025 stereo to its
    // lowest rate, 16000. A rate of -1 and a very negative rate both show Auto, and the largest
    // int32 lands on 48000.
    const struct {
        const var_list& formats;
        int32_t rate, channels;
        QString shown;
    } cases[] = {
        {all, 44100, 1, "Mono  44100 Hz"},
        {all, 44100, 2, "Stereo  44100 Hz"},
        {all, 96000, 2, "Stereo  48000 Hz"},
        {all, -1, -1, "Auto"},
        {all, 22000, 1, "Mono  22050 Hz"},
        {mp2, 8000, 1, "Mono  16000 Hz"},
        {mp2, 11025, 2, "Stereo  16000 Hz"},
        {all, 2147483647, 2, "Stereo  48000 Hz"},
        {all, -2147483647, 2, "Auto"},
    };
    for (const auto& c : cases) {
        const int32_t row = NearestSampleFormatRow(c.formats, c.rate, c.channels);
        ASSERT_GE(row, 0) << c.rate;
        EXPECT_EQ(Names(c.formats)[row], c.shown) << c.rate << "/" << c.channels;
    }
    // An empty list has no row to answer, so the result is -1.
    EXPECT_EQ(NearestSampleFormatRow(none, 44100, 2), -1);
}

TEST(EditorShows, NearestAudioBitRate)
{
    // Row 19's list at 16000 Hz mono, where 128 comes before 112 and 160 is the last entry.
    const var_list mp2 = AudioBitrates(Row(19).preset, 16000, 1);
    const struct {
        int32_t bitrate;
        // 120 is 8 from both 128 and 112, and the tie goes to the earlier row, 128. 384 falls to
        // the highest offered, 160.
        QString shown;
    } cases[] = {
        {120, "128 kbps"}, // as near as 112: the earlier row
        {112, "112 kbps"},
        {384, "160 kbps"},
        {-1, "Auto"},
        {4, "8 kbps"},
        {2, "Auto"},
        {3, "Auto"}, // as near as 8: the earlier row
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(mp2)[NearestAudioBitrateRow(mp2, c.bitrate)], c.shown) << c.bitrate;
    // An empty list answers -1.
    EXPECT_EQ(NearestAudioBitrateRow(var_list{}, 128), -1);
}

// ---------------------------------------------------------------------------
// Reading what the user typed or chose

TEST(EditorReads, WidthAndHeight)
{
    // Row 0 takes 64 to 4096, and anything outside that range or unreadable becomes -1. A leading
    // "+" and trailing text after the digits are accepted ("640x" is 640), a leading space is not.
    // 1001 becomes 1004, a multiple of 4. Row 40 accepts only 720 as width and 576 as height.
    const struct {
        int32_t row;
        const char* text;
        int32_t width, height;
    } cases[] = {
        {0, "1001", 1004, 1004}, {0, "30", -1, -1},     {0, "Auto", -1, -1},  {0, "", -1, -1},
        {0, " 640", -1, -1},     {0, "4097", -1, -1},   {0, "640x", 640, 640}, {0, "+640", 640, 640},
        {0, "-1", -1, -1},       {0, "64", 64, 64},     {0, "4096", 4096, 4096}, {0, "99999999999", -1, -1},
        {40, "640", -1, -1},     {40, "720", 720, -1},  {40, "576", -1, 576},
    };
    // Width and height are read into separate copies, so each check sees only its own field
    // change.
    for (const auto& c : cases) {
        profile_rec wide = Row(c.row);
        ReadWidth(wide, c.text);
        EXPECT_EQ(wide.preset.width, c.width) << "row " << c.row << " \"" << c.text << '"';
        profile_rec tall = Row(c.row);
        ReadHeight(tall, c.text);
        EXPECT_EQ(tall.preset.height, c.height) << "row " << c.row << " \"" << c.text << '"';
    }
}

TEST(EditorReads, VideoBitRateIsTheWholeText)
{
    // Leading space and "+" are accepted, but any trailing character ("500k", "500 ") makes the
    // text Auto. Numbers are clamped: 0 and -5 rise to 8, 50000 falls to 40000, row 3 raises 10 to
    // 64 and row 13 raises it to 1000. Row 24 keeps 5000 although its offered list ends at 160.
    const struct {
        int32_t row;
        const char* text;
        int32_t bitrate;
    } cases[] = {
        {0, "500", 500},   {0, " 500", 500},  {0, "+500", 500}, {0, "500k", -1},   {0, "500 ", -1},
        {0, "Auto", -1},   {0, "", -1},       {0, "0", 8},      {0, "50000", 40000}, {0, "-5", 8},
        {3, "10", 64},     {13, "10", 1000},  {24, "5000", 5000}, // clamped by the codec only
    };
    for (const auto& c : cases) {
        profile_rec rec = Row(c.row);
        ReadVideoBitrate(rec, c.text);
        EXPECT_EQ(rec.preset.video_bitrate, c.bitrate) << "row " << c.row << " \"" << c.text << '"';
    }
}

TEST(EditorReads, FrameRate)
{
    // Row 10 clamps into its offered span: 75 falls to 60 and 10 rises to 24000/1001. A leading
    // number is read up to the first character that is not part of it, with "." as the only
    // decimal point: "12.5fps" gives 12.5 and "1,5" gives 1. 0 rises to 0.1, and empty text is
    // Auto.
    const struct {
        int32_t row;
        const char* text;
        double rate;
        QString shown;
    } cases[] = {
        {10, "75", 60, "60"},
        {10, "10", 24000.0 / 1001, "23.98"},
        {10, "Auto", -1, "Auto"},
        // An offered NTSC rate's text is that exact rate, else the converter
        // gets a rate a little off and repeats a frame every few minutes.
        {0, "29.97", 30000.0 / 1001, "29.97"},
        {0, " 23.98 ", 24000.0 / 1001, "23.98"},
        {0, "59.94", 60000.0 / 1001, "59.94"},
        {0, "29.970", 29.97, "29.97"}, // typed, not the offered text
        {0, "25", 25, "25"},
        {0, "12.5fps", 12.5, "12.5"},
        {0, "1,5", 1, "1"},           // never the locale's comma
        {0, "0", 0.1, "0.1"},
        {0, "", -1, "Auto"},
        {40, "", -1, "Auto"},
    };
    for (const auto& c : cases) {
        profile_rec rec = Row(c.row);
        ReadFrameRate(rec, c.text);
        // The exact double is compared, because the offered texts must map to the exact fractional
        // rates.
        EXPECT_DOUBLE_EQ(rec.preset.frame_rate, c.rate) << "row " << c.row << " \"" << c.text << '"';
        EXPECT_EQ(FrameRateText(rec.preset.frame_rate), c.shown) << "row " << c.row << " \"" << c.text << '"';
    }
}

TEST(EditorReads, NothingForAStreamTheFormatLacks)
{
    // Row 15 is the "MP3" format, so every video edit and choice must leave its preset untouched.
    profile_rec mp3 = Row(15);
    const ffmpeg_preset before = mp3.preset;
    ReadWidth(mp3, "640");
    ReadHeight(mp3, "480");
    ReadVideoBitrate(mp3, "500");
    ReadFrameRate(mp3, "25");
    ChooseResolution(mp3, Resolution_Presets(), 3);
    ChooseResizeMode(mp3, Resize_Modes(), 2);
    ChooseSpeed(mp3, EncodingSpeeds(15), 0);
    EXPECT_EQ(mp3.preset.width, before.width);
    EXPECT_EQ(mp3.preset.height, before.height);
    EXPECT_EQ(mp3.preset.video_bitrate, before.video_bitrate);
    EXPECT_EQ(mp3.preset.frame_rate, before.frame_rate);
    EXPECT_EQ(mp3.preset.resize_mode, before.resize_mode);
    EXPECT_EQ(mp3.preset.speed, before.speed);

    // With has_audio cleared, choosing a sample format or audio bit rate keeps both at -1.
    profile_rec silent = Row(0);
    silent.has_audio = false;
    ChooseSampleFormat(silent, SampleFormats("libvo_aacenc"), 1);
    ChooseAudioBitrate(silent, AudioBitrates(Row(0).preset, 48000, 2), 3);
    EXPECT_EQ(silent.preset.sample_rate, -1);
    EXPECT_EQ(silent.preset.audio_bitrate, -1);
}

TEST(EditorReads, ChoicesFromTheLists)
{
    profile_rec rec = Row(0);
    const var_list presets = Resolution_Presets();
    // Row 3 of the presets sets 1280 x 720.
    ChooseResolution(rec, presets, 3);
    EXPECT_EQ(rec.preset.width, 1280);
    EXPECT_EQ(rec.preset.height, 720);
    ChooseResolution(rec, presets, 2); // 854 x 480: the codec wants multiples of 4
    EXPECT_EQ(rec.preset.width, 856);
    EXPECT_EQ(rec.preset.height, 480);
    // Row 0 ("Original Size") sets both dimensions back to -1.
    ChooseResolution(rec, presets, 0);
    EXPECT_EQ(rec.preset.width, -1);
    EXPECT_EQ(rec.preset.height, -1);
    ChooseResolution(rec, presets, 12); // no such row
    EXPECT_EQ(rec.preset.width, -1);

    // Row 2 holds mode value 1, the reverse of ResizeModeRow above, and speed row 3 is maximum
    // (8).
    ChooseResizeMode(rec, Resize_Modes(), 2);
    EXPECT_EQ(rec.preset.resize_mode, 1);
    ChooseSpeed(rec, EncodingSpeeds(15), 3);
    EXPECT_EQ(rec.preset.speed, 8);
    // Row -1 chooses nothing and keeps the speed as it was.
    ChooseSpeed(rec, EncodingSpeeds(15), -1);
    EXPECT_EQ(rec.preset.speed, 8);

    profile_rec avi = Row(3); // no speeds offered
    ChooseSpeed(avi, EncodingSpeeds(15), 0);
    // Even a valid row of the full list is not applied to a format whose own mask offers no
    // speeds, so speed stays 0.
    EXPECT_EQ(avi.preset.speed, 0);
}

// A new sample format keeps a bit rate the codec takes with it; one it does
// not take becomes the nearest offered one, so the converter never gets a
// combination it refuses.
TEST(EditorReads, SampleFormatKeepsOnlyAnAllowedBitRate)
{
    const var_list formats = SampleFormats("mp2");
    // Finds a format's row by its label, so the cases below can name formats instead of numbering
    // them.
    auto row_of = [&](const char* name) { return static_cast<int32_t>(Names(formats).indexOf(name)); };
    const struct {
        int32_t bitrate;
        const char* format;
        int32_t rate, channels, kept;
    } cases[] = {
        {384, "Mono  16000 Hz", 16000, 1, 160},
        {128, "Mono  16000 Hz", 16000, 1, 128},
        {112, "Stereo  22050 Hz", 22050, 2, 112},
        {-1, "Mono  16000 Hz", 16000, 1, -1},
        {384, "Auto", -1, -1, -1},
        {40, "Stereo  48000 Hz", 48000, 2, 32}, // as near as 48: the earlier row
        {8, "Stereo  48000 Hz", 48000, 2, -1},  // Auto is nearer than 32
        {384, "Stereo  32000 Hz", 32000, 2, 384},
    };
    for (const auto& c : cases) {
        profile_rec rec = Row(19);
        rec.preset.sample_rate = 48000;
        rec.preset.channels = 2;
        rec.preset.audio_bitrate = c.bitrate;
        ChooseSampleFormat(rec, formats, row_of(c.format));
        EXPECT_EQ(rec.preset.sample_rate, c.rate) << c.format;
        EXPECT_EQ(rec.preset.channels, c.channels) << c.format;
        EXPECT_EQ(rec.preset.audio_bitrate, c.kept) << c.bitrate << " to " << c.format;
        EXPECT_TRUE(rec.preset.audio_bitrate == -1 ||
                    Ffmpeg_AudioComboAllowed("mp2", rec.preset.sample_rate, rec.preset.channels,
                                             rec.preset.audio_bitrate));
    }
    // Uncompressed audio has no bit rate to keep.
    profile_rec wav = Row(23);
    wav.preset.audio_bitrate = 128;
    // Any sample format of uncompressed audio clears a bit rate of 128 to -1.
    ChooseSampleFormat(wav, SampleFormats("pcm"), 3);
    EXPECT_EQ(wav.preset.audio_bitrate, -1);
}

// ---------------------------------------------------------------------------
// Description

TEST(DefaultDescription, NumbersCopiesOfAFactoryFormat)
{
    struct custom {
        int32_t id;
        const char* desc;
    };
    // The proposed text is "Description #n" with the smallest n not yet used by customs of the
    // same factory id. Letters are compared without case, a gap (only #2 taken) gives #1, and a
    // copy of another format (id 5) does not count. An edited custom keeps its own description.
    const struct {
        const char* name;
        std::vector<custom> customs;
        int32_t edited_id;    // a factory row, or -1 for the first custom
        const char* proposed;
    } cases[] = {
        {"first copy", {}, 0, "Description #1"},
        {"second copy", {{0, "Description #1"}}, 0, "Description #2"},
        {"letter case ignored", {{0, "DESCRIPTION #1"}}, 0, "Description #2"},
        {"a gap is filled", {{0, "Description #2"}}, 0, "Description #1"},
        {"another format's copy", {{5, "Description #1"}}, 0, "Description #1"},
        {"three taken", {{7, "Description #1"}, {7, "description #2"}, {7, "Description #3"}}, 7, "Description #4"},
        {"a custom keeps its own", {{0, "Voice"}}, -1, "Voice"},
        {"a custom named like a number", {{0, "Description #1"}}, -1, "Description #1"},
    };
    for (const auto& c : cases) {
        profile_list list;
        for (const custom& x : c.customs)
            ASSERT_GE(AddCustom(list, x.id, x.desc), 0);
        // Customs come before the factory rows, so index 0 is the first custom when edited_id is
        // -1.
        profile_rec working = list.GetItem(c.edited_id < 0 ? 0 : list.FindFactory(c.edited_id))->rec;
        DefaultDescription(list, working);
        EXPECT_EQ(working.preset.desc, c.proposed) << c.name;
    }
}

TEST(EditorTexts, BaseLineAndMessages)
{
    profile_list list;
    // The base line is "Based on:" followed by the factory caption of the record's id. For an id
    // with no factory format (99) it is empty.
    EXPECT_EQ(BaseFormatText(list, Row(0)), "Based on:  MPEG-4   (H.264 AVC video, AAC audio)");
    profile_rec orphan = Row(0);
    orphan.preset.id = 99;
    EXPECT_EQ(BaseFormatText(list, orphan), "");
    // The warning quotes the typed description as it was given, in its own letter case.
    EXPECT_EQ(SameAsFactoryWarning("h.264 avc video, aac audio"),
              "Custom format cannot have exactly the same description as factory format (\"h.264 avc video, aac "
              "audio\"). Please enter a different description.");
    EXPECT_EQ(OverwriteQuestion("Custom  MP3   (Voice)"), "Format \"Custom  MP3   (Voice)\" already exists. Overwrite it?");
    EXPECT_EQ(DeleteOldQuestion("New", "Old"),
              "A new copy will be saved with description: \"New\".\r\n\r\nDelete old copy with description: \"Old\"?");
}

// ---------------------------------------------------------------------------
// Saving

std::vector<std::string> CustomKeys(const profile_list& list)
{
    // Lists each custom record as "id:description" in list order, a short form that compares the
    // whole custom part of the list at once.
    std::vector<std::string> keys;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const profile_rec& r = list.GetItem(i)->rec;
        if (r.preset.category == kCustomCategory)
            keys.push_back(std::to_string(r.preset.id) + ":" + r.preset.desc);
    }
    return keys;
}

enum class edited { factory_0, factory_3, voice, music };
enum class q { none, warning, overwrite, delete_old, error };

const char* QuestionName(q kind)
{
    switch (kind) {
    case q::none: return "none";
    case q::warning: return "warning";
    case q::overwrite: return "overwrite";
    case q::delete_old: return "delete old";
    case q::error: return "error";
    }
    return "?";
}

// The caption is checked first, so a warning or error is told apart from the two questions, which
// are then known by how their text begins.
q KindOf(const MsgScript::asked_rec& asked)
{
    if (asked.caption == "Warning")
        return q::warning;
    if (asked.caption == "Error")
        return q::error;
    if (asked.text.startsWith("Format "))
        return q::overwrite;
    if (asked.text.startsWith("A new copy"))
        return q::delete_old;
    return q::none;
}

// One table over the cases of saving: the list holds the customs "3:Voice"
// and "3:Music" before the factory formats; the editor was opened on the
// profile `from` and the user typed `desc`; the questions are answered in
// order.
TEST(SaveFormat, EveryCase)
{
    // msg_reply::Close stands for closing the question without pressing a button. In every case
    // shown, closing counts the same as "no".
    const msg_reply yes = msg_reply::Press(msg_yes), no = msg_reply::Press(msg_no), closed = msg_reply::Close(),
                    ok = msg_reply::Press(msg_ok);
    const struct {
        const char* name;
        edited from;
        const char* desc;
        std::vector<msg_reply> replies;
        bool result;
        std::vector<q> asked;
        std::vector<std::string> keys; // custom profiles afterwards
        // The list starts as Voice at 0 and Music at 1, so the factory rows begin at 2 and factory
        // 3 sits at 5. Renaming Voice to Speech appends it at 2; deleting Voice then moves it to
        // 1. Voice overwriting Music at 1 and then deleting Voice leaves Music at 0.
        int32_t index;                 // afterwards; the edited one's when nothing was stored
    } cases[] = {
        {"factory copy under a new name", edited::factory_0, "Description #1", {}, true, {},
         {"3:Voice", "3:Music", "0:Description #1"}, 2},
        {"factory description", edited::factory_0, "H.264 AVC video, AAC audio", {ok}, false, {q::warning},
         {"3:Voice", "3:Music"}, 2},
        {"factory description in other letter case", edited::factory_0, "h.264 avc video, aac audio", {ok}, false,
         {q::warning}, {"3:Voice", "3:Music"}, 2},
        {"another format's factory description is free", edited::factory_0, "XviD video, MP3 audio", {}, true, {},
         {"3:Voice", "3:Music", "0:XviD video, MP3 audio"}, 2},
        {"unchanged custom: stored in place", edited::voice, "Voice", {}, true, {}, {"3:Voice", "3:Music"}, 0},
        {"custom in other letter case: stored in place", edited::voice, "VOICE", {}, true, {}, {"3:VOICE", "3:Music"},
         0},
        {"renamed custom, old copy kept", edited::voice, "Speech", {no}, true, {q::delete_old},
         {"3:Voice", "3:Music", "3:Speech"}, 2},
        {"renamed custom, old copy deleted", edited::voice, "Speech", {yes}, true, {q::delete_old},
         {"3:Music", "3:Speech"}, 1},
        {"renamed custom, question closed: kept", edited::voice, "Speech", {closed}, true, {q::delete_old},
         {"3:Voice", "3:Music", "3:Speech"}, 2},
        {"factory onto a custom: overwritten", edited::factory_3, "music", {yes}, true, {q::overwrite},
         {"3:Voice", "3:music"}, 1},
        {"factory onto a custom: refused", edited::factory_3, "Music", {no}, false, {q::overwrite},
         {"3:Voice", "3:Music"}, 5},
        {"factory onto a custom: question closed", edited::factory_3, "Music", {closed}, false, {q::overwrite},
         {"3:Voice", "3:Music"}, 5},
        {"custom onto another custom, old deleted", edited::voice, "Music", {yes, yes}, true,
         {q::overwrite, q::delete_old}, {"3:Music"}, 0},
        {"custom onto another custom, old kept", edited::voice, "Music", {yes, no}, true,
         {q::overwrite, q::delete_old}, {"3:Voice", "3:Music"}, 1},
        {"custom onto another custom, both closed", edited::voice, "Music", {closed}, false, {q::overwrite},
         {"3:Voice", "3:Music"}, 0},
        {"custom onto its factory description", edited::music, "XviD video, MP3 audio", {ok}, false, {q::warning},
         {"3:Voice", "3:Music"}, 1},
        {"empty description", edited::factory_0, "", {}, true, {}, {"3:Voice", "3:Music", "0:"}, 2},
    };
    for (const auto& c : cases) {
        profile_list list;
        ASSERT_EQ(AddCustom(list, 3, "Voice"), 0);
        ASSERT_EQ(AddCustom(list, 3, "Music"), 1);
        int32_t index = 0;
        switch (c.from) {
        case edited::factory_0: index = list.FindFactory(0); break;
        case edited::factory_3: index = list.FindFactory(3); break;
        case edited::voice: index = 0; break;
        case edited::music: index = 1; break;
        }
        profile_rec working = list.GetItem(index)->rec;
        working.preset.desc = c.desc;
        // A bit rate of 777 marks the working copy, so the checks can tell it was this record that
        // got stored, not an older one.
        working.preset.video_bitrate = 777;

        // The script is never passed to SaveFormat, yet its asked list fills during the call, with
        // each question's caption, text and default button in order.
        MsgScript script;
        for (const msg_reply& r : c.replies)
            script.Reply(r);
        const int32_t before = index;
        const bool result = SaveFormat(list, index, working);
        EXPECT_EQ(result, c.result) << c.name;
        std::vector<q> asked;
        for (const auto& a : script.asked)
            asked.push_back(KindOf(a));
        EXPECT_EQ(asked.size(), c.asked.size()) << c.name;
        for (size_t i = 0; i < std::min(asked.size(), c.asked.size()); ++i)
            EXPECT_EQ(QuestionName(asked[i]), std::string(QuestionName(c.asked[i]))) << c.name << " question " << i;
        // Both counts must be zero: no question without a scripted reply and no reply left unused.
        EXPECT_EQ(script.Unscripted(), 0u) << c.name;
        EXPECT_EQ(script.Pending(), 0u) << c.name;
        EXPECT_EQ(CustomKeys(list), c.keys) << c.name;
        // The 42 factory rows never change, so the count is always 42 plus the customs left.
        EXPECT_EQ(list.Count(), 42 + static_cast<int32_t>(c.keys.size())) << c.name;
        // On success the index must point at the stored record, which must carry the typed
        // description (case ignored) and 777, be writable and be in the custom category. On
        // failure the caller's index must not move.
        if (result) {
            ASSERT_GE(index, 0) << c.name;
            ASSERT_LT(index, list.Count()) << c.name;
            const profile_rec& stored = list.GetItem(index)->rec;
            EXPECT_TRUE(SameTextAscii(stored.preset.desc, c.desc)) << c.name;
            EXPECT_EQ(stored.preset.video_bitrate, 777) << c.name;
            EXPECT_FALSE(stored.read_only) << c.name;
            EXPECT_EQ(stored.preset.category, kCustomCategory) << c.name;
        } else {
            EXPECT_EQ(index, before) << c.name;
        }
        EXPECT_EQ(index, c.index) << c.name;
    }
}

// The "MP3" format's own description is refused for a copy of it, also
// when the copy is a custom format renamed to it.
TEST(SaveFormat, TheFormatsOwnFactoryDescription)
{
    profile_list list;
    ASSERT_EQ(AddCustom(list, 15, "Voice"), 0);
    int32_t index = 0;
    profile_rec working = list.GetItem(0)->rec;
    working.preset.desc = "mpeg audio layer iii";
    MsgScript script;
    script.Press(msg_ok);
    EXPECT_FALSE(SaveFormat(list, index, working));
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].caption, "Warning");
    EXPECT_EQ(script.asked[0].text, SameAsFactoryWarning("mpeg audio layer iii"));
    EXPECT_EQ(CustomKeys(list), std::vector<std::string>{"15:Voice"});
}

TEST(SaveFormat, QuestionsAskedWithTheirTexts)
{
    profile_list list;
    ASSERT_EQ(AddCustom(list, 15, "Voice"), 0);
    ASSERT_EQ(AddCustom(list, 15, "Music"), 1);
    int32_t index = 0;
    profile_rec working = list.GetItem(0)->rec;
    working.preset.desc = "Music";
    MsgScript script;
    // Yes overwrites Music, and then no keeps the old Voice copy. Both questions default to yes.
    script.Press(msg_yes).Press(msg_no);
    ASSERT_TRUE(SaveFormat(list, index, working));
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[0].text, "Format \"Custom  MP3   (Music)\" already exists. Overwrite it?");
    EXPECT_EQ(script.asked[0].default_id, msg_yes);
    EXPECT_EQ(script.asked[1].text,
              "A new copy will be saved with description: \"Music\".\r\n\r\nDelete old copy with description: "
              "\"Voice\"?");
    EXPECT_EQ(script.asked[1].default_id, msg_yes);

    // The caption of a factory copy has no "Custom" in front.
    profile_list second;
    ASSERT_EQ(AddCustom(second, 15, "Voice"), 0);
    // A factory copy is saved from the factory row, so the caption in the question lacks "Custom"
    // and "no" leaves save returning false.
    int32_t factory = second.FindFactory(15);
    profile_rec copy = second.GetItem(factory)->rec;
    copy.preset.desc = "Voice";
    MsgScript answer;
    answer.Press(msg_no);
    EXPECT_FALSE(SaveFormat(second, factory, copy));
    ASSERT_EQ(answer.asked.size(), 1u);
    EXPECT_EQ(answer.asked[0].text, "Format \"MP3   (Voice)\" already exists. Overwrite it?");
}

// A list that refuses the new format: nothing is stored, nothing deleted,
// nothing asked but the error, and the caller's index stays.
TEST(SaveFormat, ARefusedStoreKeepsEverything)
{
    // Runs once for a factory copy and once for a custom, with a store that always answers -1. The
    // scripted yes must stay unused, which shows that no delete-old question followed the error.
    for (bool edited_custom : {false, true}) {
        profile_list list;
        ASSERT_EQ(AddCustom(list, 3, "Voice"), 0);
        int32_t index = edited_custom ? 0 : list.FindFactory(0);
        const int32_t before = index;
        profile_rec working = list.GetItem(index)->rec;
        working.preset.desc = "Speech";
        MsgScript script;
        script.Press(msg_ok).Press(msg_yes);
        int stores = 0;
        const bool result = SaveFormat(list, index, working, [&](profile_list&, std::unique_ptr<profile_item>&) {
            ++stores;
            return -1;
        });
        EXPECT_FALSE(result);
        EXPECT_EQ(stores, 1);
        EXPECT_EQ(index, before);
        EXPECT_EQ(CustomKeys(list), std::vector<std::string>{"3:Voice"});
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].caption, "Error");
        EXPECT_EQ(script.asked[0].text, "Error saving the format.");
    }
}

// A store that answers an index but leaves the item with the caller did not
// store it either.
TEST(SaveFormat, AStoreThatKeepsItsHandsOffFails)
{
    profile_list list;
    int32_t index = list.FindFactory(0);
    profile_rec working = list.GetItem(index)->rec;
    working.preset.desc = "Speech";
    MsgScript script;
    script.Press(msg_ok);
    // The store answers 0 but never takes ownership of the item, and SaveFormat counts that as a
    // failed store: the list stays at 42 and only the one error is shown.
    EXPECT_FALSE(SaveFormat(list, index, working, [](profile_list&, std::unique_ptr<profile_item>&) { return 0; }));
    EXPECT_EQ(list.Count(), 42);
    EXPECT_EQ(script.asked.size(), 1u);
}

TEST(SaveFormat, AnIndexOutsideTheListStoresNothing)
{
    profile_list list;
    profile_rec working = list.GetItem(0)->rec;
    working.preset.desc = "Speech";
    MsgScript script;
    // -1 and 42, one past the last of the 42 rows, are both outside the list. The call returns
    // false without asking anything and leaves the index as given.
    for (int32_t bad : {-1, 42}) {
        int32_t index = bad;
        EXPECT_FALSE(SaveFormat(list, index, working));
        EXPECT_EQ(index, bad);
    }
    EXPECT_EQ(list.Count(), 42);
    EXPECT_TRUE(script.asked.empty());
}

} // namespace
