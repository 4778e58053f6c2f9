/*
 * Holds the fixed list of output presets, where each row gives a container, video and audio codec,
 * default values and their allowed ranges, along with the value lists for frame rates, video and
 * audio bitrates and sample rates. It also holds per-encoder tables of the audio sample rate,
 * channel and bitrate combinations the encoders take. Callers read rows by position with
 * Ffmpeg_GetPreset and bring requested video values into range with Ffmpeg_ClampVideo.
 * Ffmpeg_AudioComboAllowed checks audio settings by finding a row with the same audio codec and
 * looking up that row's audio_table in the tables. Those tables are built on first use and then
 * shared.
 */
#include "Ffmpeg_Converter.h"

#include "string_utils.h"

#include <algorithm>

#include <array>

namespace {

// Fields: id, name, desc, category, file_ext, format, video_codec,
// width, height, width_min, height_min, width_max, height_max, resize_mode,
// frame_rate, frame_rate_min, frame_rate_max, video_bitrate, video_bitrate_min,
// video_bitrate_max, video_factor, speed_mask, speed, audio_codec, sample_rate,
// channels, audio_bitrate, audio_bitrate_min, audio_bitrate_max, audio_factor,
// audio_table.
//
// The MPEG-1/2 encoders refuse a size of 4096, so their rows end at 4092.
// The RealMedia muxer refuses packets over 64 kB: its row stays at 720p and
// 5000 kbit/s, where ordinary HD content still fits.
const ffmpeg_preset kPresets[] = {
    {0, "MPEG-4", "H.264 AVC video, AAC audio", 1, "mp4", "mp4", "libx264", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 8, 40000, 125.0 / 864.0, 15, 1, "libvo_aacenc", -1, -1, -1, 32, 320, 2.0 / 3.0, 2},
    {1, "WebM", "VP8 video, Vorbis audio", 1, "webm", "webm", "libvpx", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 8, 40000, 125.0 / 864.0, 15, 1, "libvorbis", -1, -1, -1, 45, 500, 2.0 / 3.0, 1},
    {2, "MKV", "H.264 AVC video, Vorbis audio", 1, "mkv", "matroska", "libx264", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 8, 40000, 125.0 / 864.0, 15, 1, "libvorbis", -1, -1, -1, 45, 500, 2.0 / 3.0, 1},
    {3, "AVI", "XviD video, MP3 audio", 1, "avi", "avi", "xvid", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "libmp3lame", -1, -1, -1, 32, 320, 5.0 / 6.0, 0},
    {4, "AVI", "DivX video, MP3 audio", 1, "avi", "avi", "divx", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "libmp3lame", -1, -1, -1, 32, 320, 5.0 / 6.0, 0},
    {5, "MOV", "H.263 video, AAC audio", 1, "mp4", "mov", "mpeg4", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "libvo_aacenc", -1, -1, -1, 32, 320, 2.0 / 3.0, 2},
    {6, "3GP", "H.263 video, AAC audio", 1, "3gp", "3gp", "mpeg4", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "libvo_aacenc", -1, -1, -1, 32, 320, 2.0 / 3.0, 2},
    {7, "OGV", "Theora video, Vorbis audio", 1, "ogv", "ogg", "libtheora", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "libvorbis", -1, -1, -1, 45, 500, 2.0 / 3.0, 1},
    {8, "WMV 7", "WMV-1 video, WMA-2 audio", 1, "wmv", "asf", "wmv1", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "wmav2", -1, -1, -1, 32, 256, 5.0 / 6.0, 3},
    {9, "MPEG-1", "MPEG-1 video, MP2 audio", 1, "mpg", "mpeg", "mpeg1video", -1, -1, 64, 64, 4092, 4092, 2, -1, 24000.0 / 1001.0, 60, -1, 64, 20000, 175.0 / 432.0, 0, 0, "mp2", -1, -1, -1, 32, 320, 1, 4},
    {10, "MPEG-2", "MPEG-2 video, MP2 audio", 1, "mpg", "vob", "mpeg2video", -1, -1, 64, 64, 4092, 4092, 2, -1, 24000.0 / 1001.0, 60, -1, 64, 20000, 175.0 / 432.0, 0, 0, "mp2", -1, -1, -1, 32, 320, 1, 4},
    {11, "FLV", "Flash video, MP3 audio", 1, "flv", "flv", "flv", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 64, 20000, 125.0 / 432.0, 0, 0, "libmp3lame_flv", -1, -1, -1, 32, 320, 5.0 / 6.0, 6},
    {12, "RealMedia", "RV 2.0 video, AC3 audio", 1, "rm", "rm", "rv20", -1, -1, 64, 64, 1280, 720, 2, -1, 0.1, 60, -1, 64, 5000, 125.0 / 432.0, 0, 0, "ac3_fixed", -1, -1, -1, 32, 640, 1, 5},
    {13, "AVI", "M-JPEG video, PCM audio", 1, "avi", "avi", "mjpeg", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 1000, 200000, 625.0 / 324.0, 0, 0, "pcm", -1, -1, -1, -1, -1, -1, -1},
    {14, "AVI", "M-JPEG video, MP3 audio", 1, "avi", "avi", "mjpeg", -1, -1, 64, 64, 4096, 4096, 2, -1, 0.1, 60, -1, 1000, 200000, 625.0 / 324.0, 0, 0, "libmp3lame", -1, -1, -1, 32, 320, 5.0 / 3.0, 0},
    {15, "MP3", "MPEG Audio Layer III", 2, "mp3", "mp3", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "libmp3lame", -1, -1, -1, 32, 320, 5.0 / 6.0, 0},
    {16, "OGG", "Vorbis", 2, "ogg", "ogg", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "libvorbis", -1, -1, -1, 45, 500, 2.0 / 3.0, 1},
    {17, "AAC", "Advanced Audio Coding", 2, "m4a", "mp4", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "libvo_aacenc", -1, -1, -1, 32, 320, 2.0 / 3.0, 2},
    {18, "WMA", "Windows Media Audio 2", 2, "wma", "asf", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "wmav2", -1, -1, -1, 32, 256, 5.0 / 6.0, 3},
    {19, "MP2", "MPEG Audio Layer II", 2, "mp2", "mp2", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "mp2", -1, -1, -1, 32, 320, 1, 4},
    {20, "AC3", "Dolby Digital compatible", 2, "ac3", "ac3", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "ac3_fixed", -1, -1, -1, 32, 640, 1, 5},
    {21, "RA", "Real Audio", 2, "ra", "rm", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "ac3_fixed", -1, -1, -1, 32, 640, 1, 5},
    {22, "FLAC", "Free Lossless Audio Codec", 2, "flac", "flac", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "flac", -1, -1, -1, -1, -1, -1, -1},
    {23, "WAV", "Windows Wave PCM", 2, "wav", "wav", "", -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, "pcm", -1, -1, -1, -1, -1, -1, -1},
    {24, "3GP Minimal", "H.263 video, AAC audio", 3, "3gp", "3gp", "mpeg4", 128, 96, 64, 64, 4096, 4096, 1, 12, 1, 30, 32, 8, 160, 125.0 / 576.0, 0, 0, "libvo_aacenc", 16000, 1, -1, 8, 128, 1.0 / 2.0, 2},
    {25, "3GP Classic", "H.263 video, AAC audio", 3, "3gp", "3gp", "mpeg4", 176, 144, 64, 64, 4096, 4096, 1, -1, 1, 30, -1, 8, 256, 20.0 / 99.0, 0, 0, "libvo_aacenc", 16000, 1, -1, 8, 128, 3.0 / 4.0, 2},
    {26, "H.264 Minimal", "H.264 AVC video, AAC audio", 3, "mp4", "mp4", "libx264", 320, 240, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 128, 768, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 44100, 2, -1, 32, 128, 200.0 / 441.0, 2},
    {27, "H.264 Classic", "H.264 AVC video, AAC audio", 3, "mp4", "mp4", "libx264", 640, 480, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 512, 1500, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 44100, 2, -1, 32, 192, 40.0 / 63.0, 2},
    {28, "H.264 HD", "H.264 AVC video, AAC audio", 3, "mp4", "mp4", "libx264", 1280, 720, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 768, 5000, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 48000, 2, -1, 32, 192, 5.0 / 6.0, 2},
    {29, "WebM Minimal", "VP8 video, Vorbis audio", 3, "webm", "webm", "libvpx", 320, 240, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 128, 768, 125.0 / 1296.0, 15, 1, "libvorbis", 44100, 2, -1, 45, 128, 200.0 / 441.0, 1},
    {30, "WebM Classic", "VP8 video, Vorbis audio", 3, "webm", "webm", "libvpx", 480, 360, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 256, 1500, 125.0 / 1296.0, 15, 1, "libvorbis", 44100, 2, -1, 45, 192, 40.0 / 63.0, 1},
    {31, "WebM HD", "VP8 video, Vorbis audio", 3, "webm", "webm", "libvpx", 1280, 720, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 768, 5000, 125.0 / 1296.0, 15, 1, "libvorbis", 48000, 2, -1, 45, 192, 5.0 / 6.0, 1},
    {32, "YouTube 360p", "VP8 video, Vorbis audio", 4, "webm", "webm", "libvpx", 640, 360, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 256, 1500, 125.0 / 1296.0, 15, 1, "libvorbis", 44100, 2, -1, 45, 128, 200.0 / 441.0, 1},
    {33, "YouTube 480p", "VP8 video, Vorbis audio", 4, "webm", "webm", "libvpx", 854, 480, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 512, 2500, 125.0 / 1296.0, 15, 1, "libvorbis", 44100, 2, -1, 45, 192, 40.0 / 63.0, 1},
    {34, "YouTube HD", "VP8 video, Vorbis audio", 4, "webm", "webm", "libvpx", 1280, 720, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 768, 5000, 125.0 / 1296.0, 15, 1, "libvorbis", 48000, 2, -1, 45, 256, 5.0 / 6.0, 1},
    {35, "YouTube FullHD", "VP8 video, Vorbis audio", 4, "webm", "webm", "libvpx", 1920, 1080, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 1500, 8000, 125.0 / 1296.0, 15, 1, "libvorbis", 48000, 2, -1, 45, 256, 1, 1},
    {36, "H.264 360p", "H.264 AVC video, AAC audio", 4, "mp4", "mp4", "libx264", 640, 360, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 256, 1500, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 44100, 2, -1, 32, 128, 200.0 / 441.0, 2},
    {37, "H.264 480p", "H.264 AVC video, AAC audio", 4, "mp4", "mp4", "libx264", 854, 480, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 512, 2500, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 44100, 2, -1, 32, 192, 40.0 / 63.0, 2},
    {38, "H.264 HD", "H.264 AVC video, AAC audio", 4, "mp4", "mp4", "libx264", 1280, 720, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 768, 5000, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 48000, 2, -1, 32, 256, 5.0 / 6.0, 2},
    {39, "H.264 FullHD", "H.264 AVC video, AAC audio", 4, "mp4", "mp4", "libx264", 1920, 1080, 64, 64, 4096, 4096, 3, -1, 1, 30, -1, 1500, 8000, 125.0 / 1296.0, 15, 1, "libvo_aacenc", 48000, 2, -1, 32, 256, 1, 2},
    {40, "DVD PAL", "MPEG-2 video, AC3 audio", 5, "mpg", "vob", "mpeg2video", 720, 576, 720, 576, 720, 576, 1, 25, 24000.0 / 1001.0, 60, 6000, 2500, 8000, 125.0 / 216.0, 0, 0, "ac3_fixed", 48000, 2, -1, 32, 640, 1, 5},
    {41, "DVD NTSC", "MPEG-2 video, AC3 audio", 5, "mpg", "vob", "mpeg2video", 720, 480, 720, 480, 720, 480, 1, 30000.0 / 1001.0, 24000.0 / 1001.0, 60, 6000, 2500, 8000, 125.0 / 216.0, 0, 0, "ac3_fixed", 48000, 2, -1, 32, 640, 1, 5},
};

// Ffmpeg_GetPreset returns rows by position, and each row's id equals its position 0 to 41, so an
// inserted row must renumber the later ids.
constexpr int kPresetCount = static_cast<int>(sizeof kPresets / sizeof kPresets[0]);
// Adding or removing a row fails to compile until this count is changed, so the row count cannot
// drift unnoticed.
static_assert(kPresetCount == 42);

// 24000/1001 is about 23.976 and is the same lower frame rate the MPEG-1, MPEG-2 and DVD rows
// carry as frame_rate_min.
constexpr double kMpegFrameRateMin = 24000.0 / 1001.0;

// [table][sample-rate index][channel index][bit-rate index]
using audio_tables = std::array<std::array<std::array<std::array<bool, kFfmpegAudioBitrateCount>, 2>,
                                           kFfmpegSampleRateCount>,
                                kFfmpegAudioTableCount>;

// Starts with every entry false, so only the ranges named below are accepted. The table number is
// the preset column audio_table: 0 libmp3lame, 1 libvorbis, 2 libvo_aacenc, 3 wmav2, 4 mp2, 5
// ac3_fixed, 6 libmp3lame in FLV. The pcm and flac rows carry -1 and have no table.
audio_tables MakeAudioTables()
{
    audio_tables t{};
    // Marks entries by bitrate value, not by a span of indexes, because Ffmpeg_AudioBitrates is
    // not in ascending order. For example, lo 96 and hi 160 marks 96, 128, 112 and 160, with 112
    // at index 10 after 128.
    auto allow_range = [&](int table, int rate, int channel, int lo, int hi) {
        for (int k = 0; k < kFfmpegAudioBitrateCount; ++k)
            if (Ffmpeg_AudioBitrates[k] >= lo && Ffmpeg_AudioBitrates[k] <= hi)
                t[table][rate][channel][k] = true;
    };
    // Allows the same range for mono (index 0) and stereo (index 1). Every Hz value passed in this
    // function is one of Ffmpeg_SampleRates, so the index lookup finds it.
    auto allow_rate = [&](int table, int rate_hz, int lo, int hi) {
        int rate = Ffmpeg_SampleRateIndex(rate_hz);
        for (int ch = 0; ch < 2; ++ch)
            allow_range(table, rate, ch, lo, hi);
    };
    // Tables 0, 2 and 3 hold the same range at every listed sample rate. A range of 0 to 640
    // covers the whole bitrate list.
    for (int r = 0; r < kFfmpegSampleRateCount; ++r) {
        int hz = Ffmpeg_SampleRates[r];
        allow_rate(0, hz, 0, 640);  // libmp3lame: all
        allow_rate(2, hz, 0, 640);  // libvo_aacenc: all
        // wmav2 takes no bitrate below 24 at any rate or channel count.
        allow_rate(3, hz, 24, 640); // wmav2: not below 24
    }
    // libvorbis: per sample rate and channel count.
    const struct { int hz, mono_lo, mono_hi, stereo_lo, stereo_hi; } vorbis[] = {
        {8000, 8, 32, 12, 80},     {11025, 12, 48, 16, 96},   {16000, 16, 96, 24, 192},
        {22050, 16, 80, 32, 160},  {24000, 16, 80, 32, 160},  {32000, 32, 160, 48, 320},
        {44100, 32, 224, 48, 448}, {48000, 32, 224, 48, 448},
    };
    // At 44100 Hz, for example, mono gets 32 to 224 (32, 48, 64, 80, 96, 128, 112, 160, 192, 224)
    // and stereo gets 48 to 448.
    for (const auto& v : vorbis) {
        int r = Ffmpeg_SampleRateIndex(v.hz);
        allow_range(1, r, 0, v.mono_lo, v.mono_hi);
        allow_range(1, r, 1, v.stereo_lo, v.stereo_hi);
    }
    // mp2: nothing at 8000 and 11025 Hz; 12 kbit/s is refused below 32000 Hz.
    for (int hz : {16000, 22050, 24000}) {
        // Two ranges are used so that 12 is left out: at 16000 Hz the allowed values are 8 and
        // then 16 through 160.
        allow_rate(4, hz, 8, 8);
        allow_rate(4, hz, 16, 160);
    }
    // The three higher rates take 32 to 384 and nothing lower.
    for (int hz : {32000, 44100, 48000})
        allow_rate(4, hz, 32, 384);
    // ac3_fixed: the encoder takes only these three rates.
    for (int hz : {32000, 44100, 48000})
        allow_rate(5, hz, 0, 640);
    // libmp3lame in FLV: the container takes only these three rates.
    for (int hz : {11025, 22050, 44100})
        allow_rate(6, hz, 0, 640);
    // Returned by value into the function-local static below.
    return t;
}

// The language runs the static's initializer once, on the first call, even when the first calls
// come from several threads. Later calls reuse the same tables.
const audio_tables& AudioTables()
{
    static const audio_tables tables = MakeAudioTables();
    return tables;
}

} // namespace

