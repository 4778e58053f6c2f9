// One batch of the main window through the real converter: generated clips,
// one trimmed, one louder, one without video, converted to MP4 and then
// again to MP3, the outputs checked with ffprobe.
#include "batch_test_utils.h"

using namespace batch_test;
using logic_test::MakeClip;
using logic_test::MeanVolume;
using logic_test::Probe;
using logic_test::probed;

namespace {

class BatchRealWindowTest : public BatchWindowBase {};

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

    struct pass {
        int32_t preset_id;
        const char* ext;
    };
    for (const pass& p : {pass{0, "mp4"}, pass{15, "mp3"}}) {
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
