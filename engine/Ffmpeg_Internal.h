// What the engine's own files share and nothing outside the engine uses:
// texts cut to the job's length, the streams of a program, the NTSC rates,
// the names taken out of the converter's lines, the converter run as a child
// that the caller's loop reads, and a chain of such runs (the probe and the
// output check).
#pragma once

#include "Ffmpeg_Converter.h"

#include <QProcess>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ffmpeg_internal {

// How long a wait for a child lasts between two calls of the idle hook, and
// without one. The window is to be served at least every 50 ms, and
// reading, starting the next converter and what the hook itself runs come
// on top of the wait.
inline constexpr int kIdleWaitMs = 20;
inline constexpr int kWaitMs = 250;

// At most 255 bytes, never half a UTF-8 character.
std::string Cut(std::string_view text);

// The converter's name of the first stream of `kind` ("V": a picture that is
// no cover picture, "a": sound), of `program` when it is not -1:
// "0:p:2:V:0", else "0:V:0".
inline std::string FirstStreamOf(int32_t program, const char* kind)
{
    return (program >= 0 ? "0:p:" + std::to_string(program) + ":" : std::string("0:")) + kind + ":0";
}

// The NTSC rates, which two decimals cannot hold: "-r 23.98" would be
// 1199/50 and duplicate a frame every few minutes.
struct ntsc_rate {
    double rate;
    const char* text;
};
inline constexpr ntsc_rate kNtscRates[] = {
    {24000.0 / 1001.0, "24000/1001"},
    {30000.0 / 1001.0, "30000/1001"},
    {60000.0 / 1001.0, "60000/1001"},
};

// Starts the converter `exe` with `args` in `process`, its two outputs
// joined, no input; it dies with this program. Throws as Ffmpeg_Run does
// when it cannot be started.
void StartConverter(QProcess& process, const std::string& exe, const std::vector<std::string>& args);
// Ends a converter that still runs, and waits for it.
void EndProcess(QProcess& process);

// A stream of a packet list (the converter's "framecrc" output): its kind
// ('v' video, 'a' audio, 0 other), time base, how many packets it has and
// the earliest time of one (`seen`: one had a time).
struct packet_stream {
    int64_t num = 0, den = 0;
    char kind = 0;
    int64_t packets = 0;
    bool seen = false;
    long double first = 0;
};
// The streams of such a list by their index.
std::map<int64_t, packet_stream> PacketStreams(std::string_view packets);

// Whether the input's own lines of a report on `file` (Ffmpeg_ParseReport)
// are all there: a complete line below them ends them.
bool InputLinesComplete(std::string_view report, const std::string& file);
// The stream number of the first picture of that report that is no cover
// picture; -1 for none.
int32_t FirstPictureStream(std::string_view report, const std::string& file);

using name_words = std::vector<std::pair<std::string, std::string>>;
// `lines` with every name of `names` replaced by its words, the longer names
// first (one name may hold another).
std::string WithoutNames(std::string lines, const name_words& names);

// One run of the converter, read whenever its caller looks: its report
// collected whole, or, for a read through a file, its status lines parsed.
class child_run {
public:
    child_run() = default;
    ~child_run();
    child_run(const child_run&) = delete;
    child_run& operator=(const child_run&) = delete;

    enum class kind { report, read_through };
    // Starts the converter with `args`; throws as StartConverter does.
    void Start(kind what, const std::vector<std::string>& args);
    // Why TryStart could not start it.
    enum class start_failure { none, not_found, other };
    // As Start, but tells a failure instead of throwing; `why` gets the
    // reason of any other than a converter that is not there.
    start_failure TryStart(kind what, const std::vector<std::string>& args, std::string& why);
    // Reads what arrived; true once the child has ended and all it wrote is
    // read (also when none was started).
    bool Ended();
    // Waits up to `ms` milliseconds for the child's output or its end; then
    // as Ended().
    bool Wait(int ms);
    // Ends a child that still runs.
    void End();
    // Whether it ended by itself with status 0.
    bool EndedWell() const;
    const std::string& Report() const { return report_; }
    // Of a read through: the last position it reached, seconds, and the
    // frames it counted, once it ended.
    double Position() const { return read_.last_position; }
    int64_t Frames() const { return read_.last_frame; }

private:
    void Read();

    QProcess process_;
    kind what_ = kind::report;
    bool running_ = false;
    std::string report_;
    ffmpeg_progress_state read_;
};

// Short runs of the converter one after the other, each a step of a chain
// that its owner drives by looking (Finished, Wait) and may end (Stop): the
// probe of an input and the read-back of an output are each one. Only one
// step runs at a time. A step may have a time limit. A child that cannot
// start, a step past its limit and a stop each end the chain, and the owner
// gives each its verdict.
class converter_steps {
public:
    converter_steps() = default;
    virtual ~converter_steps() = default;
    converter_steps(const converter_steps&) = delete;
    converter_steps& operator=(const converter_steps&) = delete;

    // Whether the chain has ended; reads what arrived, ends a step past its
    // limit, and hands a step that ended to its owner.
    bool Finished();
    // Waits up to `ms` milliseconds for the running step's output or end;
    // then as Finished().
    bool Wait(int ms);
    // Ends a step that runs; the owner's Stopped() gives the verdict.
    void Stop();

protected:
    // Starts step `step` (the owner's number, 0 and up): the converter with
    // `args`, to end within `seconds` (0: no limit). A child that cannot
    // start ends the chain through StartFailed().
    void Run(int step, child_run::kind what, const std::vector<std::string>& args, double seconds = 0);
    // Ends the chain, and the step's child if it runs.
    void End();
    // Gives the running step `seconds` from now to end.
    void Limit(double seconds);
    bool Running() const { return step_ >= 0; }
    const child_run& Child() const { return child_; }

    // The step's child ended and all it wrote is read, or Enough() ended
    // it. The chain ends there unless this runs the next step.
    virtual void StepEnded(int step) = 0;
    // Whether what the running step's child wrote so far is all that is
    // wanted of it: it is then ended, and the step ends. Asked whenever
    // output arrived.
    virtual bool Enough(int) { return false; }
    // The step's child could not be started: the converter is not there,
    // or `why` tells.
    virtual void StartFailed(int step, child_run::start_failure failure, const std::string& why) = 0;
    // The step ran past its limit; its child was ended.
    virtual void TimedOut(int step) = 0;
    // Stop() ended the step; its child was ended.
    virtual void Stopped(int step) = 0;

private:
    child_run child_;
    int step_ = -1;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

} // namespace ffmpeg_internal
