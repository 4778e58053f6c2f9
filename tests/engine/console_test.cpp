/*
 * Tests for the converter's text parsing: splitting fields, picking values and tokens, reading
 * numbers and clocks, turning status lines into progress calls, and turning a probe report into a
 * media_info. The Progress fixture builds one progress state whose callback records each call and
 * returns a chosen answer. That state's tail carries an unfinished line from one chunk to the
 * next, so the chunks of a case must be fed in order. Report, RotatedReport, Clip and Song build
 * reports the way the converter prints them, and CheckReports compares a parsed media_info with a
 * probe_want.
 */
#include "Ffmpeg_Converter.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine_fixture::Repeat;

// Ffmpeg_SplitFields returns how many fields it wrote and replaces what f held. An empty input
// still gives one empty field, a trailing separator gives a trailing empty field, and blanks
// around a field are kept.
TEST(SplitFields, KeepsEmptyFields)
{
    // f is reused on purpose: each comparison after a call shows that the fields of the earlier
    // call are gone.
    array_string f;
    EXPECT_EQ(Ffmpeg_SplitFields(f, ",", ""), 1);
    EXPECT_EQ(f, array_string{""});
    EXPECT_EQ(Ffmpeg_SplitFields(f, ",", "a,,b"), 3);
    EXPECT_EQ(f, (array_string{"a", "", "b"}));
    EXPECT_EQ(Ffmpeg_SplitFields(f, ",", "a,b,"), 3);
    EXPECT_EQ(f, (array_string{"a", "b", ""}));
    EXPECT_EQ(Ffmpeg_SplitFields(f, ",", " a "), 1);
    EXPECT_EQ(f, array_string{" a "});
}

// A comma splits only outside () and [], so a pixel format's colour list and the bracketed aspect
// block stay whole. The blank after each comma stays at the front of the next field, as f[1] and
// f[2] show.
TEST(SplitStreamFields, CommasInsideBracketsDoNotSplit)
{
    array_string f;
    // The four fields are "Video: h264 (High)", the pixel format with its parentheses, the size
    // with its brackets, and " 25 fps".
    EXPECT_EQ(Ffmpeg_SplitStreamFields(
                  f, ',', "Video: h264 (High), yuv420p(tv, bt709, progressive), 1280x720 [SAR 1:1, DAR 16:9], 25 fps"),
              4);
    EXPECT_EQ(f[1], " yuv420p(tv, bt709, progressive)");
    EXPECT_EQ(f[2], " 1280x720 [SAR 1:1, DAR 16:9]");
    // As in Ffmpeg_SplitFields, empty fields in the middle and at the end are kept: "a,,b," gives
    // four fields.
    EXPECT_EQ(Ffmpeg_SplitStreamFields(f, ',', "a,,b,"), 4);
    EXPECT_EQ(f, (array_string{"a", "", "b", ""}));
    // An unbalanced closing bracket does not swallow the rest.
    EXPECT_EQ(Ffmpeg_SplitStreamFields(f, ',', "a), b"), 2);
}

// Ffmpeg_FieldContaining returns the index of the first field that holds the text anywhere, and -1
// when none does, including for an empty list.
TEST(FieldContaining, FirstMatchOrMinusOne)
{
    EXPECT_EQ(Ffmpeg_FieldContaining({}, "x"), -1);
    // The key " tbr" includes its leading blank, so "25 fps" at index 0 cannot match and the
    // answer is 1.
    EXPECT_EQ(Ffmpeg_FieldContaining({"25 fps", " 25 tbr", " 90k tbn"}, " tbr"), 1);
    EXPECT_EQ(Ffmpeg_FieldContaining({"25 fps"}, "tbc"), -1);
}

// Ffmpeg_FirstLine trims surrounding blanks and ends only at a line feed. A lone CR stays inside
// the line, but the CR of a CR LF pair is trimmed away with the trailing spaces.
TEST(FirstLine, EndsAtLineFeed)
{
    EXPECT_EQ(Ffmpeg_FirstLine("  abc  \r\ndef"), "abc");
    EXPECT_EQ(Ffmpeg_FirstLine("abc\rdef"), "abc\rdef");
    EXPECT_EQ(Ffmpeg_FirstLine("abc\ndef"), "abc");
    EXPECT_EQ(Ffmpeg_FirstLine(""), "");
}

// Ffmpeg_ValueAfter returns the word after the key, up to the next blank, so the comma after the
// clock stays in the value. Ffmpeg_ValueBefore returns the word that ends where the key starts.
// Both give empty when the key is missing.
TEST(ValueAfterBefore, Words)
{
    EXPECT_EQ(Ffmpeg_ValueAfter("Duration:", "  Duration: 00:01:02.50, start: 0.0"), "00:01:02.50,");
    EXPECT_EQ(Ffmpeg_ValueAfter("Missing:", "  Duration: 00:01:02.50"), "");
    // The key "x" is found inside "1280x720", and the value runs to the next blank: "720".
    EXPECT_EQ(Ffmpeg_ValueAfter("x", " 1280x720 [SAR 1:1 DAR 16:9]"), "720");
    EXPECT_EQ(Ffmpeg_ValueBefore(" kb/s", " 1205 kb/s"), "1205");
    // A key at the very start has no word before it, so the result is empty.
    EXPECT_EQ(Ffmpeg_ValueBefore(" kb/s", " kb/s at start"), "");
    EXPECT_EQ(Ffmpeg_ValueBefore("kB", "    1024kB time=00:00:04.00"), "1024");
    // The word right before "kB" is taken ("1024"), not an earlier number such as 12.
    EXPECT_EQ(Ffmpeg_ValueBefore("kB", "frame 12 size 1024kB"), "1024");
    EXPECT_EQ(Ffmpeg_ValueBefore("x", "no key here"), "");
}

// Ffmpeg_NextToken reads from a 1-based position. It returns the trimmed text up to the next
// separator and moves pos past that separator.
TEST(NextToken, MovesPastSeparator)
{
    // For "01: 02 :03", pos 1 gives "01" and moves to 4, just past the colon at 3. The next call
    // gives " 02 " trimmed to "02". The last token has no separator after it and leaves pos at 12,
    // two past the tenth character. A call from there returns empty and does not move pos.
    int32_t pos = 1;
    EXPECT_EQ(Ffmpeg_NextToken("01: 02 :03", pos, ":"), "01");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(Ffmpeg_NextToken("01: 02 :03", pos, ":"), "02");
    EXPECT_EQ(Ffmpeg_NextToken("01: 02 :03", pos, ":"), "03");
    EXPECT_EQ(pos, 12);
    EXPECT_EQ(Ffmpeg_NextToken("01: 02 :03", pos, ":"), "");
    EXPECT_EQ(pos, 12);
    pos = 1;
    EXPECT_EQ(Ffmpeg_NextToken("a", pos, ":"), "a");
    EXPECT_EQ(Ffmpeg_NextToken("a", pos, ":"), "");
}

// Ffmpeg_StrToFloat takes the whole text as one plain decimal number, with leading blanks and an
// exponent allowed. Anything else returns the fallback: trailing words, a decimal comma, nan, inf,
// hex, and unit suffixes.
TEST(StrToFloat, PlainDecimalOnly)
{
    // Each case pairs an input with its result, and -7 stands for "refused".
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"29.97", 29.97}, {"  25", 25},  {"1e3", 1000}, {"-2.5", -2.5}, {"25 tbr", -7}, {"", -7},
        {"29,97", -7},    {"nan", -7},   {"inf", -7},   {"0x10", -7},   {"1k", -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_StrToFloat(c.text, -7), c.value) << c.text;
    // A string of 256 digits is refused as well.
    EXPECT_EQ(Ffmpeg_StrToFloat(std::string(256, '1'), -7), -7);
}

// Ffmpeg_ParseClock turns H:M:S.ss into seconds. For example, 01:02:03.45 is 3600 + 120 + 3.45 =
// 3723.45.
TEST(ParseClock, Seconds)
{
    EXPECT_DOUBLE_EQ(Ffmpeg_ParseClock("01:02:03.45"), 3723.45);
    EXPECT_DOUBLE_EQ(Ffmpeg_ParseClock("00:00:05.00"), 5);
    // The part after the point is read as hundredths, as the converter prints it, so ".5" is 5
    // hundredths and the result is 5.05 rather than 5.5.
    EXPECT_DOUBLE_EQ(Ffmpeg_ParseClock("00:00:05.5"), 5.05);
    EXPECT_DOUBLE_EQ(Ffmpeg_ParseClock(""), 0);
    EXPECT_DOUBLE_EQ(Ffmpeg_ParseClock("N/A"), 0);
    // A negative hour gives a negative result; the progress parser then reports nothing for such a
    // time (see NothingWithoutAPosition).
    EXPECT_LT(Ffmpeg_ParseClock("-577014:32"), 0);
}

// One recorded callback: the position in seconds and the size in kB.
struct ProgressCall {
    double seconds;
    int64_t size;

    // The defaulted comparison lets whole vectors of calls be compared with EXPECT_EQ.
    bool operator==(const ProgressCall&) const = default;
};

// Lets googletest print a ProgressCall readably when a comparison fails.
void PrintTo(const ProgressCall& c, std::ostream* os)
{
    *os << "{" << c.seconds << " s, " << c.size << " kB}";
}

