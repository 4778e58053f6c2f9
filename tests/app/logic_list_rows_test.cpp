/*
 * Checks the texts the main form's file list shows for each file: the status column, every column
 * of a file row, the video, audio and length texts, the row of a file still opening, the
 * extensions passed over when adding files, the plain-words reading of a converter error line, and
 * the message that lists file names. VideoAndAudio and File build a queued file with supported
 * video and audio streams, which each row test then changes only where its case needs. The
 * expected strings keep their exact leading blanks and separators, because the list shows them as
 * given.
 */
#include "Main_Form_List_Rows.h"
#include "Main_Form_Texts.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 1280 x 720 H.264 stream at 29.97 fps and a stereo 48000 Hz AAC stream, both supported; the row
// tests expect exactly the texts these values give.
media_info VideoAndAudio()
{
    media_info m;
    m.has_video = m.video_ok = true;
    m.video_codec_text = "H.264";
    m.width = 1280;
    m.height = 720;
    m.frame_rate = 29.97;
    m.has_audio = m.audio_ok = true;
    m.audio_codec_text = "AAC";
    m.sample_rate = 48000;
    m.channels = 2;
    return m;
}

file_rec File(const std::string& path, double duration)
{
    file_rec f;
    f.input_path = path;
    f.duration = duration;
    // The selection end equals the whole length, so LengthText adds no "(sel)" mark unless a test
    // moves it.
    f.trim_end = duration;
    f.media = VideoAndAudio();
    f.status = FILE_QUEUED;
    return f;
}

