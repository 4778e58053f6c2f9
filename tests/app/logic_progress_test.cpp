/*
 * Checks the rules behind the main window's progress and batch end. ConvertProgress turns a
 * converter report into position, percent, estimated size and a corrected file length, and
 * FinishLengthCorrection then applies that length to the file's clip. The length tests call
 * ClipRunsToEnd first, ConvertProgress next and FinishLengthCorrection last. The remaining tests
 * check the title and time texts, the end-of-batch state and status, and what follows a batch.
 */
#include "Main_Form_Progress_Rules.h"
#include "Main_Form_Texts.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Input for a clip that is the whole file: clip length and duration are equal, the clip runs to
// the end, and trim_start keeps the input's default.
progress_input Report(double seconds, double clip, double length_done, double total)
{
    progress_input in;
    in.seconds = seconds;
    in.clip_length = clip;
    in.duration = clip;
    in.runs_to_end = true;
    in.length_done = length_done;
    in.total_length = total;
    return in;
}

TEST(ConvertProgress, SecondFileOfABatch)
{
    // Files of 60 s and 40 s, the first done, the second at 10 s.
    const progress_values v = ConvertProgress(Report(10, 40, 60, 100));
    EXPECT_TRUE(v.valid);
    // Position adds the finished length to the reported seconds, 60 + 10 = 70, and percent is its
    // share of the 100-s total.
    EXPECT_DOUBLE_EQ(v.position, 70);
    EXPECT_DOUBLE_EQ(v.percent, 70);
    EXPECT_EQ(ProgressTitle(v.percent), "(70%) Zoravi");
    EXPECT_DOUBLE_EQ(v.duration, 40);
}