// calls and answer are declared before state, so they exist when state's initializer sets up the
// callback that captures this.
class Progress : public ::testing::Test {
protected:
    std::vector<ProgressCall> calls;
    // The value the callback returns. Setting it to false tests that a request to stop comes back
    // out of Parse.
    bool answer = true;
    // An immediately called lambda builds the state with on_progress already set, so each test
    // starts with a working callback.
    ffmpeg_progress_state state = [this] {
        ffmpeg_progress_state s;
        s.on_progress = [this](double seconds, int64_t kb) {
            calls.push_back({seconds, kb});
            return answer;
        };
        return s;
    }();
    // Returns what Ffmpeg_ParseProgress returns, which the tests show is the callback's answer, or
    // true when no call was made.
    bool Parse(std::string_view chunk) { return Ffmpeg_ParseProgress(chunk, &state); }
};

// A line ended by CR is complete: time=00:00:04.00 gives 4 s and size=1024kB gives 1024.
TEST_F(Progress, StatusLineReachesCallback)
{
    EXPECT_TRUE(Parse("frame=  100 fps=0.0 q=-1.0 size=    1024kB time=00:00:04.00 bitrate=2097.2kbits/s\r"));
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{4.0, 1024}}));
}

// "KiB" is read the same as "kB", with no change of scale.
TEST_F(Progress, NewerConvertersPrintKiB)
{
    Parse("size=     512KiB time=00:00:01.50 bitrate= 2796.2kbits/s\r");
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{1.5, 512}}));
}

// No call is made without a position greater than zero: no time, a zero time, or a negative one. A
// non-status line makes no call either, and each of these returns true.
TEST_F(Progress, NothingWithoutAPosition)
{
    EXPECT_TRUE(Parse("size=    1024kB bitrate=2097.2kbits/s\r"));
    EXPECT_TRUE(Parse("size=       0kB time=00:00:00.00 bitrate=N/A\r"));
    EXPECT_TRUE(Parse("size=N/A time=-577014:32:22.77 bitrate=N/A\r"));
    EXPECT_TRUE(Parse("Input #0, lavfi, from 'testsrc':\n"));
    EXPECT_TRUE(calls.empty());
}

// An unreadable size counts as 0 kB but still reports the time. The callback's false is returned
// by Parse.
TEST_F(Progress, UnreadableSizeIsZeroAndStopIsPassedOn)
{
    answer = false;
    EXPECT_FALSE(Parse("size=N/A time=00:00:02.00 bitrate=N/A\r"));
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{2.0, 0}}));
}

// Several status lines in one piece, as short or fast conversions print
// them: the last complete one is the news, once per piece.
TEST_F(Progress, LastCompleteStatusLineOfAPieceCounts)
{
    // For example, the cut value case joins "00:01:2" and "3.50" into 00:01:23.50, that is 60 +
    // 23.5 = 83.5 s. In the same-line case, the later "size=N/A" line has no time, so the last
    // reported line is the first one. A time of 100 h gives 360000 s.
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<ProgressCall> want;
    } cases[] = {
        {"two lines in one piece", {"size=100kB time=00:00:01.00\rsize=900kB time=00:00:09.00\r"}, {{9, 900}}},
        {"value cut at the edge",
         {"size=   10kB time=00:01:2", "3.50 bitrate=  1.0kbits/s speed=10x\r"},
         {{83.5, 10}}},
        {"unfinished line after a complete one",
         {"size=  1kB time=00:00:01.00\rsize=  2kB time=00:00:0"},
         {{1, 1}}},
        {"line broken in three pieces", {"size=  7", "kB time=00:00:", "07.00\r"}, {{7, 7}}},
        {"lines ended by CR LF",
         {"size=1kB time=00:00:01.00\r\nsize=2kB time=00:00:02.00\r\n"},
         {{2, 2}}},
        // The converter's summary after its final status line.
        {"final status before the summary",
         {"size=  50kB time=00:00:10.00 bitrate= 41.0kbits/s\n"
          "video:40kB audio:9kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 2.1%\n"},
         {{10, 50}}},
        {"size and time from the same line",
         {"size=  5kB time=00:00:05.00\rsize=N/A\r"},
         {{5, 5}}},
        {"one call per piece", {"size=1kB time=00:00:01.00\r", "size=2kB time=00:00:02.00\r"}, {{1, 1}, {2, 2}}},
        {"hours above 99", {"size=1kB time=100:00:00.00\r"}, {{360000, 1}}},
        {"no line yet complete", {"size=1kB time=00:00:01.00"}, {}},
    };
    // calls and the tail are cleared for each case, because the tail would otherwise carry the
    // previous case's unfinished line into this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // tail holds the text after the last line end of the chunks fed so far.
        state.tail.clear();
        for (const std::string& chunk : c.chunks)
            EXPECT_TRUE(Parse(chunk));
        EXPECT_EQ(calls, c.want);
    }
}

// After 40000 characters with no line end, the tail is kept below 20000 and the started line is
// thrown away. So "size=1kB time=00:00:01.00 " never reports, even when the CR arrives; only the
// next complete line reports 3 s and 3 kB.
TEST_F(Progress, AnOverlongLineIsDropped)
{
    Parse("size=1kB time=00:00:01.00 ");
    Parse(std::string(40000, 'x'));
    EXPECT_LT(state.tail.size(), 20000u);
    EXPECT_TRUE(Parse("\rsize=3kB time=00:00:03.00\r"));
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{3, 3}}));
}

// A state without on_progress, or no state at all, is not an error: parsing goes on and returns
// true.
TEST(ProgressWithoutCallback, GoesOn)
{
    ffmpeg_progress_state none;
    EXPECT_TRUE(Ffmpeg_ParseProgress("size=1kB time=00:00:02.00\r", &none));
    EXPECT_TRUE(Ffmpeg_ParseProgress("size=1kB time=00:00:02.00\r", nullptr));
}

// Ffmpeg_CollectOutput appends each chunk to the string in the order given and returns true; an
// empty chunk changes nothing.
TEST(CollectOutput, AppendsInArrivalOrder)
{
    std::string all;
    EXPECT_TRUE(Ffmpeg_CollectOutput("abc", &all));
    EXPECT_TRUE(Ffmpeg_CollectOutput("", &all));
    EXPECT_TRUE(Ffmpeg_CollectOutput("def", &all));
    EXPECT_EQ(all, "abcdef");
}

// Converter reports as ffmpeg prints them, reduced to the lines the probe reads.
std::string Report(const std::string& video_line, const std::string& audio_line,
                   const std::string& duration = "00:01:02.50")
{
    // Lines end in CR LF. The report holds the banner, the input header and the duration line; a
    // stream line is added only for a non-empty description, and it ends with the line the
    // converter prints when no output is given.
    std::string r = "ffmpeg version 5.1\r\nInput #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':\r\n"
                    "  Duration: " + duration + ", start: 0.000000, bitrate: 1334 kb/s\r\n";
    if (!video_line.empty())
        r += "  Stream #0:0(und): Video: " + video_line + "\r\n";
    if (!audio_line.empty())
        r += "  Stream #0:1(und): Audio: " + audio_line + "\r\n";
    return r + "At least one output file must be specified\r\n";
}

// 00:01:02.50 gives 62.5 s. The frames are 62.5 × 25 = 1562.5. format stays empty because the
// report line does not fill it.
TEST(ParseReport, VideoStream)
{
    media_info info;
    ASSERT_TRUE(Ffmpeg_ParseReport(
        Report("h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 1205 kb/s, 25 fps, 25 tbr, 90k tbn, 50 tbc", ""),
        info));
    EXPECT_DOUBLE_EQ(info.duration, 62.5);
    EXPECT_EQ(info.video_codec, "h264");
    EXPECT_EQ(info.video_codec_text, "h264");
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_EQ(info.frame_rate, 25);
    EXPECT_EQ(info.frames, 1562); // 1562.5 goes to the even neighbour
    EXPECT_TRUE(info.has_video);
    EXPECT_TRUE(info.video_ok);
    EXPECT_FALSE(info.has_audio);
    EXPECT_TRUE(info.format.empty());
}

// The picture size is found in whichever field holds it, even when the pixel format's parentheses
// contain commas or, as in rawvideo, there is no pixel format field at all.
TEST(ParseReport, PictureSizeBesidePixelFormatsWithCommas)
{
    const char* lines[] = {
        "h264 (High), yuv420p(tv, bt709), 1280x720 [SAR 1:1 DAR 16:9], 1205 kb/s, 25 fps, 25 tbr, 90k tbn",
        "h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 1280x720 [SAR 1:1 DAR 16:9], 25 fps, "
        "25 tbr, 12800 tbn (default)",
        "mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 1280x720 [SAR 1:1 DAR 16:9], 25 tbr",
        "rawvideo, 1280x720, 25 tbr", // size in the second field
    };
    for (const char* line : lines) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(line, ""), info));
        EXPECT_EQ(info.width, 1280) << line;
        EXPECT_EQ(info.height, 720) << line;
        EXPECT_EQ(info.frame_rate, 25) << line;
        EXPECT_TRUE(info.has_video) << line;
    }
}