TEST(StatusText, EveryStatusWithItsBlanks)
{
    // Besides the six known statuses, 0, 9 and -1 all give a single blank.
    const struct {
        int32_t status;
        const char* text;
    } cases[] = {
        {0, " "},
        {1, "  Queued"},
        {2, "CONVERTING..."},
        {3, "  Converted"},
        {4, "  Skipped"},
        {5, "  Interrupted"},
        {6, "  ERROR!"},
        {9, " "},
        {-1, " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusText(c.status), QString(c.text)) << c.status;
    // Only a converted file is told unchecked.
    EXPECT_EQ(StatusText(FILE_CONVERTED, true), "  Not checked");
    // The second argument changes only a converted file's text; an error keeps "  ERROR!".
    EXPECT_EQ(StatusText(FILE_ERROR, true), "  ERROR!");
}

TEST(FileRowTexts, AllColumnsOfAConvertedFile)
{
    file_rec f = File("/v/My Videos/clip.avi", 90);
    f.status = FILE_CONVERTED;
    f.output_path = "/out/clip.mp4";
    // The sub items run folder (with its last slash), length, video, audio, status and output file
    // name; the caption is the file name after two blanks.
    const input_row row = FileRowTexts(f);
    EXPECT_EQ(row.image, ROW_IMAGE_VIDEO);
    EXPECT_EQ(row.caption, "  clip.avi");
    EXPECT_EQ(row.sub_items, QStringList({"/v/My Videos/", "1 min, 30 sec", "H.264,  1280 x 720,  29.97 fps",
                                          "AAC,  48000 Hz, stereo", "  Converted", "clip.mp4"}));
}

// A file kept without its read-back says so in its row and its tool tip.
TEST(FileRowTexts, AConvertedFileThatWasNotChecked)
{
    file_rec f = File("/v/clip.avi", 90);
    f.status = FILE_CONVERTED;
    f.unchecked = true;
    f.output_path = "/out/clip.mp4";
    const input_row row = FileRowTexts(f);
    // The row keeps all six columns; only the status column and the tool tip change for an
    // unchecked file.
    ASSERT_EQ(row.sub_items.size(), 6);
    EXPECT_EQ(row.sub_items[4], "  Not checked");
    EXPECT_EQ(row.sub_items[5], "clip.mp4");
    EXPECT_EQ(row.hint, "Converted, but the converted file could not be read back to check it");
}

TEST(FileRowTexts, NoOutputAndAudioOnly)
{
    file_rec f = File("/music/song.mp3", 5);
    // With the file marked audio only and its video stream cleared, the row is expected to take
    // the audio image.
    f.audio_only = 1;
    f.media.has_video = f.media.video_ok = false;
    const input_row row = FileRowTexts(f);
    EXPECT_EQ(row.image, ROW_IMAGE_AUDIO);
    ASSERT_EQ(row.sub_items.size(), 6);
    EXPECT_EQ(row.sub_items[2], "- no video -");
    // Without an output path the last column is a single blank, not empty.
    EXPECT_EQ(row.sub_items[5], " ");
}

TEST(FileRowTexts, SplitsAtTheLastSlashOnly)
{
    // Only '/' ends the folder: the colon and the backslash stay in the file name.
    const input_row row = FileRowTexts(File("/v/a:b\\c.mp4", 1));
    EXPECT_EQ(row.caption, "  a:b\\c.mp4");
    EXPECT_EQ(row.sub_items[0], "/v/");
}

TEST(StreamTexts, SupportedUnsupportedAndMissing)
{
    media_info m = VideoAndAudio();
    EXPECT_EQ(VideoText(m), "H.264,  1280 x 720,  29.97 fps");
    EXPECT_EQ(AudioText(m), "AAC,  48000 Hz, stereo");
    m.frame_rate = 25;
    EXPECT_EQ(VideoText(m), "H.264,  1280 x 720,  25 fps");
    // 24000 / 1001 is 23.976..., shown as 23.98, while 25 is shown with no decimals.
    m.frame_rate = 24000.0 / 1001;
    EXPECT_EQ(VideoText(m), "H.264,  1280 x 720,  23.98 fps");
    // Clearing only the ok flags leaves the streams present but unsupported; clearing the has
    // flags below turns the text into the missing-stream one.
    m.video_ok = false;
    m.audio_ok = false;
    EXPECT_EQ(VideoText(m), "-- NOT SUPPORTED --");
    EXPECT_EQ(AudioText(m), "-- NOT SUPPORTED --");
    m.has_video = false;
    m.has_audio = false;
    EXPECT_EQ(VideoText(m), "- no video -");
    EXPECT_EQ(AudioText(m), "- no audio -");
}

TEST(LengthText, MarkedOnlyWhenTrimmed)
{
    file_rec f = File("/v/a.mp4", 60);
    EXPECT_EQ(LengthText(f), "1 min, 0 sec");
    // An end 1e-7 short of the length still counts as untrimmed, but 1e-5 short is marked, so the
    // cutoff lies between them.
    f.trim_end = 60 - 1e-7;
    EXPECT_EQ(LengthText(f), "1 min, 0 sec");
    f.trim_end = 60 - 1e-5;
    EXPECT_EQ(LengthText(f), "1 min, 0 sec (sel)");
    f.trim_end = 60;
    // Selecting 15 to 60 seconds gives a 45-second length, shown without minutes.
    f.trim_start = 15;
    EXPECT_EQ(LengthText(f), "45 sec (sel)");
}

TEST(OpeningRowTexts, TheRowOfTheFileBeingOpened)
{
    // The opening row's caption has one leading blank, not the two of a file row.
    const input_row row = OpeningRowTexts("/v/new clip.mkv");
    EXPECT_EQ(row.image, ROW_IMAGE_OPENING);
    EXPECT_EQ(row.caption, " new clip.mkv");
    EXPECT_EQ(row.sub_items, QStringList({"/v/", " ", " ", " ", "OPENING...", " "}));
}

TEST(IgnoredExtensions, TheKnownNonMediaTypes)
{
    // Each entry is a point followed by at least one character, with no second point.
    EXPECT_EQ(IgnoredExtensions().size(), 127u);
    for (std::string_view e : IgnoredExtensions()) {
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e[0], '.') << e;
        EXPECT_EQ(e.find('.', 1), std::string_view::npos) << e;
    }
}

TEST(IsIgnoredExtension, PassedOverOrTried)
{
    const struct {
        const char* path;
        bool ignored;
    } cases[] = {
        {"/v/a.RAR", true},
        {"/v/a.Dwg", true},
        {"/v/a.ra", true}, // the beginning of ".rar"
        {"/v/a.c", true},
        {"/v/a.m", true}, // the beginning of ".msg"
        {"/v/notes.txt", true},
        {"/v/setup.EXE", true},
        {"/v/noext", true},
        {"/v/name.", true},
        {"/x.y/clip", true}, // the point is in the folder
        {"/v/a.mp4", false},
        {"/v/a.mkv", false},
        {"/v/a.ts", false},
        {"/v/a.ac3", false},
        {"/v/a.avi", false},
        {"/v/a.ogg", false},
        {"/v/archive.tar.MP3", false},
        {"/v/a.rarx", false}, // longer than any entry it begins like
    };
    // The cases show the match ignores letter case, that an extension which is only the start of
    // an entry is also passed over, and that a path with no extension, or only a point, is passed
    // over too.
    for (const auto& c : cases)
        EXPECT_EQ(IsIgnoredExtension(c.path), c.ignored) << c.path;
}

// Builds n paths named /v/file1.avi up to /v/fileN.avi, numbered from 1.
std::vector<std::string> Names(int n)
{
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i)
        names.push_back("/v/file" + std::to_string(i) + ".avi");
    return names;
}

