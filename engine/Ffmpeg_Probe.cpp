// The probe of an input: the converter's report on it and, where that lacks
// the length or the frame rate, a read through it; run beside the caller's
// other work, one file at a time (Ffmpeg_Probe) or several at once in the
// order given (ffmpeg_probe_queue).
#include "Ffmpeg_Converter.h"
#include "Ffmpeg_Internal.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

using namespace ffmpeg_internal;

std::vector<std::string> Ffmpeg_ProbeArguments(const std::string& file)
{
    return {"-i", file};
}

std::vector<std::string> Ffmpeg_MeasureArguments(const std::string& file)
{
    return {"-hide_banner", "-i", file, "-map", "0", "-c", "copy", "-f", "null", "-"};
}

double Ffmpeg_FieldsSeconds = 30;

// ---------------------------------------------------------------------------
// One probe

struct ffmpeg_probe::impl : converter_steps {
    // The report, with the first frame of the first picture decoded where
    // its field order is wanted; the first frame of another picture, where
    // that one is listed; the read through the file.
    enum step { report, fields, measure };

    std::string file;
    media_info info;
    bool ok = false;
    ffmpeg_probe_error error = ffmpeg_probe_error::none;
    std::string error_line;
    // The report step: whether its input lines were read, and whether the
    // frame it goes on to decode is the one whose fields are wanted.
    bool read = false;
    bool frame_wanted = false;

    void Fail(ffmpeg_probe_error why, std::string line = {})
    {
        End();
        ok = false;
        info = media_info{};
        error = why;
        error_line = std::move(line);
    }

    // The step after `done`, if one is needed.
    void Next(step done)
    {
        if (done < fields && Ffmpeg_NeedsFieldsRead(info)) {
            Run(fields, child_run::kind::report, Ffmpeg_FieldsReadArguments(file, info.video_stream),
                Ffmpeg_FieldsSeconds);
            return;
        }
        if (done < measure && Ffmpeg_NeedsMeasure(info))
            Run(measure, child_run::kind::read_through, Ffmpeg_MeasureArguments(file));
    }

    void Start() { Run(report, child_run::kind::report, Ffmpeg_InputProbeArguments(file)); }

    // Reads the report's input lines, once.
    void ReadReport()
    {
        if (read)
            return;
        read = true;
        ok = Ffmpeg_ParseReport(Child().Report(), file, info);
        frame_wanted = ok && Ffmpeg_NeedsFieldsRead(info) &&
                       info.video_stream == FirstPictureStream(Child().Report(), file);
    }

    // The report step's child is ended once its report is read, unless the
    // frame it decodes is wanted: most files are spared that decode.
    bool Enough(int step) override
    {
        if (step != report)
            return false;
        if (read)
            return !frame_wanted;
        // The converter ends with an error status when given no output
        // file: only its report tells.
        if (!InputLinesComplete(Child().Report(), file))
            return false;
        ReadReport();
        if (frame_wanted)
            Limit(Ffmpeg_FieldsSeconds);
        return !frame_wanted;
    }

    void StepEnded(int step) override
    {
        switch (step) {
        case report:
            ReadReport();
            if (!ok) {
                Fail(ffmpeg_probe_error::unreadable, Ffmpeg_ProbeErrorLine(Child().Report(), file));
                return;
            }
            if (!frame_wanted)
                break;
            [[fallthrough]];
        case fields:
            // A picture that cannot be decoded tells nothing: it stays as the
            // stream line has it.
            info.fields = Ffmpeg_ParseFieldsRead(Child().Report(), file);
            info.fields_known = true;
            break;
        case measure:
            if (Child().EndedWell())
                Ffmpeg_ApplyMeasure(Child().Position(), Child().Frames(), info);
            return;
        }
        Next(static_cast<impl::step>(step));
    }

    void StartFailed(int, child_run::start_failure failure, const std::string& why) override
    {
        if (failure == child_run::start_failure::not_found)
            Fail(ffmpeg_probe_error::no_converter);
        else
            Fail(ffmpeg_probe_error::cannot_start, why);
    }

    // Only the decode of a first frame has a time limit: the field order
    // stays as the stream line has it.
    void TimedOut(int) override
    {
        info.fields_known = true;
        Next(fields);
    }

    void Stopped(int) override { Fail(ffmpeg_probe_error::stopped); }
};