TEST(ConvertProgress, ValidUntilHalfASecondOrTwoPercentPastTheClip)
{
    // A short clip's audio padding takes the converter a little past it.
    const struct {
        double seconds, clip;
        bool valid;
    } cases[] = {
        {3.04, 3, true},   {3.5, 3, true},     {3.51, 3, false}, {60.02, 60, true},
        {61.2, 60, true},  {61.25, 60, false}, {102, 100, true}, {102.1, 100, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertProgress(Report(c.seconds, c.clip, 0, c.clip)).valid, c.valid) << c.seconds << " of "
                                                                                        << c.clip;
}

TEST(ConvertProgress, PastTheClipTheShareIsCappedBelowTheEnd)
{
    for (int32_t random : {0, 1, 2}) {
        progress_input in = Report(61.25, 60, 0, 60);
        in.random = random;
        const progress_values v = ConvertProgress(in);
        EXPECT_FALSE(v.valid);
        // 61.25 of 60 would be about 102 %, so an invalid report is held at 95 plus random
        // instead.
        EXPECT_DOUBLE_EQ(v.percent, 95 + random);
    }
    // Below the cap the share stands.
    progress_input in = Report(61.25, 60, 0, 1000);
    in.random = 2;
    EXPECT_NEAR(ConvertProgress(in).percent, 6.125, 1e-9);
}

TEST(ConvertProgress, EstimatedFinalSize)
{
    progress_input in = Report(25, 100, 0, 100);
    in.size_kB = 1000;
    const progress_values v = ConvertProgress(in);
    // The size so far is scaled by clip over seconds, 1000 kB × 100 / 25 = 4000 kB, then
    // multiplied by 1024; the resulting 4 096 000 bytes show as 3.9 MB.
    EXPECT_EQ(v.bytes, 4000 * 1024);
    EXPECT_EQ(EstimatedSizeText(v.bytes), "3.9 MB     (estimated final size of the current file)");
    // Kilobytes are truncated before they become bytes.
    in.seconds = 30;
    // 1000 × 100 / 30 = 3333.3 kB, which is cut to 3333 before multiplying.
    EXPECT_EQ(ConvertProgress(in).bytes, 3333 * 1024);
    in.size_kB = 0;
    EXPECT_EQ(ConvertProgress(in).bytes, 0);
    EXPECT_EQ(EstimatedSizeText(0), "");
    // Absurd figures saturate instead of overflowing.
    in.size_kB = std::numeric_limits<int64_t>::max();
    in.seconds = 1e-9;
    // int64 max × 100 / 1e-9 is far beyond the range of int64, yet the result must stay positive.
    EXPECT_GT(ConvertProgress(in).bytes, 0);
}

TEST(ConvertProgress, NoTotalLengthIsDone)
{
    EXPECT_DOUBLE_EQ(ConvertProgress(Report(5, 10, 0, 0)).percent, 100);
}

TEST(LengthCorrection, AClipTrimmedBeforeTheEndKeepsTheDuration)
{
    // A 300-s file trimmed to 10..70, reported at 61.25 s of its clip.
    file_rec f;
    f.duration = 300;
    f.trim_start = 10;
    f.trim_end = 70;
    const bool to_end = ClipRunsToEnd(f);
    EXPECT_FALSE(to_end);
    progress_input in = Report(61.25, f.ClipLength(), 0, 60);
    in.trim_start = f.trim_start;
    in.duration = f.duration;
    in.runs_to_end = to_end;
    const progress_values v = ConvertProgress(in);
    EXPECT_FALSE(v.valid);
    f.duration = v.duration;
    FinishLengthCorrection(f, to_end);
    // A report past a clip that stops before the file's end changes neither the file's length nor
    // the trim end.
    EXPECT_DOUBLE_EQ(f.duration, 300);
    EXPECT_DOUBLE_EQ(f.trim_end, 70);
}

TEST(LengthCorrection, AClipToTheEndGrowsWithTheFile)
{
    file_rec f;
    f.duration = 60;
    f.trim_end = 60;
    const bool to_end = ClipRunsToEnd(f);
    EXPECT_TRUE(to_end);
    progress_input in = Report(61.25, f.ClipLength(), 0, 60);
    in.duration = f.duration;
    in.runs_to_end = to_end;
    const progress_values v = ConvertProgress(in);
    f.duration = v.duration;
    // During the run the clip stays as it was ...
    EXPECT_DOUBLE_EQ(f.trim_end, 60);
    // The corrected duration is trim start plus seconds, 0 + 61.25.
    EXPECT_DOUBLE_EQ(f.duration, 61.25);
    // ... and follows the file when it is done.
    FinishLengthCorrection(f, to_end);
    // FinishLengthCorrection moves the trim end to the corrected duration when the clip ran to the
    // end.
    EXPECT_DOUBLE_EQ(f.trim_end, 61.25);
    EXPECT_DOUBLE_EQ(f.ClipLength(), 61.25);
}

TEST(LengthCorrection, TrimStartCountsIn)
{
    file_rec f;
    f.duration = 60;
    f.trim_start = 20;
    f.trim_end = 60;
    progress_input in = Report(41, f.ClipLength(), 0, 40);
    in.trim_start = 20;
    in.duration = 60;
    in.runs_to_end = ClipRunsToEnd(f);
    // The duration counts from the file's start: a trim start of 20 plus 41 s gives 61.
    EXPECT_DOUBLE_EQ(ConvertProgress(in).duration, 61);
}

TEST(ProgressTitle, RoundedAndLimited)
{
    // Rounding is half up, the percent is held to 0..100, and NaN reads as 0.
    EXPECT_EQ(ProgressTitle(42.5), "(43%) Zoravi");
    EXPECT_EQ(ProgressTitle(42.4), "(42%) Zoravi");
    EXPECT_EQ(ProgressTitle(-3), "(0%) Zoravi");
    EXPECT_EQ(ProgressTitle(250), "(100%) Zoravi");
    EXPECT_EQ(ProgressTitle(std::nan("")), "(0%) Zoravi");
}

TEST(TimeText, EmptyUpToHalfASecond)
{
    EXPECT_EQ(TimeText(0), "");
    // Up to and including half a second the text is empty. Above that, seconds show with two
    // decimals, and from a minute on as minutes and seconds.
    EXPECT_EQ(TimeText(0.5), "");
    EXPECT_EQ(TimeText(0.51), "0.51 sec");
    EXPECT_EQ(TimeText(90), "1 min, 30 sec");
}

TEST(ElapsedAtEndText, ShownHoweverShort)
{
    // Unlike TimeText, every value is shown, and negative, NaN and infinite values all read as
    // 0.00 sec.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0.00 sec"},  {0.02, "0.02 sec"},        {0.5, "0.50 sec"},         {90, "1 min, 30 sec"},
                 {-1, "0.00 sec"}, {std::nan(""), "0.00 sec"}, {HUGE_VAL, "0.00 sec"}};
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedAtEndText(c.seconds), c.text) << c.seconds;
}