// An mpeg4 stream whose tag reads XVID, in any letter case, is named xvid, and a DIVX tag gives
// divx. Any other tag keeps mpeg4, and an XVID tag on a codec other than mpeg4 does not rename it.
TEST(ParseReport, XvidAndDivxTags)
{
    const struct {
        const char* line;
        const char* codec;
    } cases[] = {
        {"mpeg4 (Advanced Simple Profile) (XVID / 0x44495658), yuv420p, 320x240, 25 tbr", "xvid"},
        {"mpeg4 (Simple Profile) (xViD / 0x44495658), yuv420p, 320x240, 25 tbr", "xvid"},
        {"mpeg4 (Simple Profile) (DIVX / 0x58564944), yuv420p, 320x240, 25 tbr", "divx"},
        {"mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 320x240, 25 tbr", "mpeg4"},
        {"h264 (XVID), yuv420p, 320x240, 25 tbr", "h264"},
    };
    for (const auto& c : cases) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(c.line, ""), info));
        EXPECT_EQ(info.video_codec, c.codec) << c.line;
    }
}

// Channels come from a named layout (mono 1, stereo 2, quad 4), from "N channels", or from a
// layout of numbers joined by points whose parts add up. For example, 5.1 gives 6, 22.2 gives 24,
// and 7.1.4 gives 12. Text that is none of these gives 0 channels but still counts as audio.
TEST(ParseReport, AudioChannels)
{
    const struct {
        const char* line;
        int channels;
    } cases[] = {
        {"aac (LC), 44100 Hz, stereo, fltp, 128 kb/s", 2},
        {"aac (LC), 44100 Hz, mono, fltp", 1},
        {"ac3, 44100 Hz, 5.1(side), fltp, 448 kb/s", 6},
        {"pcm_s16le, 44100 Hz, 6 channels, s16", 6},
        {"aac (LC), 44100 Hz", 0},
        {"pcm_s16le, 44100 Hz, quad, s16", 4},
        {"pcm_s16le, 44100 Hz, 5.0(side), s16", 5},
        {"pcm_s16le, 44100 Hz, 6.1, s16", 7},
        {"pcm_s16le, 44100 Hz, 7.1(wide), s16", 8},
        {"pcm_s16le, 44100 Hz, 3 channels (FL+FR+LFE), s16", 3},
        // Every "X.Y" layout has X + Y channels, whatever its qualifier.
        {"aac (LC) (mp4a / 0x6134706D), 44100 Hz, 2.1, fltp, 130 kb/s (default)", 3},
        {"pcm_s16le, 44100 Hz, 3.0, s16", 3},
        {"pcm_s16le, 44100 Hz, 3.0(back), s16", 3},
        {"pcm_s16le, 44100 Hz, 3.1, s16", 4},
        {"pcm_s16le, 44100 Hz, 4.0, s16", 4},
        {"pcm_s16le, 44100 Hz, 4.1, s16", 5},
        {"pcm_s16le, 44100 Hz, 5.0, s16", 5},
        {"ac3, 44100 Hz, 5.1, fltp, 448 kb/s", 6},
        {"pcm_s16le, 44100 Hz, 6.0, s16", 6},
        {"pcm_s16le, 44100 Hz, 6.0(front), s16", 6},
        {"pcm_s16le, 44100 Hz, 6.1(back), s16", 7},
        {"pcm_s16le, 44100 Hz, 6.1(front), s16", 7},
        {"pcm_s16le, 44100 Hz, 7.0, s16", 7},
        {"pcm_s16le, 44100 Hz, 7.0(front), s16", 7},
        {"dts (DTS-HD MA), 44100 Hz, 7.1, s32p (24 bit)", 8},
        {"pcm_s16le, 44100 Hz, 7.1(wide-side), s16", 8},
        {"pcm_s16le, 44100 Hz, 22.2, s16", 24},
        {"pcm_s16le, 44100 Hz, 5.1.2, s16", 8},
        {"pcm_s16le, 44100 Hz, 7.1.4(back), s16", 12},
        // Named layouts.
        {"pcm_s16le, 44100 Hz, quad(side), s16", 4},
        {"pcm_s16le, 44100 Hz, hexagonal, s16", 6},
        {"pcm_s16le, 44100 Hz, octagonal, s16", 8},
        {"pcm_s16le, 44100 Hz, downmix, s16", 2},
        {"pcm_s16le, 44100 Hz, hexadecagonal, s16", 16},
        {"pcm_s16le, 44100 Hz, 2 channels (FL+LFE), s16", 2},
        // Not layouts.
        {"pcm_s16le, 44100 Hz, 1..1, s16", 0},
        {"pcm_s16le, 44100 Hz, .1, s16", 0},
        {"pcm_s16le, 44100 Hz, 5.x, s16", 0},
        {"pcm_s16le, 44100 Hz, many channels, s16", 0},
        {"pcm_s16le, 44100 Hz, stereophonic, s16", 0},
    };
    for (const auto& c : cases) {
        media_info info;
        // A 2.5 s report makes the sample count 2.5 × 44100 = 110250 for every layout.
        ASSERT_TRUE(Ffmpeg_ParseReport(Report("", c.line, "00:00:02.50"), info));
        EXPECT_EQ(info.channels, c.channels) << c.line;
        EXPECT_EQ(info.sample_rate, 44100) << c.line;
        EXPECT_EQ(info.samples, 110250) << c.line;
        EXPECT_TRUE(info.has_audio);
        EXPECT_FALSE(info.has_video);
    }
}

// A report whose first video stream carries side data, as phone recordings do.
std::string RotatedReport(const std::string& video_line, const std::string& side_data)
{
    // Lines end in a bare LF here. The video stream carries side data under its metadata, and the
    // audio stream carries a display matrix of its own, which the picture must not take.
    return "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'phone.mp4':\n"
           "  Metadata:\n"
           "    major_brand     : qt  \n"
           "  Duration: 00:00:10.00, start: 0.000000, bitrate: 17000 kb/s\n"
           "  Stream #0:0[0x1](und): Video: " + video_line + "\n"
           "    Metadata:\n"
           "      handler_name    : Core Media Video\n"
           "    Side data:\n"
           "      " + side_data + "\n"
           "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 189 kb/s (default)\n"
           "    Side data:\n"
           "      displaymatrix: rotation of -90.00 degrees\n"
           "At least one output file must be specified\n";
}

// The rotation is brought into 0 to 359: -90 gives 270, -270 gives 90, and 450 gives 90. An
// unreadable angle gives 0. At 90 or 270 the shown size swaps, so 1920x1080 becomes 1080x1920.
TEST(ParseReport, DisplayRotationTurnsTheShownSize)
{
    const std::string line = "h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 1920x1080, "
                             "17000 kb/s, 29.97 fps, 29.97 tbr, 600 tbn (default)";
    const struct {
        const char* side_data;
        int rotation;
        int width, height;
    } cases[] = {
        {"displaymatrix: rotation of -90.00 degrees", 270, 1080, 1920},
        {"displaymatrix: rotation of 90.00 degrees", 90, 1080, 1920},
        {"displaymatrix: rotation of 270.00 degrees", 270, 1080, 1920},
        {"displaymatrix: rotation of -270.00 degrees", 90, 1080, 1920},
        {"displaymatrix: rotation of 180.00 degrees", 180, 1920, 1080},
        {"displaymatrix: rotation of -180.00 degrees", 180, 1920, 1080},
        {"displaymatrix: rotation of -0.00 degrees", 0, 1920, 1080},
        {"displaymatrix: rotation of 450.00 degrees", 90, 1080, 1920},
        {"displaymatrix: rotation of nan degrees", 0, 1920, 1080},
        // Other side data of the video stream; the audio stream's matrix
        // below is not the picture's.
        {"cpb: bitrate max/min/avg: 0/0/0 buffer size: 0 vbv_delay: N/A", 0, 1920, 1080},
    };
    for (const auto& c : cases) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(RotatedReport(line, c.side_data), info)) << c.side_data;
        EXPECT_EQ(info.rotation, c.rotation) << c.side_data;
        EXPECT_EQ(info.width, c.width) << c.side_data;
        EXPECT_EQ(info.height, c.height) << c.side_data;
        EXPECT_TRUE(info.video_ok) << c.side_data;
    }
}

