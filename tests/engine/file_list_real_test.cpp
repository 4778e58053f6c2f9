// The input file list on files the converter really reads.
#include "Basic.h"
#include "Input_File_List.h"
#include "media_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

namespace {

using media_fixture::audio_clip;
using media_fixture::MakeClip;
using media_fixture::video_clip;

// The clips are made once in SetUpTestSuite and shared by every test, while each test builds its
// own file_list over them, so no test sees another's list.
class FileList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir();
        // The clip has video and audio, lasts two seconds and has a space in its name; the tests
        // expect it to be read as 320 wide.
        video_ = MakeClip(*dir_, "clip one.mp4", 2, video_clip{}, audio_clip{});
        // The WAV has no video and lasts three seconds as mono 8000 Hz PCM, so it is listed as
        // audio only.
        audio_ = MakeClip(*dir_, "tone.wav", 3, std::nullopt, audio_clip{8000, 1, {"-c:a", "pcm_s16le"}});
        // The 4096 bytes that the converter cannot read must be refused by AddFile.
        junk_ = media_fixture::MakeJunkFile(*dir_, "junk.avi", 4096);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder with all three clips in it.
        delete dir_;
        dir_ = nullptr;
    }

    // The files' input paths in list order.
    static std::vector<std::string> Paths(const file_list& list)
    {
        std::vector<std::string> paths;
        for (int32_t i = 0; i < list.Count(); ++i)
            paths.push_back(list.Item(i)->input_path);
        return paths;
    }
    // Each file's selection flag is returned in list order, so a test can compare flags and files
    // position by position.
    static std::vector<bool> Flags(const file_list& list)
    {
        std::vector<bool> flags;
        for (int32_t i = 0; i < list.Count(); ++i)
            flags.push_back(list.GetSelected(i));
        return flags;
    }

    // These are static so the clips outlive each test; they are set only in SetUpTestSuite.
    static QTemporaryDir* dir_;
    static std::string video_, audio_, junk_;
};

QTemporaryDir* FileList::dir_ = nullptr;
std::string FileList::video_, FileList::audio_, FileList::junk_;

TEST_F(FileList, AddsReadableFilesOnly)
{
    // The block count is taken before the list exists, so the later checks count only the blocks
    // this test's records hold.
    const int32_t blocks = MemCount();
    file_list list;
    EXPECT_EQ(list.AddFile(video_), 0);
    EXPECT_EQ(list.AddFile(audio_), 1);
    // The unreadable file, the missing path and the folder itself each give -1 and leave the count
    // at two.
    EXPECT_EQ(list.AddFile(junk_), -1);
    EXPECT_EQ(list.AddFile(dir_->filePath("missing.mp4").toStdString()), -1);
    EXPECT_EQ(list.AddFile(dir_->path().toStdString()), -1);
    ASSERT_EQ(list.Count(), 2);
    // Each record lives in a tracked block, and refused ones are given back.
    EXPECT_EQ(MemCount(), blocks + 2);

    // A fresh record converts the whole clip as it is: its trim runs from 0 to the full duration
    // at volume 100, queued, with no output path yet.
    const file_rec* v = list.Item(0);
    EXPECT_EQ(v->input_path, video_);
    EXPECT_EQ(v->cmd_path, video_);
    EXPECT_EQ(v->audio_only, 0);
    EXPECT_NEAR(v->duration, 2, 0.1);
    EXPECT_EQ(v->trim_start, 0);
    EXPECT_EQ(v->trim_end, v->duration);
    EXPECT_EQ(v->volume, 100);
    EXPECT_EQ(v->status, FILE_QUEUED);
    EXPECT_TRUE(v->output_path.empty());
    EXPECT_EQ(v->media.width, 320);

    const file_rec* a = list.Item(1);
    EXPECT_EQ(a->audio_only, 1);
    EXPECT_NEAR(a->duration, 3, 0.1);
    EXPECT_EQ(a->trim_end, a->duration);
    EXPECT_EQ(a->media.sample_rate, 8000);
    EXPECT_EQ(a->media.channels, 1);

    // Clear gives every record's block back, so MemCount returns to where it started.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(MemCount(), blocks);
}

TEST_F(FileList, ConverterThatCannotStartAddsNothing)
{
    // The converter path is global, so it is pointed at a file that does not exist and set back at
    // the end for the later tests.
    const std::string saved = Ffmpeg_ExePath;
    Ffmpeg_ExePath = dir_->filePath("no-such-ffmpeg").toStdString();
    const int32_t blocks = MemCount();
    file_list list;
    // The caller is told, to tell the user once rather than blame the file.
    EXPECT_THROW(list.AddFile(video_), ffmpeg_not_found);
    // When the probe cannot start, nothing is listed and no block is kept.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(MemCount(), blocks);
    Ffmpeg_ExePath = saved;
}