ffmpeg_probe::ffmpeg_probe(const std::string& file) : d_(std::make_unique<impl>())
{
    d_->file = file;
    // Nothing for the converter to read.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0 && !ec) {
        d_->Fail(ffmpeg_probe_error::empty_file);
        return;
    }
    d_->Start();
}

ffmpeg_probe::~ffmpeg_probe() = default;

bool ffmpeg_probe::Finished()
{
    return d_->Finished();
}

bool ffmpeg_probe::Wait(int ms)
{
    return d_->Wait(ms);
}

void ffmpeg_probe::Stop()
{
    d_->Stop();
}

bool ffmpeg_probe::Result(media_info& info) const
{
    info = d_->ok ? d_->info : media_info{};
    return d_->ok;
}

ffmpeg_probe_error ffmpeg_probe::Error() const
{
    return d_->error;
}

const std::string& ffmpeg_probe::ErrorLine() const
{
    return d_->error_line;
}

bool Ffmpeg_Probe(const std::string& file, media_info& info)
{
    ffmpeg_probe probe(file);
    const ffmpeg_idle_func idle = Ffmpeg_IdleHook;
    while (!probe.Wait(idle ? kIdleWaitMs : kWaitMs))
        if (idle && !idle())
            probe.Stop();
    if (probe.Error() == ffmpeg_probe_error::no_converter)
        throw ffmpeg_not_found(Ffmpeg_ExePath);
    if (probe.Error() == ffmpeg_probe_error::cannot_start)
        throw std::runtime_error(probe.ErrorLine());
    return probe.Result(info);
}

// ---------------------------------------------------------------------------
// Several probes at once

ffmpeg_probe_queue::ffmpeg_probe_queue(int32_t at_once) : at_once_(std::max<int32_t>(at_once, 1)) {}

ffmpeg_probe_queue::~ffmpeg_probe_queue() = default;

void ffmpeg_probe_queue::Add(const std::string& path, const std::string& cmd_path)
{
    entry e;
    e.answer.path = path;
    e.cmd_path = cmd_path;
    entries_.push_back(std::move(e));
}

void ffmpeg_probe_queue::Refuse(const std::string& path, const std::string& reason)
{
    entry e;
    e.answer.path = path;
    e.answer.error = ffmpeg_probe_error::refused;
    e.answer.reason = reason;
    e.answered = true;
    entries_.push_back(std::move(e));
}

void ffmpeg_probe_queue::Start()
{
    int32_t running = 0;
    for (size_t i = next_; i < started_; ++i)
        if (entries_[i].probe && !entries_[i].probe->Finished())
            ++running;
    for (; started_ < entries_.size() && running < at_once_; ++started_) {
        entry& e = entries_[started_];
        if (e.answered)
            continue;
        // A probe that cannot start answers its own file only.
        e.probe = std::make_unique<ffmpeg_probe>(e.cmd_path);
        if (!e.probe->Finished())
            ++running;
    }
}

void ffmpeg_probe_queue::Answer(entry& e, ffmpeg_probe_error error, const std::string& reason)
{
    e.answer.error = error;
    e.answer.reason = reason;
    e.answered = true;
}

bool ffmpeg_probe_queue::Next(ffmpeg_probe_answer& answer)
{
    if (next_ >= entries_.size())
        return false;
    entry& e = entries_[next_];
    if (!e.answered) {
        if (!e.probe || !e.probe->Finished())
            return false;
        e.answer.ok = e.probe->Result(e.answer.info);
        Answer(e, e.probe->Error(), e.probe->ErrorLine());
        e.probe.reset();
    }
    answer = std::move(e.answer);
    ++next_;
    return true;
}

void ffmpeg_probe_queue::Wait(int ms)
{
    for (size_t i = next_; i < started_; ++i)
        if (entries_[i].probe && !entries_[i].probe->Finished()) {
            entries_[i].probe->Wait(ms);
            return;
        }
}

const std::string& ffmpeg_probe_queue::Pending() const
{
    static const std::string none;
    return next_ < entries_.size() ? entries_[next_].answer.path : none;
}

bool ffmpeg_probe_queue::Done() const
{
    return next_ >= entries_.size();
}

void ffmpeg_probe_queue::Stop()
{
    for (entry& e : entries_)
        if (e.probe)
            e.probe->Stop();
}