// A sample aspect ratio scales the width and rounds it to the nearest even number: 720 × 64/45 =
// 1024, 720 × 32/27 = 853.33 gives 854, and 720 × 12/11 = 785.45 gives 786. The height never
// changes.
TEST(ParseReport, SampleAspectRatioGivesTheShownWidth)
{
    const struct {
        const char* line;
        int width, height;
    } cases[] = {
        {"mpeg2video (Main), yuv420p(tv, progressive), 720x576 [SAR 64:45 DAR 16:9], 25 fps, 25 tbr", 1024, 576},
        {"mpeg2video (Main), yuv420p(tv, progressive), 720x576 [SAR 16:15 DAR 4:3], 25 fps, 25 tbr", 768, 576},
        // 853.33 and 872.73: to the nearest even width.
        {"mpeg2video (Main), yuv420p(tv, top first), 720x480 [SAR 32:27 DAR 16:9], 29.97 fps, 29.97 tbr", 854, 480},
        {"h264 (High), yuv420p(tv, bt470bg, top first), 720x576 [SAR 12:11 DAR 15:11], 25 fps, 25 tbr", 786, 576},
        {"mpeg2video (Main), yuv420p, 720x480 [SAR 8:9 DAR 4:3], 29.97 fps, 29.97 tbr", 640, 480},
        {"h264 (High), yuv420p, 1440x1080 [SAR 4:3 DAR 16:9], 25 fps, 25 tbr", 1920, 1080},
        // The Matroska demuxer writes the ratio as a field of its own.
        {"vp8, yuv420p(tv, progressive), 720x576, SAR 64:45 DAR 16:9, 25 fps, 25 tbr, 1k tbn", 1024, 576},
        // Square, unknown or unreadable ratios keep the coded width.
        {"h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr", 1280, 720},
        {"h264 (High), yuv420p, 1280x720 [SAR 0:1 DAR 0:1], 25 fps, 25 tbr", 1280, 720},
        {"h264 (High), yuv420p, 1280x720 [SAR 3 DAR 16:9], 25 fps, 25 tbr", 1280, 720},
        {"h264 (High), yuv420p, 1280x720, 25 fps, 25 tbr", 1280, 720},
        {"h264 (High), yuv420p, 1280x720 [SAR 99999999:1 DAR 16:9], 25 fps, 25 tbr", 1280, 720},
    };
    for (const auto& c : cases) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(c.line, ""), info)) << c.line;
        EXPECT_EQ(info.width, c.width) << c.line;
        EXPECT_EQ(info.height, c.height) << c.line;
        EXPECT_TRUE(info.video_ok) << c.line;
    }

    // Scaled first, then turned.
    media_info info;
    // Scaling comes first: 720x576 becomes 1024x576, and the -90 rotation then swaps it to
    // 576x1024.
    ASSERT_TRUE(Ffmpeg_ParseReport(RotatedReport("h264 (High), yuv420p, 720x576 [SAR 64:45 DAR 16:9], 25 fps, 25 tbr",
                                                 "displaymatrix: rotation of -90.00 degrees"),
                                   info));
    EXPECT_EQ(info.width, 576);
    EXPECT_EQ(info.height, 1024);
}

// A stream marked "(attached pic)" is not the video. With only a cover, no video is reported:
// width 0, no rate and no codec, while the audio is still read.
TEST(ParseReport, CoverPictureIsNotTheVideo)
{
    const std::string music =
        "Input #0, mp3, from 'song.mp3':\n"
        "  Duration: 00:03:12.04, start: 0.025057, bitrate: 320 kb/s\n"
        "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 320 kb/s\n"
        "  Stream #0:1: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600 [SAR 1:1 DAR 1:1], "
        "90k tbr, 90k tbn (attached pic)\n"
        "    Metadata:\n"
        "      comment         : Cover (front)\n"
        "At least one output file must be specified\n";
    media_info info;
    ASSERT_TRUE(Ffmpeg_ParseReport(music, info));
    EXPECT_FALSE(info.has_video);
    EXPECT_FALSE(info.video_ok);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.frame_rate, 0);
    EXPECT_EQ(info.video_codec, "");
    EXPECT_TRUE(info.audio_ok);
    EXPECT_EQ(info.channels, 2);

    // A cover before the real picture: the picture counts, with its own side data.
    const std::string film =
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'film.m4v':\n"
        "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s\n"
        "  Stream #0:0[0x0]: Video: png, rgb24(pc), 300x300 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)\n"
        "  Stream #0:1[0x1](und): Video: h264 (Main), yuv420p(tv, bt709), 640x360 [SAR 1:1 DAR 16:9], 800 kb/s, "
        "23.98 fps, 23.98 tbr, 24k tbn (default)\n"
        "    Side data:\n"
        "      displaymatrix: rotation of 90.00 degrees\n"
        "  Stream #0:2[0x2](und): Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s (default)\n";
    // info is reused from the first parse, and the second parse sets every checked field anew. The
    // png cover is skipped, and the h264 stream is scaled by its square ratio, then turned:
    // 640x360 becomes 360x640. Its 23.98 rate comes back as 24000/1001.
    ASSERT_TRUE(Ffmpeg_ParseReport(film, info));
    EXPECT_EQ(info.video_codec, "h264");
    EXPECT_EQ(info.width, 360);
    EXPECT_EQ(info.height, 640);
    EXPECT_EQ(info.frame_rate, 24000.0 / 1001.0);
    EXPECT_EQ(info.pixel_format, "yuv420p");
    EXPECT_TRUE(info.video_ok);
}

// The pixel format is the name in the second field, cut before any parenthesis. With rawvideo the
// second field is the size, so the pixel format is empty while the size is still read.
TEST(ParseReport, PixelFormat)
{
    const struct {
        const char* line;
        const char* format;
    } cases[] = {
        {"h264 (High), yuv420p, 320x240, 25 fps, 25 tbr", "yuv420p"},
        {"h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 320x240, 25 fps", "yuv420p"},
        {"hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67), 320x240, 25 fps",
         "yuv420p10le"},
        {"h264 (High 10), yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive), 320x240 [SAR 1:1 DAR 4:3], "
         "25 fps",
         "yuv420p10le"},
        {"h264 (High 4:2:2), yuv422p(progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps", "yuv422p"},
        {"mjpeg (Baseline), yuvj422p(pc, bt470bg/unknown/unknown), 320x240, 25 tbr", "yuvj422p"},
        {"prores (HQ) (apch / 0x68637061), yuv422p10le(tv, bt709, progressive), 320x240, 25 fps", "yuv422p10le"},
        {"png, rgb24(pc), 320x240, 25 tbr", "rgb24"},
        // Without a pixel format field there is none to name.
        {"rawvideo, 320x240, 25 tbr", ""},
    };
    for (const auto& c : cases) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(c.line, ""), info)) << c.line;
        EXPECT_EQ(info.pixel_format, c.format) << c.line;
        EXPECT_EQ(info.width, 320) << c.line;
    }
}

// A positive "fps" value wins, and otherwise "tbr" is used; "tbn" never is. A "k" suffix
// multiplies by 1000, so 1.5k gives 1500, and a bare "k" reads as 0.
TEST(ParseReport, FrameRateFromFpsElseTbr)
{
    const struct {
        const char* rates; // the rate fields of a stream line
        double frame_rate;
    } cases[] = {
        {"25 fps, 25 tbr, 90k tbn", 25},
        // Interlaced: the stream's own rate, not the field rate.
        {"25 fps, 50 tbr, 90k tbn", 25},
        {"29.87 fps, 30 tbr, 90k tbn", 29.87},
        // A variable-rate recording: no "fps", and the converter's guess.
        {"1k tbr, 1k tbn", 1000},
        {"30 tbr, 1k tbn", 30},
        {"1.5k tbr, 1k tbn", 1500},
        {"k tbr, 1k tbn", 0},
        {"0 fps, 25 tbr", 25},
        {"1k fps, 1k tbr", 1000},
        {"12800 tbn", 0},
    };
    for (const auto& c : cases) {
        media_info info;
        const std::string line = std::string("h264, yuv420p, 320x240, ") + c.rates;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(line, ""), info)) << c.rates;
        EXPECT_DOUBLE_EQ(info.frame_rate, c.frame_rate) << c.rates;
        // Without audio, a variable-rate recording is still a video.
        EXPECT_EQ(info.has_video, c.frame_rate > 0) << c.rates;
    }
}

// Only a rate from "fps" is the stream's own; one from "tbr" is marked as
// the converter's guess, which a time base ("1k") shows up as.
TEST(ParseReport, AGuessedRateIsMarked)
{
    // Only a report was parsed here, so average_frame_rate stays 0 and measured stays false.
    const struct {
        const char* rates;
        double frame_rate;
        bool guessed;
    } cases[] = {
        {"25 fps, 25 tbr, 90k tbn", 25, false},
        {"29.97 fps, 59.94 tbr, 90k tbn", 30000.0 / 1001.0, false},
        {"1k tbr, 1k tbn", 1000, true},
        {"30 tbr, 1k tbn", 30, true},
        {"0 fps, 25 tbr", 25, true},
    };
    for (const auto& c : cases) {
        media_info info;
        const std::string line =
            std::string("h264 (High), yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], ") + c.rates;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(line, ""), info)) << c.rates;
        EXPECT_DOUBLE_EQ(info.frame_rate, c.frame_rate) << c.rates;
        EXPECT_EQ(info.frame_rate_guessed, c.guessed) << c.rates;
        EXPECT_EQ(info.average_frame_rate, 0) << c.rates;
        EXPECT_FALSE(info.measured) << c.rates;
    }
    // A variable-rate screen recording as the converter reports it.
    media_info info;
    // A guessed rate of 1000 from "1k tbr" is the time base showing through, and it makes
    // Ffmpeg_NeedsMeasure ask for a read of the file.
    ASSERT_TRUE(Ffmpeg_ParseReport(
        "Input #0, matroska,webm, from 'screen.mkv':\n  Metadata:\n    ENCODER         : Lavf59.27.100\n"
        "  Duration: 00:00:01.96, start: 0.000000, bitrate: 18 kb/s\n"
        "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 64x48 [SAR 1:1 DAR 4:3], 1k tbr, 1k tbn\n"
        "    Metadata:\n      DURATION        : 00:00:01.961000000\n",
        info));
    EXPECT_DOUBLE_EQ(info.frame_rate, 1000);
    EXPECT_TRUE(info.frame_rate_guessed);
    EXPECT_TRUE(Ffmpeg_NeedsMeasure(info));
}