// The converter's own line, in plain words first where it is one of those
// it gives most; blanks and control characters at its ends go.
TEST(ConverterReason, KnownLinesInPlainWordsOthersAsTheyAre)
{
    // A known line gets a fixed lead sentence with the line itself in parentheses; any other line,
    // and the empty one, come back unchanged.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"/v/notes.txt: Invalid data found when processing input",
         "This is not a video or audio file that can be read (/v/notes.txt: Invalid data found when processing "
         "input)"},
        {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x557e0e9f7840] moov atom not found",
         "The file is damaged or incomplete ([mov,mp4,m4a,3gp,3g2,mj2 @ 0x557e0e9f7840] moov atom not found)"},
        {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d0c5a1c040] stream 0, offset 0x30: partial file",
         "The file is damaged or incomplete ([mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d0c5a1c040] stream 0, offset 0x30: "
         "partial file)"},
        {"/v/cut.mkv: End of file", "The file is damaged or incomplete (/v/cut.mkv: End of file)"},
        {"/v/locked.mp4: Permission denied", "The file may not be read (/v/locked.mp4: Permission denied)"},
        {"  /v/locked.mp4: Permission denied\r\n", "The file may not be read (/v/locked.mp4: Permission denied)"},
        {"/v/a.mp4: Operation not permitted", "/v/a.mp4: Operation not permitted"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConverterReason(c.line), QString::fromUtf8(c.expected)) << c.line;
}

TEST(FileListMessageText, NothingWithoutNames)
{
    // With no names there is no message at all, not even the header.
    EXPECT_TRUE(FileListMessageText(main_texts::kErrorOpening, std::vector<std::string>{}).isEmpty());
}

TEST(FileListMessageText, TenElevenAndTwelveNames)
{
    // Each name goes on its own line after CRLF and four blanks; the twelve-name case below reuses
    // these ten lines by cutting off this header with mid, so only its header differs.
    QString ten = main_texts::kErrorOpening;
    for (const std::string& n : Names(10))
        ten += "\r\n    " + QString::fromStdString(n);
    EXPECT_EQ(FileListMessageText(main_texts::kErrorOpening, Names(10)), ten);

    // Eleven are all listed: "and 1 more file" would take a line as well.
    const QString eleven = FileListMessageText(main_texts::kErrorOpening, Names(11));
    EXPECT_EQ(eleven, ten + "\r\n    /v/file11.avi");

    // Twelve: ten names, and the count on the line of the last name.
    EXPECT_EQ(FileListMessageText(main_texts::kErrorConverting, Names(12)),
              QString(main_texts::kErrorConverting) + ten.mid(QString(main_texts::kErrorOpening).size()) +
                  "    (...and 2 more files...)");
}

} // namespace
