/*
 * Checks the converter's built-in preset table and its standard value lists against fixed
 * expectations, and exercises the video clamping and audio combination checks. Each test reads
 * rows by index through Ffmpeg_GetPreset, which fills a caller-supplied ffmpeg_preset and reports
 * whether the index was in range. The tests share no state. The size-limit test passes each row's
 * maximum through Ffmpeg_ClampVideo, so a change to a row's limits or to the clamping rules has to
 * keep the two consistent.
 */
#include "Ffmpeg_Converter.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(FactoryTable, RowsAreComplete)
{
    // The count is pinned at 42. Adding or removing a row means updating this test and the bounds
    // test, which reads row 41 and rejects 42.
    ASSERT_EQ(Ffmpeg_PresetCount(), 42);
    std::set<int> categories;
    for (int i = 0; i < Ffmpeg_PresetCount(); ++i) {
        ffmpeg_preset row;
        ASSERT_TRUE(Ffmpeg_GetPreset(row, i));
        // Each row's id must equal its index, so rows are stored in id order with no gaps.
        EXPECT_EQ(row.id, i);
        EXPECT_FALSE(row.name.empty());
        EXPECT_FALSE(row.file_ext.empty());
        EXPECT_FALSE(row.format.empty());
        EXPECT_FALSE(row.audio_codec.empty());
        categories.insert(row.category);
        // Rows of category 2 have an empty video codec, and every other row must name one. Those
        // rows also hold -1 in width_min, resize_mode and video_factor.
        const bool audio_only = row.category == 2;
        EXPECT_EQ(row.video_codec.empty(), audio_only) << i;
        if (audio_only) {
            EXPECT_EQ(row.width_min, -1);
            EXPECT_EQ(row.resize_mode, -1);
            EXPECT_EQ(row.video_factor, -1);
        }
        // Both directions are checked: a pcm or flac row must have -1 for audio_table and
        // audio_bitrate_min, and no other row may.
        const bool lossless = row.audio_codec == "pcm" || row.audio_codec == "flac";
        EXPECT_EQ(row.audio_table == -1, lossless) << i;
        EXPECT_EQ(row.audio_bitrate_min == -1, lossless) << i;
    }
    // The rows together must use exactly the values 1 to 5, each at least once.
    EXPECT_EQ(categories, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST(FactoryTable, GetPresetBounds)
{
    ffmpeg_preset row;
    row.name = "untouched";
    // An index out of range on either side returns false and leaves the destination unchanged,
    // which the preserved "untouched" name shows.
    EXPECT_FALSE(Ffmpeg_GetPreset(row, -1));
    EXPECT_FALSE(Ffmpeg_GetPreset(row, 42));
    EXPECT_EQ(row.name, "untouched");
    ASSERT_TRUE(Ffmpeg_GetPreset(row, 41));
    EXPECT_EQ(row.name, "DVD NTSC");
    // Exact double equality holds only if the table stores the same quotients, such as 30000/1001
    // rather than a rounded 29.97.
    EXPECT_EQ(row.frame_rate, 30000.0 / 1001.0);
    EXPECT_EQ(row.frame_rate_min, 24000.0 / 1001.0);
    EXPECT_EQ(row.video_factor, 125.0 / 216.0);
    ASSERT_TRUE(Ffmpeg_GetPreset(row, 0));
    EXPECT_EQ(row.desc, "H.264 AVC video, AAC audio");
    EXPECT_EQ(row.audio_codec, "libvo_aacenc");
    EXPECT_EQ(row.speed_mask, 15);
    EXPECT_EQ(row.speed, 1);
}

TEST(StandardLists, StoredOrderAndLookups)
{
    // Both lists run from high to low, so a higher index means a lower value: bitrate 7000 is at
    // index 19 and 6000 at 20, and 128 kbps is at 9 and 112 at 10. A lookup returns the index of
    // an exact match, and -1 for a value not listed, such as 100 kbps or 96000 Hz.
    EXPECT_EQ(Ffmpeg_VideoBitrates[19], 7000);
    EXPECT_EQ(Ffmpeg_VideoBitrates[20], 6000);
    EXPECT_EQ(Ffmpeg_AudioBitrateIndex(128), 9);
    EXPECT_EQ(Ffmpeg_AudioBitrateIndex(112), 10);
    EXPECT_EQ(Ffmpeg_AudioBitrateIndex(100), -1);
    EXPECT_EQ(Ffmpeg_SampleRateIndex(44100), 6);
    EXPECT_EQ(Ffmpeg_SampleRateIndex(96000), -1);
    EXPECT_EQ(Ffmpeg_FrameRates[3], 24000.0 / 1001.0);
}

// Holds one clamp input and the values the four in-out arguments should have afterwards.
struct ClampCase {
    const char* codec;
    int32_t w, h;
    double fr;
    int32_t vbr;
    int32_t want_w, want_h;
    double want_fr;
    int32_t want_vbr;
};

TEST(ClampVideo, CodecLimits)
{
    const double mpeg_min = 24000.0 / 1001.0;
    // The first case shows sizes rounded up to a multiple of 4 (1921 becomes 1924), a rate capped
    // at 60 and a bitrate capped at 40000. With an empty codec, values are still held to 64..4096,
    // a rate of at least 0.1 and a bitrate of at least 64. An input of -1 comes back unchanged.
    const ClampCase cases[] = {
        {"libx264", 1921, 1081, 120, 50000, 1924, 1084, 60, 40000},
        {"", 10, 5000, 0.05, 5, 64, 4096, 0.1, 64},
        {"libvpx", 4095, 64, 25, 8, 4096, 64, 25, 8},
        {"mpeg2video", -1, -1, -1, -1, -1, -1, -1, -1},
        {"mpeg2video", 720, 576, 15, 6000, 720, 576, mpeg_min, 6000},
        {"mpeg1video", 320, 240, 75, 100, 320, 240, 60, 100},
        {"MPEG2VIDEO", 320, 240, 15, 100, 320, 240, 15, 100},
        {"mjpeg", 320, 240, 25, 500, 320, 240, 25, 1000},
        {"mjpeg", 320, 240, 25, 300000, 320, 240, 25, 200000},
        {"mpeg4", 320, 240, 25, 30000, 320, 240, 25, 20000},
        // The MPEG-1/2 encoders refuse 4096.
        {"mpeg2video", 5000, 4096, 25, 6000, 4092, 4092, 25, 6000},
        {"mpeg1video", 4093, 4090, 25, 6000, 4092, 4092, 25, 6000},
    };
    // Codec names match case-sensitively: "MPEG2VIDEO" keeps a rate of 15, while "mpeg2video"
    // raises it. For MPEG-1/2, 4093 first rounds up to 4096 and then falls to the 4092 cap. mjpeg
    // keeps its bitrate within 1000..200000.
    for (const auto& c : cases) {
        int32_t w = c.w, h = c.h, vbr = c.vbr;
        double fr = c.fr;
        Ffmpeg_ClampVideo(c.codec, w, h, fr, vbr);
        EXPECT_EQ(w, c.want_w) << c.codec;
        EXPECT_EQ(h, c.want_h) << c.codec;
        EXPECT_DOUBLE_EQ(fr, c.want_fr) << c.codec;
        EXPECT_EQ(vbr, c.want_vbr) << c.codec;
    }
    // The MPEG rate clamp on its own raises anything below 24000/1001 to that value, lowers
    // anything above 60 to 60, and returns a rate in between unchanged.
    EXPECT_EQ(Ffmpeg_ClampMpegFrameRate(15), mpeg_min);
    EXPECT_EQ(Ffmpeg_ClampMpegFrameRate(75), 60);
    EXPECT_EQ(Ffmpeg_ClampMpegFrameRate(25), 25);
}

// A row never offers a size its encoder refuses.
TEST(FactoryTable, RowSizeLimitsAreOnesTheCodecTakes)
{
    // Every video row's maximum width and height must come back from clamping unchanged. A row
    // that offered 4096 for an MPEG-1/2 codec would come back as 4092 and fail here.
    for (int i = 0; i < Ffmpeg_PresetCount(); ++i) {
        ffmpeg_preset row;
        ASSERT_TRUE(Ffmpeg_GetPreset(row, i));
        if (row.video_codec.empty())
            continue;
        int32_t w = row.width_max, h = row.height_max, bitrate = row.video_bitrate_max;
        double rate = row.frame_rate_max;
        Ffmpeg_ClampVideo(row.video_codec, w, h, rate, bitrate);
        EXPECT_EQ(w, row.width_max) << i;
        EXPECT_EQ(h, row.height_max) << i;
    }
    // Row 12 is pinned as one fixed example of stored limits, next to the general check above.
    ffmpeg_preset rm;
    ASSERT_TRUE(Ffmpeg_GetPreset(rm, 12));
    EXPECT_EQ(rm.width_max, 1280);
    EXPECT_EQ(rm.height_max, 720);
    EXPECT_EQ(rm.video_bitrate_max, 5000);
}

// Holds a codec, sample rate, channel count and kbps, and whether that combination should be
// accepted.
struct ComboCase {
    const char* codec;
    int32_t rate, channels, kbps;
    bool allowed;
};

TEST(AudioCombo, CompatibilityTables)
{
    // Matching here ignores case, since "PCM" is accepted like pcm, unlike the video clamp. pcm
    // and flac accept any rate, channel count and bitrate, while an unlisted codec such as opus is
    // refused. A channel count of 0 is judged as mono and one above 2 as stereo. So 6 channels at
    // 8000 Hz passes at 12 kbps but fails at 8.
    const ComboCase cases[] = {
        {"libvorbis", 8000, 1, 48, false},
        {"libvorbis", 8000, 2, 48, true},
        {"libvorbis", 44100, 2, 448, true},
        {"libvorbis", 44100, 1, 448, false},
        {"MP2", 11025, 2, -1, false},
        {"mp2", 16000, 1, 12, false},
        {"mp2", 16000, 1, 8, true},
        {"mp2", 48000, 2, 384, true},
        {"mp2", 48000, 2, 448, false},
        {"PCM", 1, 99, 7, true},
        {"flac", 96000, 2, 100, true},
        {"wmav2", 44100, 2, 16, false},
        {"wmav2", 44100, 2, 24, true},
        {"libmp3lame", 44100, 2, 100, false}, // not a listed rate
        {"libmp3lame", 96000, 2, 128, false},
        {"libmp3lame_flv", 44100, 6, 640, true},
        {"libmp3lame_flv", 48000, 2, 128, false},
        {"ac3_fixed", 48000, 2, 640, true},
        {"ac3_fixed", 22050, 2, -1, false}, // the encoder takes 32, 44.1 and 48 kHz only
        {"ac3_fixed", 8000, 1, 32, false},
        {"libvo_aacenc", 8000, 1, 8, true},
        {"opus", 48000, 2, 128, false},
        {"libvorbis", 8000, 0, 8, true},   // no channels counts as mono
        {"libvorbis", 8000, 6, 12, true},  // more than two count as stereo
        {"libvorbis", 8000, 6, 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_AudioComboAllowed(c.codec, c.rate, c.channels, c.kbps), c.allowed)
            << c.codec << " " << c.rate << " Hz " << c.channels << " ch " << c.kbps;
}

} // namespace