// The colours in the pixel format's parentheses: one name for all three
// properties, or matrix/primaries/transfer.
TEST(ParseReport, ColourTransferAndPrimaries)
{
    // The three names separated by slashes are matrix, primaries and transfer, and a single name
    // stands for all three. In these cases only the smpte2084 and arib-std-b67 transfers count as
    // HDR; bt2020 primaries with the bt2020-10 transfer do not.
    const struct {
        const char* format;
        const char* primaries;
        const char* transfer;
        bool hdr;
    } cases[] = {
        {"yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive)", "bt2020", "smpte2084", true},
        {"yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67)", "bt2020", "arib-std-b67", true},
        {"yuv420p10le(bt2020nc/bt2020/smpte2084)", "bt2020", "smpte2084", true},
        {"yuv420p10le(tv, bt2020nc/bt2020/bt2020-10, progressive)", "bt2020", "bt2020-10", false},
        {"yuv420p(tv, bt709, progressive)", "bt709", "bt709", false},
        {"yuv420p(tv, bt709, top first)", "bt709", "bt709", false},
        {"yuv420p(pc, bt470bg/unknown/unknown)", "unknown", "unknown", false},
        {"yuv420p(tv, bt470bg/bt470bg/smpte170m)", "bt470bg", "smpte170m", false},
        {"yuv420p(tv, progressive)", "", "", false},
        {"yuv422p(progressive)", "", "", false},
        {"yuv420p(tv)", "", "", false},
        {"yuv420p", "", "", false},
    };
    for (const auto& c : cases) {
        media_info info;
        const std::string line = std::string("hevc (Main 10), ") + c.format + ", 320x240 [SAR 1:1 DAR 4:3], 25 fps";
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(line, ""), info)) << c.format;
        EXPECT_EQ(info.color_primaries, c.primaries) << c.format;
        EXPECT_EQ(info.color_transfer, c.transfer) << c.format;
        EXPECT_EQ(Ffmpeg_IsHdr(info), c.hdr) << c.format;
        EXPECT_EQ(info.width, 320) << c.format;
    }
}

// The field order on the stream line: the field shown first. "Coded first
// (swapped)" is named by writers that mean opposite things by it (the
// converter writes "bottom coded first" for bottom-first frames, its own
// description says top is shown first): the decoded frames tell instead.
TEST(ParseReport, FieldOrder)
{
    // Top first, bottom first and progressive are known. A "coded first (swapped)" wording, or no
    // field order at all, leaves progressive with known false, and Ffmpeg_NeedsFieldsRead then
    // asks for the frames to be read.
    const struct {
        const char* format;
        ffmpeg_fields fields;
        bool known;
    } cases[] = {
        {"yuv420p(tv, top first)", ffmpeg_fields::top_first, true},
        {"yuv420p(tv, bt709, top first)", ffmpeg_fields::top_first, true},
        {"yuv422p10le(tv, bt709/bt709/bt709, bottom first)", ffmpeg_fields::bottom_first, true},
        {"yuv411p(bottom first)", ffmpeg_fields::bottom_first, true},
        {"yuv420p(tv, top coded first (swapped))", ffmpeg_fields::progressive, false},
        {"yuv420p(bottom coded first (swapped))", ffmpeg_fields::progressive, false},
        {"yuv420p(tv, bt709, progressive)", ffmpeg_fields::progressive, true},
        {"yuv420p(tv)", ffmpeg_fields::progressive, false},
        {"yuv420p", ffmpeg_fields::progressive, false},
    };
    for (const auto& c : cases) {
        media_info info;
        const std::string line = std::string("mpeg2video (Main), ") + c.format + ", 1920x1080 [SAR 1:1 DAR 16:9], 25 fps";
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(line, ""), info)) << c.format;
        EXPECT_EQ(info.fields, c.fields) << c.format;
        EXPECT_EQ(info.fields_known, c.known) << c.format;
        EXPECT_EQ(Ffmpeg_NeedsFieldsRead(info), !c.known) << c.format;
        EXPECT_EQ(info.width, 1920) << c.format;
        EXPECT_EQ(info.frame_rate, 25) << c.format;
    }
}

// The short read of an input's first second: whether its sound starts
// after its picture, by the first packet times of each.
TEST(ParseAudioLate, FirstPacketTimes)
{
    // "#tb N: 1/D" gives stream N a time base of 1/D seconds, and "#media_type N" names the
    // stream. Stream 0 counts in twelve-thousand-eight-hundredths and stream 1 in 1/44100.
    const std::string header = "#extradata 0:       39, 0xe26e0a21\n#software: Lavf59.27.100\n"
                               "#tb 0: 1/12800\n#media_type 0: video\n#codec_id 0: h264\n"
                               "#tb 1: 1/44100\n#media_type 1: audio\n#codec_id 1: aac\n";
    // Packet lines give the stream, the decoding time and then the presentation time. The earliest
    // presentation time here is 0, in stream 0's time base.
    const std::string video = "0,      -1024,          0,      512,     4480, 0x0ae12be4\n"
                              "0,       -512,       1024,      512,      129, 0x58e841c9, F=0x0\n";
    // Audio at 66150/44100 = 1.5 s is late, 1764/44100 = 0.04 s is not, and 2646/44100 = 0.06 s
    // is. In the B-frame cases the earliest picture is at 512/12800 = 0.04 s, so sound at 0.04 s
    // is on time and sound at 1 s is late. A presentation time of INT64_MIN falls back to the
    // decoding time of 1.5 s.
    const struct {
        const char* what;
        std::string packets;
        bool late;
    } cases[] = {
        {"together", header + video + "1,      -1024,      -1024,     1024,      6, 0x1\n", false},
        {"sound 1.5 s late", header + video + "1,      66150,      66150,     1024,      6, 0x1\n", true},
        {"sound not within the read", header + video, true},
        {"sound 40 ms late", header + video + "1,       1764,       1764,     1024,      6, 0x1\r\n", false},
        {"sound 60 ms late", header + video + "1,       2646,       2646,     1024,      6, 0x1\n", true},
        // The picture's first time is its earliest, not its first packet's.
        {"B-frames first", header + "0,       2048,      25600,  512,  9, 0x2\n0,  2560,   512, 512, 9, 0x3\n" +
                               "1,       1764,       1764,     1024,      6, 0x1\n",
         false},
        // The first packet is shown two seconds in; the sound one second in
        // is late to the picture shown first.
        {"B-frames, sound late to the earliest picture",
         header + "0,       2048,      25600,  512,  9, 0x2\n0,  2560,   512, 512, 9, 0x3\n" +
             "1,      44100,      44100,     1024,      6, 0x1\n",
         true},
        {"picture late", header + "1,  0,  0,  1024,  6, 0x1\n0,  19200,  19200,  512,  9, 0x2\n", false},
        {"no picture within the read", header + "1,  0,  0,  1024,  6, 0x1\n", false},
        {"MPEG-TS", "#tb 0: 1/90000\n#media_type 0: video\n#tb 1: 1/90000\n#media_type 1: audio\n"
                    "0,      -2698,        902,     3600,    36198, 0x4db9ed83, S=2,        1,       40\n"
                    "1,          0,          0,     2160,     1152, 0x28198eeb, S=1,        1\n",
         false},
        {"a packet without a time takes its decoding time",
         header + video + "1,  66150,  -9223372036854775808,  1024,  6, 0x1\n", true},
        {"nothing", "", false},
        {"an error instead", "late.mp4: No such file or directory\n", false},
        // Packets of a stream whose time base was not listed count nothing.
        {"no time base", "#media_type 0: video\n0,  0,  0,  512,  9, 0x2\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_ParseAudioLate(c.packets), c.late) << c.what;
}

// A recording written to a pipe: no length, the streams there but not yet
// counted, and a reason to read it through.
TEST(ParseReport, ARecordingWithoutALengthIsMeasured)
{
    // Duration N/A gives a length of 0, but the size and sample rate are still read. A stated fps
    // is not a guess, yet the missing length alone makes a measure necessary.
    media_info info;
    ASSERT_TRUE(Ffmpeg_ParseReport(
        "Input #0, matroska,webm, from 'rec.webm':\n  Metadata:\n    ENCODER         : Lavf59.27.100\n"
        "  Duration: N/A, start: -0.007000, bitrate: N/A\n"
        "  Stream #0:0: Video: vp8, yuv420p(tv, progressive), 64x48, SAR 1:1 DAR 4:3, 25 fps, 25 tbr, 1k tbn\n"
        "  Stream #0:1: Audio: opus, 48000 Hz, mono, fltp\n",
        info));
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.sample_rate, 48000);
    EXPECT_FALSE(info.frame_rate_guessed);
    EXPECT_TRUE(Ffmpeg_NeedsMeasure(info));
    // What the read found makes it an ordinary recording.
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(2.0, 50, info));
    EXPECT_DOUBLE_EQ(info.duration, 2);
    EXPECT_TRUE(info.has_video && info.has_audio);
    EXPECT_FALSE(Ffmpeg_NeedsMeasure(info));
}

