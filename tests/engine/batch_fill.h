// The conversion job of one probed input as the batch fills it: the Auto
// size, frame rate, sample rate and channel count taken from the input, the
// shape kept within the format's largest size, streams the input lacks (or
// the format lacks) switched off, and the pixel format the codec needs. The
// engine's tests cannot reach the window's rules, so this mirrors them; the
// window rules' tests hold both to the same arguments.
#pragma once

#include "Ffmpeg_Converter.h"
#include "graph_utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace batch_fill {

// `row` with its Auto video values resolved for the input `in`.
inline ffmpeg_preset ResolveVideo(const ffmpeg_preset& row, const media_info& in)
{
    ffmpeg_preset p = row;
    const int32_t w = in.width, h = in.height;
    if (w > 0 && h > 0) {
        bool proportional = true;
        if (p.width == -1 && p.height == -1) {
            p.width = w;
            p.height = h;
        } else if (p.height == -1) {
            p.height = static_cast<int32_t>(int64_t(p.width) * h / w);
        } else if (p.width == -1) {
            p.width = static_cast<int32_t>(int64_t(p.height) * w / h);
        } else if ((p.width != w || p.height != h) && (p.resize_mode == 2 || p.resize_mode == 3)) {
            bool changed = false;
            int32_t x = 0, y = 0;
            Fit_Resize_Calc(w, h, row.width, row.height, p.resize_mode == 3, changed, x, y, p.width, p.height);
        } else {
            proportional = false;
        }
        if (proportional) {
            int32_t codec_w = INT32_MAX, codec_h = INT32_MAX, bitrate = -1;
            double rate = -1;
            Ffmpeg_ClampVideo(p.video_codec, codec_w, codec_h, rate, bitrate);
            const int32_t box_w = p.width_max > 0 ? std::min(p.width_max, codec_w) : codec_w;
            const int32_t box_h = p.height_max > 0 ? std::min(p.height_max, codec_h) : codec_h;
            if (p.width > box_w || p.height > box_h) {
                bool changed = false;
                int32_t x = 0, y = 0;
                const int32_t fit_w = p.width, fit_h = p.height;
                Fit_Resize_Calc(fit_w, fit_h, box_w, box_h, false, changed, x, y, p.width, p.height);
            }
        }
    }
    if (std::fabs(p.frame_rate - -1.0) <= 1e-6 && in.frame_rate > 0)
        p.frame_rate = in.frame_rate;
    Ffmpeg_ClampVideo(p.video_codec, p.width, p.height, p.frame_rate, p.video_bitrate);
    return p;
}

// Fills `job` for converting `input` (probed as `in`) with `row` into
// `output`; `wanted` receives the row with every Auto value that the job
// got resolved.
inline void FillJob(ffmpeg_handle job, const ffmpeg_preset& row, const media_info& in, const std::string& input,
                    const std::string& output, ffmpeg_preset& wanted)
{
    wanted = row;
    Ffmpeg_SetInput(job, input);
    Ffmpeg_SetOutput(job, output);
    Ffmpeg_SetPreset(job, row.id);
    Ffmpeg_SetFormat(job, row.format);

    const bool video = !row.video_codec.empty() && in.has_video && in.video_ok;
    Ffmpeg_SetVideo(job, video);
    if (video) {
        wanted = ResolveVideo(row, in);
        Ffmpeg_SetVideoCodec(job, wanted.video_codec);
        Ffmpeg_SetVideoBitrate(job, wanted.video_bitrate);
        Ffmpeg_SetWidth(job, wanted.width);
        Ffmpeg_SetHeight(job, wanted.height);
        Ffmpeg_SetFrameRate(job, wanted.frame_rate);
        Ffmpeg_SetPixelFormat(job, Ffmpeg_OutputPixelFormat(wanted.video_codec, in.pixel_format));
        Ffmpeg_SetSpeed(job, wanted.speed);
    }

    const bool audio = !row.audio_codec.empty() && in.has_audio && in.audio_ok;
    Ffmpeg_SetAudio(job, audio);
    if (audio) {
        if (wanted.sample_rate == -1 && in.sample_rate > 0)
            wanted.sample_rate = in.sample_rate;
        if (wanted.channels == -1 && in.channels > 0)
            wanted.channels = in.channels;
        Ffmpeg_SetAudioCodec(job, wanted.audio_codec);
        Ffmpeg_SetSampleRate(job, wanted.sample_rate);
        Ffmpeg_SetChannels(job, wanted.channels);
        Ffmpeg_SetAudioBitrate(job, wanted.audio_bitrate);
    }
}

} // namespace batch_fill