TEST(EndOfBatch, FinishedOrInterruptedAsTheRowsTell)
{
    // In these cases the state follows only broken_off and files_left, whatever abort_request is.
    // A batch that was broken off or has files left is interrupted with its percent kept;
    // otherwise it is finished at 100. An interrupted batch always gets the plain status, and for
    // a finished one failures win over unchecked files.
    const struct {
        int32_t abort_request;
        double percent;
        bool broken_off, files_left;
        int32_t state;
        double final_percent;
        const char* status;
        bool failures = false, unchecked = false;
    } cases[] = {
        {0, 50, false, false, BATCH_FINISHED, 100, "Conversion finished"},
        {1, 50, false, true, BATCH_INTERRUPTED, 50, "Conversion interrupted"},
        {2, 50, false, true, BATCH_INTERRUPTED, 50, "Conversion interrupted"},
        {1, 100, false, false, BATCH_FINISHED, 100, "Conversion finished"},
        {2, 100, false, false, BATCH_FINISHED, 100, "Conversion finished"},
        // A stop that cut the last file's read-back short and interrupted it.
        {1, 100, false, true, BATCH_INTERRUPTED, 100, "Conversion interrupted"},
        {2, 100, false, true, BATCH_INTERRUPTED, 100, "Conversion interrupted"},
        // A stop after the last conversion that left no file undone.
        {1, 90, false, false, BATCH_FINISHED, 100, "Conversion finished"},
        // An error that broke the batch off never counts as finished.
        {0, 30, true, true, BATCH_INTERRUPTED, 30, "Conversion interrupted"},
        {0, 100, true, false, BATCH_INTERRUPTED, 100, "Conversion interrupted"},
        // Failed files, and files kept without their check.
        {0, 100, false, false, BATCH_FINISHED, 100, "Conversion finished with errors", true},
        {0, 100, false, false, BATCH_FINISHED, 100, "Conversion finished, but not every file could be checked", false,
         true},
        {0, 100, false, false, BATCH_FINISHED, 100, "Conversion finished with errors", true, true},
        {1, 80, false, true, BATCH_INTERRUPTED, 80, "Conversion interrupted", false, true},
    };
    for (const auto& c : cases) {
        const batch_end end = EndOfBatch(c.abort_request, c.percent, c.broken_off, c.files_left, c.failures,
                                         c.unchecked);
        SCOPED_TRACE(testing::Message() << c.abort_request << " " << c.percent << " " << c.broken_off << " "
                                        << c.files_left);
        EXPECT_EQ(end.state, c.state);
        EXPECT_DOUBLE_EQ(end.percent, c.final_percent);
        EXPECT_EQ(end.last_status, c.status);
    }
}

TEST(AskPowerOff, OnlyForAFinishedBatch)
{
    // Power-off is offered only when the first argument is true and the batch finished.
    EXPECT_TRUE(AskPowerOff(true, BATCH_FINISHED));
    EXPECT_FALSE(AskPowerOff(true, BATCH_INTERRUPTED));
    EXPECT_FALSE(AskPowerOff(false, BATCH_FINISHED));
}

TEST(PlanBatchResult, HintSoundAndFileManager)
{
    const QString explore = main_texts::kActOutputExplore.hint;
    const QString play = main_texts::kActOutputPlay.hint;

    batch_result r = PlanBatchResult(2, BATCH_FINISHED, 31, true, true, true, explore, play);
    EXPECT_TRUE(r.highlight);
    EXPECT_EQ(r.hint, "Done. Click \"Explore converted files\" or \"Play output file\" to view new files.");
    EXPECT_TRUE(r.play_sound);
    EXPECT_TRUE(r.explore);

    // The sound needs a third argument above 30 (20 and 30 give none), a true fourth argument and
    // a finished batch.
    EXPECT_FALSE(PlanBatchResult(2, BATCH_FINISHED, 20, true, true, true, explore, play).play_sound);
    EXPECT_FALSE(PlanBatchResult(2, BATCH_FINISHED, 30, true, true, true, explore, play).play_sound);
    EXPECT_FALSE(PlanBatchResult(2, BATCH_FINISHED, 31, false, true, true, explore, play).play_sound);
    EXPECT_FALSE(PlanBatchResult(2, BATCH_INTERRUPTED, 31, true, true, true, explore, play).play_sound);

    // With no file converted there is no highlight and the hint says so, and a false last argument
    // keeps the file manager closed.
    r = PlanBatchResult(0, BATCH_FINISHED, 5, true, true, false, explore, play);
    EXPECT_FALSE(r.highlight);
    EXPECT_EQ(r.hint, "No files converted.");
    EXPECT_FALSE(r.explore);
    // Files converted by an earlier batch still open the file manager.
    EXPECT_TRUE(PlanBatchResult(0, BATCH_FINISHED, 5, true, true, true, explore, play).explore);
    // A false fifth argument keeps the file manager closed even after three converted files.
    EXPECT_FALSE(PlanBatchResult(3, BATCH_FINISHED, 5, true, false, true, explore, play).explore);
}

} // namespace