TEST_F(FileList, InsertKeepsOrderAndFlags)
{
    file_list list;
    ASSERT_EQ(list.AddFile(video_), 0);
    ASSERT_EQ(list.AddFile(audio_), 1);
    list.SetSelected(1, true);
    // An insert at 0 shifts the rest down, while index 5 (past the end of three) and -1 are
    // refused.
    EXPECT_TRUE(list.InsertFile(0, audio_));
    EXPECT_FALSE(list.InsertFile(5, video_));
    EXPECT_FALSE(list.InsertFile(-1, video_));
    EXPECT_EQ(Paths(list), (std::vector<std::string>{audio_, video_, audio_}));
    EXPECT_EQ(Flags(list), (std::vector<bool>{false, false, true})) << "flags stay with their files";
    // Reading or setting a flag out of range gives false or does nothing, and the list never
    // grows.
    EXPECT_FALSE(list.GetSelected(3));
    EXPECT_FALSE(list.GetSelected(-1));
    list.SetSelected(7, true); // out of range: nothing
    EXPECT_EQ(Flags(list).size(), 3u);
}

TEST_F(FileList, MovesAndRemovesKeepSelectionOrderAndSettings)
{
    file_list list;
    // Files a, b and c are video, audio and video.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list.AddFile(i == 1 ? audio_ : video_), i);
    // Tell the files apart by their own settings.
    list.Item(0)->SetVolume(50);
    list.Item(1)->SetVolume(150);
    list.Item(1)->SetStart(1);
    list.Item(2)->SetVolume(300);
    const file_rec* a = list.Item(0);
    const file_rec* b = list.Item(1);
    const file_rec* c = list.Item(2);

    // With flags [false, true, true], MoveSelectedUp lifts b and c one place each and a drops to
    // the end, giving b, c, a; the flags travel with their files.
    list.SetSelected(1, true);
    list.SetSelected(2, true);
    list.MoveSelectedUp();
    EXPECT_EQ(list.Item(0), b);
    EXPECT_EQ(list.Item(1), c);
    EXPECT_EQ(list.Item(2), a);
    EXPECT_EQ(Flags(list), (std::vector<bool>{true, true, false}));
    list.MoveSelectedUp(); // the first is selected: nothing moves
    EXPECT_EQ(list.Item(0), b);

    // From b, c, a with [true, true, false], b and c each go down one and a rises: a, b, c.
    list.MoveSelectedDown();
    EXPECT_EQ(list.Item(0), a);
    EXPECT_EQ(list.Item(1), b);
    EXPECT_EQ(list.Item(2), c);
    list.MoveSelectedDown(); // the last is selected: nothing moves
    EXPECT_EQ(list.Item(2), c);

    // With the top row selected the whole move is skipped, so c also stays below the unselected b.
    list.SetSelected(0, true);
    list.SetSelected(1, false);
    list.MoveSelectedUp();
    EXPECT_EQ(list.Item(0), a) << "[true, false, true] does not move";
    EXPECT_EQ(list.Item(2), c);

    // Settings belong to the records, so moving files changes no file's trim or volume.
    EXPECT_EQ(b->volume, 150);
    EXPECT_EQ(b->trim_start, 1);
    EXPECT_EQ(c->volume, 300);

    // This removes only b; a and c keep their flags.
    list.DeleteRange(1, 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0), a);
    EXPECT_EQ(list.Item(1), c);
    EXPECT_EQ(Flags(list), (std::vector<bool>{true, true}));
    // A range running past the end stops at the last file, so only c goes.
    list.DeleteRange(1, 10);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Flags(list), (std::vector<bool>{true}));
}

TEST_F(FileList, TotalDuration)
{
    file_list list;
    ASSERT_EQ(list.AddFile(video_), 0);
    ASSERT_EQ(list.AddFile(audio_), 1);
    const double whole = list.Item(0)->duration + list.Item(1)->duration;
    list.Item(0)->SetStart(0.5);
    list.Item(0)->SetEnd(1.5);
    // Untrimmed, the total is both full lengths; trimmed, the video counts 1.5 - 0.5 = 1 second
    // plus the audio's full length, about 1 + 3.
    EXPECT_DOUBLE_EQ(list.TotalDuration(false), whole);
    EXPECT_DOUBLE_EQ(list.TotalDuration(true), 1 + list.Item(1)->duration);
}

} // namespace
