#include "Main_Form_Batch_Run.h"

#include <chrono>
#include <optional>
#include <utility>

namespace {

// The wait for a read-back between two pumps of the window.
constexpr int kWaitMs = 20;

} // namespace

batch_run::batch_run(const file_list& files, std::string folder, int32_t policy, pump_func pump, abort_func abort)
    : folder_(std::move(folder)), policy_(policy), pump_(std::move(pump)), abort_(std::move(abort))
{
    names_.AddInputs(files);
}

batch_run::~batch_run()
{
    if (!reading_)
        return;
    reading_->check->Stop();
    EndReading();
}

void batch_run::Changed(int32_t row) const
{
    if (on_row_changed)
        on_row_changed(row);
}

file_plan batch_run::Plan(int32_t row, file_rec& file, const std::string& ext)
{
    if (reading_) {
        waiting_row_ = row;
        waiting_ = &file;
    } else {
        file.status = FILE_CONVERTING;
    }
    const file_plan plan = PlanFile(file, folder_, ext, policy_, &disk_full_, &names_);
    switch (plan) {
    case file_plan::convert:
        names_.Reserve(file.output_path);
        break;
    case file_plan::failed:
        // Failures are listed in the order of the list.
        Finish();
        failed_.push_back({file.input_path, QString::fromStdString(file.fail_reason)});
        break;
    case file_plan::skip:
        break;
    }
    return plan;
}

void batch_run::Fail(file_rec& file, const QString& reason)
{
    Finish();
    FailFile(file, reason);
    failed_.push_back({file.input_path, reason});
}

void batch_run::Converted(int32_t row, file_rec& file, const ffmpeg_outcome& conversion, bool video_on,
                          bool audio_on, int32_t abort_request)
{
    Finish();
    if (!conversion.ok()) {
        End(file, conversion, abort_request);
        return;
    }
    // Read back while the next file converts, so that the check costs the
    // batch next to nothing.
    auto check = std::make_unique<ffmpeg_output_check>(file.temp_path, video_on, audio_on, conversion);
    reading_ = std::make_unique<reading>(reading{row, &file, std::move(check)});
    Poll();
}

void batch_run::Poll()
{
    if (reading_ && reading_->check->Finished())
        EndReading();
}

void batch_run::Finish()
{
    std::optional<std::chrono::steady_clock::time_point> stop_at;
    while (reading_ && !reading_->check->Wait(kWaitMs)) {
        if (pump_)
            pump_();
        if (!reading_ || !abort_ || abort_() == 0)
            continue;
        // A conversion that is done is not taken back by a stop, but a
        // read-back that hangs (a stale network folder) does not hold the
        // stop, the exit or a logout either.
        const auto now = std::chrono::steady_clock::now();
        if (!stop_at)
            stop_at = now + std::chrono::milliseconds(kStopGraceMs);
        else if (now >= *stop_at)
            reading_->check->Stop();
    }
    if (reading_)
        EndReading();
}

void batch_run::EndReading()
{
    // Taken out first: ending the file may serve the window, whose pumps
    // look here too.
    const std::unique_ptr<reading> done = std::move(reading_);
    const ffmpeg_outcome& verdict = done->check->Verdict();
    // Only a stop of the read-back itself makes its file interrupted.
    End(*done->file, verdict, verdict.failure == ffmpeg_failure::stopped ? 1 : 0);
    Changed(done->row);
    if (waiting_ && waiting_->status == FILE_QUEUED) {
        waiting_->status = FILE_CONVERTING;
        Changed(waiting_row_);
    }
    waiting_ = nullptr;
    waiting_row_ = -1;
}

void batch_run::End(file_rec& file, const ffmpeg_outcome& conversion, int32_t abort_request)
{
    const std::string named = file.output_path;
    const file_outcome outcome = FinishFile(file, conversion, abort_request, policy_, folder_, &names_);
    // A name given up is free again; a file moved under another name holds
    // that one.
    names_.Release(named);
    if (file.status == FILE_CONVERTED)
        names_.Reserve(file.output_path);
    if (outcome.converted)
        ++converted_;
    if (file.status == FILE_CONVERTED && file.unchecked)
        unchecked_.push_back({file.input_path, {}});
    if (outcome.disk_full)
        disk_full_ = true;
    // The batch ends with the converter's own message, which names no file.
    if (conversion.failure == ffmpeg_failure::no_converter) {
        converter_missing_ = true;
        return;
    }
    if (outcome.listed)
        failed_.push_back({file.input_path, QString::fromStdString(file.fail_reason)});
}