// NTSC rates are kept as exact fractions (24000/1001, 30000/1001, 60000/1001) rather than rounded
// decimals.
const double Ffmpeg_FrameRates[kFfmpegFrameRateCount] = {
    5, 12, 15, 24000.0 / 1001.0, 24, 25, 30000.0 / 1001.0, 30, 50, 60000.0 / 1001.0, 60};
const int32_t Ffmpeg_VideoBitrates[kFfmpegVideoBitrateCount] = {
    8, 16, 32, 64, 80, 128, 160, 192, 256, 512, 768, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 5000, 7000, 6000, 8000};
// A position in this list is the sample-rate index used by the audio tables and by
// Ffmpeg_SampleRateIndex.
const int32_t Ffmpeg_SampleRates[kFfmpegSampleRateCount] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
// Values are in kbit/s. A position here is the bitrate index used by the audio tables and returned
// by Ffmpeg_AudioBitrateIndex.
const int32_t Ffmpeg_AudioBitrates[kFfmpegAudioBitrateCount] = {
    8, 12, 16, 24, 32, 48, 64, 80, 96, 128, 112, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

int32_t Ffmpeg_PresetCount()
{
    return kPresetCount;
}

// On an out-of-range index, row is left unchanged and false is returned. Otherwise the row is
// copied out.
bool Ffmpeg_GetPreset(ffmpeg_preset& row, int32_t index)
{
    if (index < 0 || index >= kPresetCount)
        return false;
    row = kPresets[index];
    return true;
}

// Pulls the rate into the range 24000/1001 to 60. For example, 15 becomes about 23.976, 25 stays
// 25 and 75 becomes 60.
double Ffmpeg_ClampMpegFrameRate(double frame_rate)
{
    if (frame_rate > 60)
        return 60;
    if (frame_rate < kMpegFrameRateMin)
        return kMpegFrameRateMin;
    return frame_rate;
}

// A value of -1 means not set and passes through untouched. The codec name is compared exactly as
// given, with no lowercasing.
void Ffmpeg_ClampVideo(const std::string& codec, int32_t& width, int32_t& height, double& frame_rate,
                       int32_t& video_bitrate)
{
    const bool mpeg = codec == "mpeg1video" || codec == "mpeg2video";
    // The MPEG-1/2 encoders refuse 4096; 4092 is the largest multiple of 4 they take.
    const int32_t size_max = mpeg ? 4092 : 4096;
    // Clamps first and then rounds up to a multiple of 4. Because both limits are multiples of 4,
    // the rounding cannot pass them. For example, 1921 becomes 1924. With MPEG, 4095 clamps to
    // 4092, and with other codecs it clamps to 4096.
    auto clamp_size = [&](int32_t& v) {
        if (v == -1)
            return;
        v = std::clamp(v, 64, size_max);
        v = (v + 3) / 4 * 4;
    };
    clamp_size(width);
    clamp_size(height);
    // Applies the general 0.1 to 60 range first, then the tighter MPEG floor. For example, MPEG at
    // 12 fps becomes about 23.976.
    if (frame_rate != -1.0) {
        frame_rate = std::clamp(frame_rate, 0.1, 60.0);
        if (mpeg)
            frame_rate = Ffmpeg_ClampMpegFrameRate(frame_rate);
    }
    // Ranges depend on the codec alone and match the widest rows for that codec. A row's own
    // tighter bitrate limits are not applied here.
    if (video_bitrate != -1) {
        if (codec == "mjpeg")
            video_bitrate = std::clamp(video_bitrate, 1000, 200000);
        else if (codec == "libx264" || codec == "libvpx")
            video_bitrate = std::clamp(video_bitrate, 8, 40000);
        else
            video_bitrate = std::clamp(video_bitrate, 64, 20000);
    }
}

// An empty result means the input pixel format is kept. For example, an input of "rgb24" with
// libx264 gives "yuv420p", but with "MJPEG" it gives an empty string, because the codec is
// lowercased first.
std::string Ffmpeg_OutputPixelFormat(const std::string& video_codec, const std::string& input_pixel_format)
{
    if (input_pixel_format.empty() || input_pixel_format == "yuv420p" || input_pixel_format == "yuvj420p")
        return {};
    if (AsciiLowerCase(video_codec) == "mjpeg")
        return {};
    return "yuv420p";
}

// Searches every entry by value and returns -1 for a rate not in the list. For example, 44100
// gives 6 and 96000 gives -1.
int32_t Ffmpeg_SampleRateIndex(int32_t sample_rate)
{
    for (int i = kFfmpegSampleRateCount - 1; i >= 0; --i)
        if (Ffmpeg_SampleRates[i] == sample_rate)
            return i;
    return -1;
}

// Searches by value because the list is not in order. For example, 112 gives 10, and 100 gives -1.
int32_t Ffmpeg_AudioBitrateIndex(int32_t bitrate)
{
    for (int i = kFfmpegAudioBitrateCount - 1; i >= 0; --i)
        if (Ffmpeg_AudioBitrates[i] == bitrate)
            return i;
    return -1;
}

// Any index out of range returns false instead of being used, so a row's audio_table of -1 (pcm,
// flac) is refused here.
bool Ffmpeg_AudioTableAllows(int32_t table, int rate_index, int channel_index, int bitrate_index)
{
    if (table < 0 || table >= kFfmpegAudioTableCount || rate_index < 0 || rate_index >= kFfmpegSampleRateCount ||
        channel_index < 0 || channel_index > 1 || bitrate_index < 0 || bitrate_index >= kFfmpegAudioBitrateCount)
        return false;
    return AudioTables()[table][rate_index][channel_index][bitrate_index];
}

// pcm and flac are accepted with any rate, channel count and bitrate. For the other codecs, the
// rate must be in the list. Channels of 1 or fewer map to mono and 2 or more map to stereo. The
// 64-bit subtraction keeps the smallest int32 value from overflowing.
bool Ffmpeg_AudioComboAllowed(const std::string& codec, int32_t sample_rate, int32_t channels, int32_t bitrate)
{
    const std::string lower = AsciiLowerCase(codec);
    if (lower == "pcm" || lower == "flac")
        return true;
    const int rate = Ffmpeg_SampleRateIndex(sample_rate);
    if (rate < 0)
        return false;
    const int ch = static_cast<int>(std::clamp<int64_t>(int64_t(channels) - 1, 0, 1));
    // Row codec names are lowercase, so the lowered name matches them. Every row of one codec
    // names the same audio_table, so the first matching row decides.
    for (const ffmpeg_preset& row : kPresets) {
        if (row.audio_codec != lower)
            continue;
        // A bitrate of -1 means any bitrate: the combination is allowed if at least one listed
        // bitrate is.
        if (bitrate == -1) {
            for (int k = 0; k < kFfmpegAudioBitrateCount; ++k)
                if (Ffmpeg_AudioTableAllows(row.audio_table, rate, ch, k))
                    return true;
        } else {
            // A bitrate not in the list gives -1 and moves on to later rows of the same codec,
            // which give the same result, so the call ends false. For example, libvorbis at 8000
            // Hz in stereo with 128 gives false, since only 12 to 80 is allowed there.
            const int k = Ffmpeg_AudioBitrateIndex(bitrate);
            if (k >= 0)
                return Ffmpeg_AudioTableAllows(row.audio_table, rate, ch, k);
        }
    }
    // Reached for a codec that no row names, or for a bitrate that is not in the list.
    return false;
}