// Timestamps that start far from 0: some containers give the time of the
// last timestamp as the length, so such a length is measured; one that
// cannot count from 0 (shorter than the start) and MPEG streams are right.
TEST(ParseReport, ALengthThatMayCountFromZeroIsMeasured)
{
    // A length of 1006 s with a start of 999.979 may be the last timestamp rather than the span,
    // so it is measured. A start of 0.4 s against 30 s is tolerated, while 0.8 s is not. A length
    // shorter than its start, or an mpegts or mpeg container, is taken as the span.
    const struct {
        const char* container;
        const char* duration;
        const char* start;
        double start_time;
        bool measure;
    } cases[] = {
        {"matroska,webm", "00:16:46.00", "999.979000", 999.979, true},
        {"mov,mp4,m4a,3gp,3g2,mj2", "00:16:46.00", "999.978000", 999.978, true},
        {"matroska,webm", "00:00:06.00", "0.000000", 0, false},
        {"matroska,webm", "00:00:06.00", "-0.007000", -0.007, false},
        // Within what a length may stray anyway.
        {"mov,mp4,m4a,3gp,3g2,mj2", "00:00:30.00", "0.400000", 0.4, false},
        {"mov,mp4,m4a,3gp,3g2,mj2", "00:00:30.00", "0.800000", 0.8, true},
        // Shorter than its start: the span itself.
        {"flv", "00:00:06.03", "999.975000", 999.975, false},
        {"mpegts", "00:00:10.00", "3601.400000", 3601.4, false},
        // A long broadcast recording whose clock started early.
        {"mpegts", "02:00:00.00", "3601.400000", 3601.4, false},
        {"mpeg", "02:00:00.00", "3601.400000", 3601.4, false},
    };
    for (const auto& c : cases) {
        const std::string report = std::string("Input #0, ") + c.container + ", from 'in':\n  Duration: " +
                                   c.duration + ", start: " + c.start + ", bitrate: 40 kb/s\n"
                                   "  Stream #0:0: Video: h264, yuv420p(progressive), 320x240, 25 fps, 25 tbr\n"
                                   "  Stream #0:1: Audio: aac, 44100 Hz, stereo, fltp\n";
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(report, info)) << c.container << " " << c.duration;
        EXPECT_EQ(info.container, c.container);
        EXPECT_DOUBLE_EQ(info.start_time, c.start_time) << c.start;
        EXPECT_EQ(Ffmpeg_NeedsMeasure(info), c.measure) << c.container << " " << c.duration << " " << c.start;
        if (!c.measure)
            continue;
        // The read's length takes the report's place, and the counts follow.
        ASSERT_TRUE(Ffmpeg_ApplyMeasure(6.03, 151, info));
        EXPECT_DOUBLE_EQ(info.duration, 6.03);
        EXPECT_DOUBLE_EQ(info.audio_duration, 6.03);
        EXPECT_EQ(info.frames, 151);
        EXPECT_EQ(info.samples, static_cast<int64_t>(44100 * 6.03));
        EXPECT_FALSE(Ffmpeg_NeedsMeasure(info));
    }
}

// The converter prints rates with two decimals; the NTSC rates come back as
// their exact fractions, everything else as printed.
TEST(ParseReport, NtscRatesAreExactFractions)
{
    // Only 23.98, 29.97 and 59.94 map to N×1000/1001. Neighbours such as 23.97 or 59.93, and
    // 119.88 and 14.99, stay as printed, whether the rate came from fps or from tbr.
    const struct {
        const char* printed;
        double frame_rate;
    } cases[] = {
        {"23.98", 24000.0 / 1001.0}, {"29.97", 30000.0 / 1001.0}, {"59.94", 60000.0 / 1001.0},
        {"23.97", 23.97},            {"23.99", 23.99},            {"24", 24},
        {"29.96", 29.96},            {"30", 30},                  {"59.93", 59.93},
        {"60", 60},                  {"119.88", 119.88},          {"14.99", 14.99},
    };
    for (const auto& c : cases) {
        for (const char* unit : {" fps, 90k tbn", " tbr, 90k tbn"}) {
            media_info info;
            const std::string line = std::string("h264, yuv420p, 320x240, ") + c.printed + unit;
            ASSERT_TRUE(Ffmpeg_ParseReport(Report(line, ""), info)) << line;
            EXPECT_EQ(info.frame_rate, c.frame_rate) << line;
        }
    }
}

// Names are cut to 255 bytes, but never inside a character.
TEST(ParseReport, LongCodecNamesKeepWholeCharacters)
{
    // In UTF-8, é takes 2 bytes, € takes 3 and the note sign takes 4. "c" followed by é's fits 255
    // exactly (1 + 127 × 2). é's alone stop at 254, because a 128th would end at byte 256. "cc"
    // followed by € stops at 2 + 84 × 3 = 254, and "c" followed by the note sign stops at 1 + 63 ×
    // 4 = 253.
    const struct {
        std::string name;
        size_t kept;
    } cases[] = {
        {std::string(300, 'c'), 255},
        {"c" + Repeat("\u00e9", 150), 255},
        {Repeat("\u00e9", 150), 254},
        {Repeat("\u20ac", 100), 255},
        {"cc" + Repeat("\u20ac", 100), 254},
        {"c" + Repeat("\U0001F3B5", 100), 253},
    };
    for (const auto& c : cases) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report(c.name + ", yuv420p, 320x240, 25 tbr", c.name + ", 44100 Hz, mono"),
                                       info));
        EXPECT_EQ(info.video_codec, c.name.substr(0, c.kept));
        EXPECT_EQ(info.audio_codec, c.name.substr(0, c.kept));
        EXPECT_EQ(info.video_codec_text, info.video_codec);
    }
}

// With a zero or unknown length, neither stream counts as present, although its numbers such as
// width and sample rate are still filled in.
TEST(ParseReport, ZeroOrUnknownDurationHasNoStreams)
{
    for (const char* duration : {"00:00:00.00", "N/A"}) {
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(Report("h264, yuv420p, 320x240, 25 tbr", "aac, 44100 Hz, stereo", duration),
                                       info));
        EXPECT_EQ(info.duration, 0) << duration;
        EXPECT_FALSE(info.has_video) << duration;
        EXPECT_FALSE(info.has_audio) << duration;
        EXPECT_EQ(info.width, 320);
        EXPECT_EQ(info.sample_rate, 44100);
    }
}

// A codec named "none", in any letter case, still makes the stream present but not usable.
TEST(ParseReport, CodecNamedNone)
{
    media_info info;
    ASSERT_TRUE(Ffmpeg_ParseReport(Report("none, yuv420p, 320x240, 25 tbr", "NONE, 44100 Hz, mono"), info));
    EXPECT_TRUE(info.has_video);
    EXPECT_FALSE(info.video_ok);
    EXPECT_TRUE(info.has_audio);
    EXPECT_FALSE(info.audio_ok);
}

// A failed parse resets info: the width set beforehand and the leftover codec are cleared. The
// converter's duration line starts with two blanks, so one blank is not enough.
TEST(ParseReport, NoDurationLine)
{
    media_info info;
    info.width = 99;
    info.video_codec = "left over";
    EXPECT_FALSE(Ffmpeg_ParseReport("in.avi: Invalid data found when processing input\r\n", info));
    EXPECT_EQ(info.width, 0);
    EXPECT_TRUE(info.video_codec.empty());
    EXPECT_FALSE(Ffmpeg_ParseReport("", info));
    // One blank before "Duration:" is not the converter's duration line.
    EXPECT_FALSE(Ffmpeg_ParseReport(" Duration: 00:00:01.00\n", info));
}

// Numbers that cannot be read as plain values, or that are out of range, count as zero, and the
// streams then count as absent. The report itself is still accepted, unlike the negative values in
// NumbersNoFileHasAreRefused.
TEST(ParseReport, UnreadableNumbersCountZero)
{
    media_info info;
    ASSERT_TRUE(Ffmpeg_ParseReport(Report("h264, yuv420p, 99999999999x1e3, 1e400 tbr", "aac, lots Hz, mono"), info));
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.frame_rate, 0);
    EXPECT_EQ(info.frames, 0);
    EXPECT_EQ(info.sample_rate, 0);
    EXPECT_FALSE(info.has_video);
    EXPECT_FALSE(info.has_audio);
}



// ---------------------------------------------------------------------------
// Reports as the converter prints them, banner and tags included: only the
// input's own lines may count, never its name, its tags or the banner.

const std::string kBanner = "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
                            "  built with gcc 12 (Debian 12.2.0-14+deb12u1)\n"
                            "  configuration: --prefix=/usr --enable-gpl --enable-libx264\n"
                            "  libavutil      57. 28.100 / 57. 28.100\n";
// The converter's closing line; a duration line after it does not count (last case of
// NamesAndTagsAreNeverReadAsTheInputsLines).
const std::string kEnd = "At least one output file must be specified\n";

// The input header line. Its quoted name is where a name holding "Duration:" or line breaks can
// imitate the converter's own lines.
std::string Header(const std::string& name, const std::string& format = "mov,mp4,m4a,3gp,3g2,mj2")
{
    return "Input #0, " + format + ", from '" + name + "':\n";
}

// A duration line with a 2 s default, matching probe_want's default length.
std::string DurationLine(const std::string& clock = "00:00:02.00")
{
    return "  Duration: " + clock + ", start: 0.000000, bitrate: 130 kb/s\n";
}

// A 320x240 h264 stream line with square pixels, followed by stream metadata lines that must not
// be read as stream lines.
std::string VideoLine(const std::string& rates = "25 fps, 25 tbr, 12800 tbn")
{
    return "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 320x240 "
           "[SAR 1:1 DAR 4:3], 41 kb/s, " + rates + " (default)\n"
           "    Metadata:\n"
           "      handler_name    : VideoHandler\n"
           "      vendor_id       : [0][0][0][0]\n";
}

