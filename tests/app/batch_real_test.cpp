// One batch of the main window through the real converter: generated clips,
// one trimmed, one louder, one without video, converted to MP4 and then
// again to MP3, the outputs checked with ffprobe.
#include "batch_test_utils.h"

#include "Main_Form_Texts.h"

using namespace batch_test;
using logic_test::MakeClip;
using logic_test::MakePipedRecording;
using logic_test::MeanVolume;
using logic_test::Probe;
using logic_test::probed;

namespace {

class BatchRealWindowTest : public BatchWindowBase {};

// Each list is converted to MP4, then again to MP3.
struct pass {
    int32_t preset_id;
    const char* ext;
};
const pass kPasses[] = {{0, "mp4"}, {15, "mp3"}};

} // namespace

TEST_F(BatchRealWindowTest, ThreeClipsToMp4AndThenToMp3)
{
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "trimmed.mp4", 4, true, true));
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "loud.mkv", 3, true, true));
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "voice.m4a", 3, false, true));
    TfrmMain& w = StartWith({"trimmed.mp4", "loud.mkv", "voice.m4a"});
    ASSERT_EQ(w.Files->Count(), 3);
    File(0).SetStart(1);
    File(0).SetEnd(3);
    File(1).SetVolume(250);
    const double lengths[] = {2, 3, 3};

    for (const pass& p : kPasses) {
        SCOPED_TRACE(p.ext);
        preset_id = p.preset_id;
        // The second pass converts the files again.
        if (p.preset_id != 0)
            msgs.Press(msg_yes);
        Convert();
        EXPECT_EQ(msgs.Pending(), 0u);
        EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED, FILE_CONVERTED}));
        EXPECT_EQ(w.FilesDone, 3);
        EXPECT_TRUE(TempFiles().isEmpty());
        EXPECT_TRUE(Asked("Error").empty());
        const std::string names[] = {"trimmed", "loud", "voice"};
        for (int i = 0; i < 3; ++i) {
            const std::string path = out + names[i] + "." + p.ext;
            ASSERT_EQ(File(i).output_path, path);
            const probed info = Probe(path);
            EXPECT_NEAR(info.duration, lengths[i], 0.2) << path;
            EXPECT_EQ(info.audio_streams, 1) << path;
            // Video only from a clip that has it, into a format that has it.
            EXPECT_EQ(info.video_streams, p.preset_id == 0 && i < 2 ? 1 : 0) << path;
        }
        // The same tone, 250 % of it in the louder file.
        const std::optional<double> loud = MeanVolume(out + "loud." + p.ext);
        const std::optional<double> trimmed = MeanVolume(out + "trimmed." + p.ext);
        ASSERT_TRUE(loud && trimmed);
        EXPECT_GT(*loud, *trimmed + 6);
    }
}

// Short clips come out as long as they are, with no notice of a wrong
// length on the way; recordings without a length are listed with the one
// read from them, and trimmed and converted like any other file. A video
// alone fails at once for an audio format.
TEST_F(BatchRealWindowTest, ThreeSecondClipsAndRecordingsWithoutALength)
{
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "clip.mp4", 3, true, true));
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "voice.m4a", 3, false, true));
    ASSERT_TRUE(
        MakePipedRecording(in + "rec.webm", 3, {"-c:v", "libvpx", "-b:v", "300k", "-c:a", "libopus", "-f", "webm"}));
    ASSERT_TRUE(MakePipedRecording(in + "cut.mkv", 3,
                                   {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "matroska"}));
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "mute.mp4", 1, true, false));
    TfrmMain& w = StartWith({"clip.mp4", "voice.m4a", "rec.webm", "cut.mkv", "mute.mp4"});
    ASSERT_EQ(w.Files->Count(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(File(i).duration, 3, 0.1) << File(i).input_path;
    File(3).SetStart(0.5);
    File(3).SetEnd(2.5);
    const double clips[] = {3, 3, 3, 2, 1};
    std::vector<double> lengths;
    for (int i = 0; i < 5; ++i)
        lengths.push_back(File(i).duration);

    for (const pass& p : kPasses) {
        SCOPED_TRACE(p.ext);
        preset_id = p.preset_id;
        if (p.preset_id != 0)
            msgs.Press(msg_yes);
        bool notice = false;
        double percent = 0;
        EveryPump watch([&] {
            if (w.FormState != FORM_CONVERTING)
                return;
            notice = notice || w.labRemTime->text() == main_texts::kInvalidLength;
            percent = std::max(percent, w.Percent);
        });
        Convert();
        EXPECT_FALSE(notice);
        EXPECT_GT(percent, 50);
        const bool audio_format = p.preset_id == 15;
        EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED, FILE_CONVERTED, FILE_CONVERTED,
                                                    audio_format ? FILE_ERROR : FILE_CONVERTED}));
        const auto errors = Asked("Error");
        if (audio_format) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].text.indexOf(main_texts::kReasonNoAudio), -1) << errors[0].text.toStdString();
        } else {
            EXPECT_TRUE(errors.empty());
        }
        EXPECT_TRUE(TempFiles().isEmpty());
        const std::string names[] = {"clip", "voice", "rec", "cut", "mute"};
        for (int i = 0; i < 5; ++i) {
            // The lengths the list shows stay as they were.
            EXPECT_DOUBLE_EQ(File(i).duration, lengths[i]) << names[i];
            if (File(i).status != FILE_CONVERTED) {
                EXPECT_FALSE(Exists(out + names[i] + "." + p.ext));
                continue;
            }
            const std::string path = out + names[i] + "." + p.ext;
            ASSERT_EQ(File(i).output_path, path);
            EXPECT_NEAR(Probe(path).duration, clips[i], 0.3) << path;
        }
    }
}
