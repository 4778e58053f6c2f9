// One file at a time through the batch's rules and the real converter: the
// name, the job, the conversion and the rename, checked with ffprobe.
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Settings.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>


using namespace logic_test;

namespace {

// Creates two 3-second inputs, clip.mp4 and voice.m4a, in a temporary folder and lists them in
// that order, so index 0 is the clip and 1 the voice; out is the output folder, ending in a slash.
class BatchRealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path().toStdString();
        out = root + "/out/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
        ASSERT_NO_FATAL_FAILURE(MakeClip(root + "/clip.mp4", 3, true, true));
        ASSERT_NO_FATAL_FAILURE(MakeClip(root + "/voice.m4a", 3, false, true));
        ASSERT_EQ(files.AddFile(root + "/clip.mp4"), 0);
        ASSERT_EQ(files.AddFile(root + "/voice.m4a"), 1);
    }

    // Linear search by the profile's name over the list's rows; -1 when no profile has that name.
    int32_t Row(const char* name) const
    {
        for (int32_t i = 0; i < profiles.Count(); ++i)
            if (profiles.GetItem(i)->rec.preset.name == name)
                return i;
        return -1;
    }

    // What the batch does with one queued file.
    file_outcome Convert(file_rec& f, int32_t profile_row, int32_t policy)
    {
        const profile_rec& p = profiles.GetItem(profile_row)->rec;
        f.status = FILE_CONVERTING;
        // The same order as a batch: PlanFile names the output and creates the temporary file,
        // FillJob points the job at that temporary path, the converter writes it, and FinishFile
        // moves it to output_path under the policy.
        EXPECT_EQ(PlanFile(f, out, p.preset.file_ext, policy), file_plan::convert);
        Job job(Ffmpeg_JobNew());
        FillJob(job.get(), f, p, f.temp_path, [](double, int64_t) { return true; });
        ffmpeg_outcome conversion;
        Ffmpeg_Convert(job.get(), conversion);
        // An abort request of 0 lets FinishFile treat the conversion as one that ran to its end.
        return FinishFile(f, conversion, 0, policy, out);
    }

    // QTemporaryDir removes its folder with everything in it when the fixture is destroyed, so
    // each test starts from an empty output folder.
    QTemporaryDir dir;
    std::string root;
    std::string out;
    file_list files;
    profile_list profiles;
};

TEST_F(BatchRealTest, TrimmedLouderCopyAndAWholeOne)
{
    const int32_t mp4 = Row("MPEG-4");
    ASSERT_GE(mp4, 0);

    file_rec& clip = *files.Item(0);
    // The untrimmed first conversion finds the plain name free and takes it.
    ASSERT_TRUE(Convert(clip, mp4, NAMING_RENAME).converted);
    const std::string whole = clip.output_path;
    EXPECT_EQ(whole, out + "clip.mp4");

    clip.trim_start = 0.5;
    clip.trim_end = 2.0;
    clip.volume = 250;
    // Converting the same clip again under rename finds clip.mp4 taken, so the output becomes
    // clip_2.mp4.
    ASSERT_TRUE(Convert(clip, mp4, NAMING_RENAME).converted);
    const std::string louder = clip.output_path;
    EXPECT_EQ(louder, out + "clip_2.mp4");
    // The temporary file was renamed to the output, so nothing is left under the temporary name.
    EXPECT_FALSE(Exists(TempFileName(out)));

    const probed w = Probe(whole);
    EXPECT_NEAR(w.duration, 3.0, 0.2);
    EXPECT_EQ(w.video_streams, 1);
    EXPECT_EQ(w.audio_streams, 1);
    const probed l = Probe(louder);
    // 0.5 s to 2.0 s leaves 1.5 s.
    EXPECT_NEAR(l.duration, 1.5, 0.2);
    EXPECT_EQ(l.video_streams, 1);

    const auto quiet_db = MeanVolume(whole);
    const auto loud_db = MeanVolume(louder);
    ASSERT_TRUE(quiet_db && loud_db);
    // 250 % is about 8 dB louder.
    EXPECT_GT(*loud_db, *quiet_db + 5);
}

TEST_F(BatchRealTest, AudioOnlyInputsAndFormatsGetNoVideo)
{
    const int32_t mp4 = Row("MPEG-4");
    const int32_t mp3 = Row("MP3");
    ASSERT_GE(mp4, 0);
    ASSERT_GE(mp3, 0);

    file_rec& voice = *files.Item(1);
    // MPEG-4 is a video format, yet a sound-only input comes out with sound only.
    ASSERT_TRUE(Convert(voice, mp4, NAMING_RENAME).converted);
    probed p = Probe(voice.output_path);
    EXPECT_EQ(p.video_streams, 0);
    EXPECT_EQ(p.audio_streams, 1);
    EXPECT_NEAR(p.duration, 3.0, 0.2);

    file_rec& clip = *files.Item(0);
    ASSERT_TRUE(Convert(clip, mp3, NAMING_RENAME).converted);
    EXPECT_EQ(clip.output_path, out + "clip.mp3");
    p = Probe(clip.output_path);
    EXPECT_EQ(p.video_streams, 0);
    EXPECT_EQ(p.audio_streams, 1);
}

TEST_F(BatchRealTest, OverwriteReplacesTheOldOutput)
{
    const int32_t mp3 = Row("MP3");
    // A three-byte stale file under the exact output name; under overwrite the output keeps that
    // name and the probe finds a real audio stream in it, so the old bytes were replaced.
    WriteFile(out + "voice.mp3", "old");
    file_rec& voice = *files.Item(1);
    ASSERT_TRUE(Convert(voice, mp3, NAMING_OVERWRITE).converted);
    EXPECT_EQ(voice.output_path, out + "voice.mp3");
    EXPECT_EQ(Probe(voice.output_path).audio_streams, 1);
}

} // namespace
