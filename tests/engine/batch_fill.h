// The conversion job of one probed input as the batch fills it, through the
// batch's own rules: Auto values taken from the input, streams the input or
// the format lacks switched off, the pixel format the codec needs.
#pragma once

#include "Ffmpeg_Converter.h"
#include "Input_File_List.h"
#include "Main_Form_Batch_Rules.h"
#include "Output_Profile_List.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace batch_fill {

// The part of an input to convert, in seconds from its start.
struct trim {
    double start;
    double end;
};

// Fills `job` for converting `input` (probed as `in`) with `row` into
// `output`; `wanted` receives the row with the Auto values of the streams
// that stay on resolved as the job got them. `part` trims the input as the
// user does; `on_progress` gets the job's progress. Returns the length of
// what is converted.
inline double FillJob(ffmpeg_handle job, const ffmpeg_preset& row, const media_info& in, const std::string& input,
                      const std::string& output, ffmpeg_preset& wanted, std::optional<trim> part = std::nullopt,
                      ffmpeg_progress_func on_progress = nullptr)
{
    file_rec file;
    file.input_path = input;
    file.cmd_path = input;
    file.media = in;
    file.duration = in.duration;
    file.trim_end = in.duration;
    if (part) {
        file.SetStart(part->start);
        file.SetEnd(part->end);
    }
    profile_rec profile;
    profile.preset = row;
    profile.has_video = !row.video_codec.empty();
    profile.has_audio = !row.audio_codec.empty();
    profile.audio_only = profile.has_video ? 0 : 1;
    ::FillJob(job, file, profile, output, std::move(on_progress));

    if (profile.has_video && in.has_video && in.video_ok)
        ResolveAutoVideo(in, profile);
    if (profile.has_audio && in.has_audio && in.audio_ok)
        ResolveAutoAudio(in, profile);
    wanted = profile.preset;
    return file.ClipLength();
}

// The conversion of `input` with one factory row into a temporary file of
// its own, the input probed and the job filled as the batch fills them.
struct batch_job {
    std::string input;
    ffmpeg_preset row;
    ffmpeg_preset wanted; // the row with its Auto values resolved, once filled
    media_info in;
    std::unique_ptr<QTemporaryDir> out_dir;
    std::string output;
    engine_fixture::Job job;

    // Fills the job for the whole input, or `part` of it; the length of
    // what is converted.
    double Fill(std::optional<trim> part = std::nullopt, ffmpeg_progress_func on_progress = nullptr)
    {
        return FillJob(job.get(), row, in, input, output, wanted, part, std::move(on_progress));
    }
};

// Gets the row, probes the input and names the output; fails the test
// fatally when any of them cannot be had.
inline void Prepare(batch_job& b, int row_index, const std::string& input)
{
    b.input = input;
    ASSERT_FALSE(input.empty());
    ASSERT_TRUE(Ffmpeg_GetPreset(b.row, row_index));
    ASSERT_TRUE(Ffmpeg_Probe(input, b.in)) << input;
    b.out_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(b.out_dir->isValid());
    b.output = b.out_dir->filePath("_zrv.tmp").toStdString();
    b.job.reset(Ffmpeg_JobNew());
}

} // namespace batch_fill