// lang goes into the parentheses unchanged, which lets a test put a whole stream line inside a
// language tag.
std::string AudioLine(const std::string& rate_and_layout = "44100 Hz, stereo", const std::string& lang = "und")
{
    return "  Stream #0:1[0x2](" + lang + "): Audio: aac (LC) (mp4a / 0x6134706D), " + rate_and_layout +
           ", fltp, 70 kb/s (default)\n"
           "    Metadata:\n"
           "      handler_name    : SoundHandler\n";
}

// A clip of 2 s with H.264 video and stereo AAC audio, tagged with `tags`
// (lines below the file's "  Metadata:").
std::string Clip(const std::string& name, const std::string& tags = "    encoder         : Lavf59.27.100\n")
{
    // Banner, header, file tags, the 2 s duration line, video, stereo audio and the closing line,
    // in the converter's order; this is what kClip expects.
    return kBanner + Header(name) + "  Metadata:\n" + tags + DurationLine() + VideoLine() + AudioLine() + kEnd;
}

// An MP3 of 2 s (audio only), tagged with `tags`.
std::string Song(const std::string& name, const std::string& tags, const std::string& stream_extra = "")
{
    // stream_extra follows the mono mp3 stream line, so tests can give that stream metadata lines.
    return kBanner + Header(name, "mp3") + "  Metadata:\n" + tags + DurationLine("00:00:02.04") +
           "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\n" + stream_extra + kEnd;
}

// The expected parse result. The defaults are kClip's: 2 s, 320x240 with no rotation, and stereo.
struct probe_want {
    bool ok = true;
    double duration = 2;
    int width = 320, height = 240; // 0: no video
    int channels = 2;              // 0: no audio
    int rotation = 0;
};

const probe_want kClip;
// A 2.04 s audio-only mono file: width and height 0, so no video.
const probe_want kSong{true, 2.04, 0, 0, 1};
// A refused report: the parse fails and every checked number stays zero.
const probe_want kRefused{false, 0, 0, 0, 0};

struct report_case {
    const char* what;
    std::string report;
    // When file is set, the overload given the file name is used; it must find the header for
    // exactly that name.
    std::string file; // the name the report was made for; empty: not known
    probe_want want;
};

// Each case parses into a fresh media_info, and checks that presence agrees with the size and
// channel count.
void CheckReports(const std::vector<report_case>& cases)
{
    for (const report_case& c : cases) {
        SCOPED_TRACE(c.what);
        media_info info;
        // A width of 99 set beforehand shows whether a refused or audio-only parse resets the
        // width to 0.
        info.width = 99;
        const bool ok = c.file.empty() ? Ffmpeg_ParseReport(c.report, info)
                                       : Ffmpeg_ParseReport(c.report, c.file, info);
        EXPECT_EQ(ok, c.want.ok);
        EXPECT_NEAR(info.duration, c.want.duration, 1e-9);
        EXPECT_EQ(info.has_video, c.want.width > 0);
        EXPECT_EQ(info.width, c.want.width);
        EXPECT_EQ(info.height, c.want.height);
        EXPECT_EQ(info.rotation, c.want.rotation);
        EXPECT_EQ(info.has_audio, c.want.channels > 0);
        EXPECT_EQ(info.channels, c.want.channels);
        if (!c.want.ok) {
            EXPECT_TRUE(info.video_codec.empty());
            EXPECT_TRUE(info.audio_codec.empty());
            EXPECT_EQ(info.sample_rate, 0);
        }
    }
}

TEST(ParseReport, NamesAndTagsAreNeverReadAsTheInputsLines)
{
    // The name itself holds "  Duration:", but on the header line, so it is not a duration line.
    const std::string spoof_name = "/media/x  Duration: 09:59:59.00, y.mp4";
    // This name holds line breaks, so the header spreads over lines that look like the converter's
    // own. Only with the name known can the parser step over them, and the file is then taken as
    // kSong.
    const std::string broken_name = "/media/x\n  Duration: 09:59:59.00, start: 0.000000, bitrate: 1 kb/s\n"
                                    "  Stream #0:7: Video: h264, yuv420p, 1920x1080, 25 fps, 25 tbr\ny.mp3";
    const std::string video_text = "x: Video: h264, yuv420p, 1920x1080, 25 fps";
    // Titles, comments, chapter titles and language tags, including tag values continued on lines
    // starting with " :", never add a duration or a stream. A display matrix named in a tag is not
    // side data. A second duration line, a missing header, a header for another name, or a
    // duration after the closing line refuses the report.
    CheckReports({
        {"an ordinary clip", Clip("/media/clip.mp4"), "", kClip},
        {"an ordinary clip, known by its name", Clip("/media/clip.mp4"), "/media/clip.mp4", kClip},
        {"lines ended by CR LF",
         [] {
             // Inserting a CR before each LF makes every line end in CR LF.
             std::string r = Clip("/media/clip.mp4");
             // After an insertion the LF has moved one place on, so the search resumes two places
             // past the insertion point, beyond the new pair.
             for (size_t at = r.find('\n'); at != std::string::npos; at = r.find('\n', at + 2))
                 r.insert(at, 1, '\r');
             return r;
         }(),
         "", kClip},
        {"a duration in the name", Clip(spoof_name), "", kClip},
        {"a duration in the name, known by it", Clip(spoof_name), spoof_name, kClip},
        {"a name with line breaks, known by it", Song(broken_name, "    encoder         : Lavf59.27.100\n"),
         broken_name, kSong},
        {"a title holding a duration line",
         Clip("/media/clip.mp4", "    title           :  Duration: 00:00:00.00\n"), "", kClip},
        {"a title holding a stream line", Song("/media/song.mp3", "    title           : " + video_text + "\n"), "",
         kSong},
        {"a title going on over further lines",
         Clip("/media/clip.mp4", "    title           : a\n"
                                 "                    :   Duration: 09:59:59.00, start: 0.000000\n"
                                 "                    :   Stream #0:0: Video: h264, yuv420p, 1920x1080, 25 fps\n"),
         "", kClip},
        {"a stream's comment holding a stream line",
         Song("/media/song.mp3", "", "    Metadata:\n      comment         : " + video_text + "\n"), "", kSong},
        {"a stream's comment going on over further lines",
         Song("/media/song.mp3", "",
              "    Metadata:\n      comment         : a\n"
              "                      :   Duration: 09:59:59.00\n"
              "                      :   Stream #0:1: Video: h264, yuv420p, 1920x1080, 25 fps, 25 tbr\n"),
         "", kSong},
        {"a chapter's title",
         kBanner + Header("/media/clip.mkv", "matroska,webm") + DurationLine() + "  Chapters:\n" +
             "    Chapter #0:0: start 0.000000, end 1.000000\n      Metadata:\n" +
             "        title           :   Duration: 09:59:59.00\n" + VideoLine() + AudioLine() + kEnd,
         "", kClip},
        {"a language tag holding a stream line",
         kBanner + Header("/media/song.mkv", "matroska,webm") + DurationLine() +
             AudioLine("44100 Hz, mono", "x): Video: h264, yuv420p, 1920x1080, 25 fps, 25 tbr, (y") + kEnd,
         "", {true, 2, 0, 0, 1}},
        {"a rotation tag is no side data",
         kBanner + Header("/media/clip.mp4") + DurationLine() + VideoLine() +
             "      comment         : displaymatrix: rotation of 90.00 degrees\n"
             "      displaymatrix: rotation of 90.00 degrees: a tag so named\n"
             "    Side data:\n      cpb: bitrate max/min/avg: 0/0/0 buffer size: 0 vbv_delay: N/A\n" + AudioLine() +
             kEnd,
         "", kClip},
        {"side data of the picture",
         kBanner + Header("/media/clip.mp4") + DurationLine() + VideoLine() +
             "    Side data:\n      displaymatrix: rotation of -90.00 degrees\n" + AudioLine() + kEnd,
         "", {true, 2, 240, 320, 2, 270}},
        {"a header-like line before the header, known by the name",
         kBanner + Header("/media/other.mp4") + DurationLine("09:59:59.00") + "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x1] x\n" +
             Clip("/media/clip.mp4"),
         "/media/clip.mp4", kClip},
        {"a duration line before the header",
         kBanner + "  Duration: 09:59:59.00, start: 0.000000, bitrate: 1 kb/s\n" + Clip("/media/clip.mp4"), "",
         kClip},
        // A tag whose name holds a line break prints a line the converter's
        // own cannot be told from: a second duration line is refused.
        {"a program name holding a duration line",
         kBanner + Header("/media/tv.ts", "mpegts") + DurationLine() + "  Program 1 x\n" +
             "  Duration: 09:59:59.00, start: 0.000000, bitrate: 1 kb/s\n" + VideoLine() + kEnd,
         "", kRefused},
        {"no header: the converter could not open the file",
         "/media/x\n" + DurationLine() + VideoLine() + ".mp4: Invalid data found when processing input\n", "",
         kRefused},
        {"no header for the name", Clip("/media/other.mp4"), "/media/x\ny.mp4", kRefused},
        {"the duration line below the header's end", kBanner + Header("/media/clip.mp4") + kEnd + DurationLine(), "",
         kRefused},
    });
}

// Which picture and sound of a capture of several programs the probe lists,
// and under which programs.
TEST(ParseReport, ProgramsOfACapture)
{
    // A program line and its service name metadata, as a capture of several programs prints them.
    const auto program = [](int n) { return "  Program " + std::to_string(n) + " \n    Metadata:\n"
                                            "      service_name    : Service0" + std::to_string(n) + "\n"; };
    // A stream line for a picture of an mpeg2video stream; the text after the codec gives its
    // format and size.
    const auto picture = [](int index, const std::string& size) {
        return "  Stream #0:" + std::to_string(index) + "[0x10" + std::to_string(index) +
               "]: Video: mpeg2video ([2][0][0][0] / 0x0002), " + size + ", 90k tbr, 90k tbn\n";
    };
    const auto sound = [](int index, const std::string& layout) {
        return "  Stream #0:" + std::to_string(index) + "[0x10" + std::to_string(index) +
               "]: Audio: mp2 ([3][0][0][0] / 0x0003), 48000 Hz, " + layout + ", s16p, 384 kb/s\n";
    };
    // A picture that is off air: a format with no size, so it cannot be chosen.
    const std::string off_air = "none(tv)";
    const std::string small = "yuv420p(tv, progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps";
    const std::string large = "yuv420p(tv, progressive), 640x480 [SAR 1:1 DAR 4:3], 25 fps";
    // Every case wraps its streams in one capture with a 2 s length.
    const auto capture = [&](const std::string& streams) {
        return kBanner + Header("/tv/capture.ts", "mpegts") + DurationLine() + streams + kEnd;
    };
    // The first program whose picture has a size is listed. Its sound is used when it has one, and
    // otherwise the first sound of any program. A sound under "No Program" gives an audio_program
    // of -1, and a capture with a single program names none.
    const struct {
        const char* what;
        std::string report;
        int width;            // of the picture listed; 0 none
        int video_stream;     // its stream number
        int channels;         // of the sound listed; 0 none
        int program, audio_program;
    } cases[] = {
        {"the first program's picture is off air: the second's is listed, with its sound",
         capture(program(1) + picture(0, off_air) + sound(1, "mono") + program(2) + picture(2, large) +
                 sound(3, "stereo")),
         640, 2, 2, 2, 2},
        {"a radio service beside a TV one: the TV picture, the radio's sound apart",
         capture(program(1) + picture(0, small) + program(2) + sound(1, "stereo")), 320, 0, 2, 1, 2},
        {"two radio services: the first one's sound",
         capture(program(1) + sound(0, "mono") + program(2) + sound(1, "5.1")), 0, -1, 1, 1, 1},
        {"a sound under no program is no program's",
         capture(program(1) + picture(0, small) + program(2) + picture(1, large) + "  No Program\n" +
                 sound(2, "stereo")),
         320, 0, 2, 1, -1},
        {"every picture off air: the first sound of any program",
         capture(program(1) + picture(0, off_air) + program(2) + picture(1, off_air) + sound(2, "5.1")), 0, -1, 6,
         2, 2},
        {"one program: no program is named",
         capture(program(1) + picture(0, off_air) + picture(1, small) + sound(2, "mono")), 320, 1, 1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        media_info info;
        ASSERT_TRUE(Ffmpeg_ParseReport(c.report, "/tv/capture.ts", info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.has_video, c.width > 0);
        // The stream number is checked only when a picture was listed.
        if (c.width > 0) {
            EXPECT_EQ(info.video_stream, c.video_stream);
        }
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.has_audio, c.channels > 0);
        EXPECT_EQ(info.program, c.program);
        EXPECT_EQ(info.audio_program, c.audio_program);
    }
}

// The file's real name holds control characters and a line break followed by a fake duration line.
TEST(ParseReport, ControlCharactersOfANameAsTheConverterPrintsThem)
{
    // The converter's log shows most control characters as "?".
    const std::string name = std::string("/media/a\x01\x1b\t\r\x7f") + "\n  Duration: 09:59:59.00, x\nb.mp4";
    // The converter's log shows \x01 and \x1b as "?" but keeps tab, CR and DEL, so the header
    // matches the real name only after that same mapping. The fake duration line inside the name
    // still does not count.
    const std::string printed = std::string("/media/a??\t\r\x7f") + "\n  Duration: 09:59:59.00, x\nb.mp4";
    CheckReports({{"control characters", Clip(printed), name, kClip}});
}

// Values no file can have refuse the whole report. These are channel counts of 256 or more, past
// 32 bits, negative or fractional, and a layout of 150.150 = 300 channels. Also refused are a
// negative sample rate, a negative frame rate (or a negative tbr when it is the rate used), and a
// length that is infinite, NaN or negative.
TEST(ParseReport, NumbersNoFileHasAreRefused)
{
    // A WAV report whose only stream is PCM audio with the given rate and layout.
    const auto with_audio = [](const std::string& rate_and_layout) {
        return kBanner + Header("/media/a.wav", "wav") + DurationLine() + "  Stream #0:0: Audio: pcm_s16le "
               "([1][0][0][0] / 0x0001), " + rate_and_layout + ", s16, 1411 kb/s\n" + kEnd;
    };
    // An mp4 report with only the video line and the given rates.
    const auto with_video = [](const std::string& rates) {
        return kBanner + Header("/media/v.mp4") + DurationLine() + VideoLine(rates) + kEnd;
    };
    // A negative tbr beside a valid fps is ignored, and the report is accepted with video only,
    // since there is no audio stream.
    const probe_want video_only{true, 2, 320, 240, 0};
    CheckReports({
        {"200 channels", with_audio("44100 Hz, 200 channels"), "", {true, 2, 0, 0, 200}},
        {"255 channels", with_audio("44100 Hz, 255 channels"), "", {true, 2, 0, 0, 255}},
        {"256 channels", with_audio("44100 Hz, 256 channels"), "", kRefused},
        {"300 channels", with_audio("44100 Hz, 300 channels"), "", kRefused},
        {"a count past 32 bits", with_audio("44100 Hz, 99999999999 channels"), "", kRefused},
        {"negative channels", with_audio("44100 Hz, -2 channels"), "", kRefused},
        {"half a channel", with_audio("44100 Hz, 2.5 channels"), "", kRefused},
        {"a layout of 300 channels", with_audio("44100 Hz, 150.150, s16"), "", kRefused},
        {"a negative sample rate", with_audio("-44100 Hz, stereo"), "", kRefused},
        {"a negative frame rate", with_video("-25 fps, 25 tbr, 12800 tbn"), "", kRefused},
        {"a negative guessed frame rate", with_video("-25 tbr, 12800 tbn"), "", kRefused},
        {"no frame rate, a negative guess", with_video("0 fps, -25 tbr, 12800 tbn"), "", kRefused},
        {"a guess beside a rate", with_video("25 fps, -25 tbr, 12800 tbn"), "", video_only},
        {"an endless duration", kBanner + Header("/media/v.mp4") + DurationLine("1e308:00:00.00") + VideoLine() + kEnd,
         "", kRefused},
        {"a duration that is no number",
         kBanner + Header("/media/v.mp4") + DurationLine("1e308:-1e308:00.00") + VideoLine() + kEnd, "", kRefused},
        {"a negative duration", kBanner + Header("/media/v.mp4") + DurationLine("-1:00:00.00") + VideoLine() + kEnd,
         "", kRefused},
    });
}
} // namespace

namespace {

// Ffmpeg_ProbeErrorLine picks the converter's reason why the file cannot be read. That is the
// message after a log prefix, or the text after "name: " with its CR LF dropped, and the file's
// name inside a line becomes "the file". When the reader was only guessed with a low score, the
// generic line is chosen over the reader's message. Empty output gives empty.
TEST(ProbeErrorLine, TheConvertersOwnWordsWhyAFileCannotBeRead)
{
    // The name the error lines are matched against.
    const std::string file = "/v/clip.mp4";
    const struct {
        const char* what;
        std::string report;
        const char* line;
    } cases[] = {
        {"cut before its index",
         "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x557e0e9f7840] moov atom not found\n"
         "/v/clip.mp4: Invalid data found when processing input\n",
         "moov atom not found"},
        {"no media at all: the reader was only guessed",
         "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x560f34da1840] Format mov,mp4,m4a,3gp,3g2,mj2 detected only with low score of "
         "1, misdetection possible!\n"
         "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x560f34da1840] moov atom not found\n"
         "/v/clip.mp4: Invalid data found when processing input\n",
         "Invalid data found when processing input"},
        {"not allowed", "/v/clip.mp4: Permission denied\r\n", "Permission denied"},
        {"the name elsewhere in the line", "Could not open /v/clip.mp4 for reading\n",
         "Could not open the file for reading"},
        {"nothing said", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ffmpeg_ProbeErrorLine(c.report, file), c.line) << c.what;

    // A name that holds a line break and the converter's words is no line
    // of its own.
    const std::string odd = "/v/a\nmoov atom not found\n.mp4";
    // The "moov atom not found" inside the name is part of the name, not a line of the
    // converter's, so the line after the name's end is chosen.
    EXPECT_EQ(Ffmpeg_ProbeErrorLine(odd + ": Invalid data found when processing input\n", odd),
              "Invalid data found when processing input");
}

} // namespace
