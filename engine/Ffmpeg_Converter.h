// The conversion engine: the factory output formats and codec limits, the
// conversion job, the converter's argument list, the run of the converter
// with progress reports, and the media probe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Factory format table and codec limits

// One output format. -1 means Auto in a value field; in a limit, factor or
// table field it means that the field does not apply.
struct ffmpeg_preset {
    int32_t id = -1;
    std::string name;
    std::string desc;
    int32_t category = 0; // 1 Standard Video, 2 Standard Audio, 3 Mobile, 4 Web, 5 DVD, 100 custom
    std::string file_ext;
    std::string format;
    std::string video_codec;
    int32_t width = -1, height = -1;
    int32_t width_min = -1, height_min = -1;
    int32_t width_max = -1, height_max = -1;
    int32_t resize_mode = -1; // 1 exact, 2 fit without enlarging, 3 fit
    double frame_rate = -1;
    double frame_rate_min = -1, frame_rate_max = -1;
    int32_t video_bitrate = -1;
    int32_t video_bitrate_min = -1, video_bitrate_max = -1;
    double video_factor = -1;
    int32_t speed_mask = 0;
    int32_t speed = 0;
    std::string audio_codec;
    int32_t sample_rate = -1;
    int32_t channels = -1;
    int32_t audio_bitrate = -1;
    int32_t audio_bitrate_min = -1, audio_bitrate_max = -1;
    double audio_factor = -1;
    int32_t audio_table = -1;
};

constexpr int kFfmpegFrameRateCount = 11;
constexpr int kFfmpegVideoBitrateCount = 22;
constexpr int kFfmpegSampleRateCount = 8;
constexpr int kFfmpegAudioBitrateCount = 21;
constexpr int kFfmpegAudioTableCount = 7;

extern const double Ffmpeg_FrameRates[kFfmpegFrameRateCount];
extern const int32_t Ffmpeg_VideoBitrates[kFfmpegVideoBitrateCount];
extern const int32_t Ffmpeg_SampleRates[kFfmpegSampleRateCount];
extern const int32_t Ffmpeg_AudioBitrates[kFfmpegAudioBitrateCount];

int32_t Ffmpeg_PresetCount();
bool Ffmpeg_GetPreset(ffmpeg_preset& row, int32_t index);
double Ffmpeg_ClampMpegFrameRate(double frame_rate);
void Ffmpeg_ClampVideo(const std::string& codec, int32_t& width, int32_t& height, double& frame_rate,
                       int32_t& video_bitrate);
// The pixel format an output of `video_codec` must be given for an input of
// `input_pixel_format`: "yuv420p" when the input is known not to be 8-bit
// 4:2:0, since players of these formats take nothing else; M-JPEG keeps its
// own choice. Empty: no option needed.
std::string Ffmpeg_OutputPixelFormat(const std::string& video_codec, const std::string& input_pixel_format);
// A frame rate as the converter's "-r" takes it: the NTSC rates as their
// exact fractions ("30000/1001"), others with two decimals ("25.00").
std::string Ffmpeg_FrameRateText(double frame_rate);
int32_t Ffmpeg_SampleRateIndex(int32_t sample_rate);
int32_t Ffmpeg_AudioBitrateIndex(int32_t bitrate);
// Whether audio table `table` allows the sample-rate index, channel index
// (0 mono, 1 stereo) and bit-rate index; false for indices out of range.
bool Ffmpeg_AudioTableAllows(int32_t table, int rate_index, int channel_index, int bitrate_index);
bool Ffmpeg_AudioComboAllowed(const std::string& codec, int32_t sample_rate, int32_t channels, int32_t bitrate);

// ---------------------------------------------------------------------------
// Media information and the conversion job

// How a picture is made up: whole, or of two fields taken one after the
// other, the top or the bottom one shown first.
enum class ffmpeg_fields : int32_t { progressive, top_first, bottom_first };

// Properties of a media file: probed from an input, or wanted for an output.
struct media_info {
    std::string format;
    // A probed input's container as the converter names it ("matroska,webm").
    std::string container;
    // Whether the converter can seek in a probed input before reading it.
    // A raw elementary stream (H.264 or HEVC as cameras and recorders write
    // it, MJPEG) has no index and no timestamps: sought, it gives nothing.
    bool seekable = true;
    // The time of a probed input's first timestamp ("start:"), seconds.
    double start_time = 0;
    // A probed input's picture size is the size it is shown at: its sample
    // aspect ratio and display rotation applied.
    int32_t width = 0, height = 0;
    int64_t frames = 0;
    double duration = 0;
    double frame_rate = 0;
    std::string video_codec;
    std::string video_codec_text;
    bool has_video = false;
    bool video_ok = false;
    int64_t video_bitrate = 0;
    // The stream's pixel format ("yuv420p10le"); in a job, the one the output
    // is to get. Empty: unknown, or the converter's own choice.
    std::string pixel_format;
    // Degrees the picture is turned when shown, 0..359 (270 for the
    // converter's "rotation of -90.00 degrees"). The converter turns it
    // upright itself when it converts.
    int32_t rotation = 0;
    // The colour transfer and primaries as the converter names them
    // ("smpte2084", "bt2020"); empty when the stream names none.
    std::string color_transfer;
    std::string color_primaries;
    // The field order the stream line names ("top first"); progressive also
    // when it names none.
    ffmpeg_fields fields = ffmpeg_fields::progressive;
    // Whether the stream line named it ("progressive" included). Some codecs
    // never do (DV, always interlaced, names nothing): the probe then asks
    // the first decoded frame (Ffmpeg_NeedsFieldsRead).
    bool fields_known = false;
    // The stream gives no frame rate of its own ("fps"): `frame_rate` is the
    // converter's guess ("tbr"), or, for a guess of 1000 and above (a time
    // base rather than a rate), the file's average once measured.
    bool frame_rate_guessed = false;
    // The measured average frame rate of such a stream; 0 when not measured.
    double average_frame_rate = 0;
    // Whether the length and the average frame rate were measured by
    // reading the file through, the report giving none, one that may count
    // from 0 rather than from the first timestamp, or one it only estimated.
    bool measured = false;
    // The report's length is the converter's estimate from the bit rate
    // ("Estimating duration from bitrate"), which can be far off.
    bool duration_estimated = false;
    // Of an input holding several programs (a TV capture), the program
    // whose picture (else sound) the probe took: its number as the converter
    // prints it ("Program 2"). -1 for a file of one program or none.
    int32_t program = -1;
    // The program of the sound the probe took: `program`, unless that
    // program has no sound and another has (a radio service beside a TV
    // one), whose sound is then converted alone.
    int32_t audio_program = -1;
    // The stream number of the picture the probe took ("Stream #0:3"); -1
    // without one.
    int32_t video_stream = -1;
    int64_t samples = 0;
    double audio_duration = 0;
    int32_t sample_rate = 0;
    int32_t channels = 0;
    std::string audio_codec;
    std::string audio_codec_text;
    bool has_audio = false;
    bool audio_ok = false;
    int64_t audio_bitrate = 0;
};

// Progress callback: seconds of output written and the output size in kB;
// answers true to go on, false to stop the conversion.
using ffmpeg_progress_func = std::function<bool(double seconds, int64_t size_kB)>;

struct ffmpeg_rec {
    media_info target;
    std::string input;
    std::string output;
    ffmpeg_progress_func on_progress;
    int32_t preset_row = -1;
    double start = 0;
    double duration = 0;
    bool video_on = true;
    int32_t speed = 0;
    int32_t volume = -1; // converter scale, 256 = unchanged; -1 = untouched
    bool audio_on = true;
    // A high-dynamic-range picture is tone-mapped to BT.709 and tagged so.
    bool tone_map = false;
    // The input's fields: an interlaced picture is made whole, one frame for
    // each frame, before anything else is done to it.
    ffmpeg_fields fields = ffmpeg_fields::progressive;
    // Whether the input's sound starts after its picture. A container that
    // does not keep it in place by itself (Ffmpeg_KeepsLateSound) then gets
    // the gap filled with silence. Ffmpeg_Convert finds it out where it
    // matters (Ffmpeg_NeedsAudioStart).
    bool audio_late = false;
    // The program to take the picture and the sound from (media_info::
    // program); -1: the converter's own choice of streams.
    int32_t program = -1;
    // Whether the input can be sought before it is read (media_info::
    // seekable); otherwise a trim reads it from its start and drops what
    // comes before the trim's start.
    bool input_seekable = true;
    // The display aspect the output is marked with ("4:3"); empty: the
    // converter's own choice.
    std::string aspect;
    // The picture's size inside the output frame, with black bars around
    // it; 0: it fills the frame.
    int32_t fit_width = 0, fit_height = 0;
};

using ffmpeg_handle = ffmpeg_rec*;

ffmpeg_handle Ffmpeg_JobNew();
void Ffmpeg_JobFree(ffmpeg_handle job);

void Ffmpeg_SetPreset(ffmpeg_handle job, int32_t row);
void Ffmpeg_SetProgress(ffmpeg_handle job, ffmpeg_progress_func on_progress);
void Ffmpeg_SetInput(ffmpeg_handle job, const std::string& path);
void Ffmpeg_SetOutput(ffmpeg_handle job, const std::string& path);
void Ffmpeg_SetStart(ffmpeg_handle job, double seconds);
void Ffmpeg_SetDuration(ffmpeg_handle job, double seconds);
void Ffmpeg_SetFormat(ffmpeg_handle job, const std::string& format);
void Ffmpeg_SetVideo(ffmpeg_handle job, bool on);
void Ffmpeg_SetVideoCodec(ffmpeg_handle job, const std::string& codec);
void Ffmpeg_SetWidth(ffmpeg_handle job, int32_t width);
void Ffmpeg_SetHeight(ffmpeg_handle job, int32_t height);
void Ffmpeg_SetFrameRate(ffmpeg_handle job, double frame_rate);
void Ffmpeg_SetVideoBitrate(ffmpeg_handle job, int32_t kbps);
// The output's pixel format; empty leaves it to the converter.
void Ffmpeg_SetPixelFormat(ffmpeg_handle job, const std::string& pixel_format);
void Ffmpeg_SetSpeed(ffmpeg_handle job, int32_t speed);
void Ffmpeg_SetAudio(ffmpeg_handle job, bool on);
void Ffmpeg_SetAudioCodec(ffmpeg_handle job, const std::string& codec);
void Ffmpeg_SetSampleRate(ffmpeg_handle job, int32_t hz);
void Ffmpeg_SetChannels(ffmpeg_handle job, int32_t channels);
void Ffmpeg_SetAudioBitrate(ffmpeg_handle job, int32_t kbps);
void Ffmpeg_SetVolume(ffmpeg_handle job, int32_t percent);
void Ffmpeg_SetToneMap(ffmpeg_handle job, bool on);
// The input's field order; an interlaced one is deinterlaced.
void Ffmpeg_SetFields(ffmpeg_handle job, ffmpeg_fields fields);
void Ffmpeg_SetAudioLate(ffmpeg_handle job, bool late);
// The program whose streams are converted; -1 leaves the choice to the
// converter.
void Ffmpeg_SetProgram(ffmpeg_handle job, int32_t program);
// Whether the input can be sought before it is read.
void Ffmpeg_SetInputSeekable(ffmpeg_handle job, bool seekable);

// Whether the container `format` ("avi") keeps sound that starts after the
// picture in its place by itself, without silence before it.
bool Ffmpeg_KeepsLateSound(const std::string& format);
// Whether converting `job` needs to know if its input's sound starts after
// its picture: video and audio on, into a container that does not keep late
// sound by itself, and not known to be late yet.
bool Ffmpeg_NeedsAudioStart(const ffmpeg_rec& job);
// The arguments of a short read of `file`: the packets of its first second,
// of the streams a conversion would take (those of `program`, when it is
// not -1), listed with their times.
std::vector<std::string> Ffmpeg_AudioStartArguments(const std::string& file, int32_t program = -1);
// Whether that read's list shows the sound starting more than 0.05 s after
// the picture, or not within the second read at all; false without a
// picture in it.
bool Ffmpeg_ParseAudioLate(std::string_view packets);
// The read itself; false also when it fails.
bool Ffmpeg_ReadAudioLate(const std::string& file, int32_t program = -1);
// The display aspect to mark and the picture's size inside the frame (0, 0:
// the whole frame).
void Ffmpeg_SetFrameFit(ffmpeg_handle job, const std::string& aspect, int32_t width, int32_t height);

// How a picture shown as `shown_width` x `shown_height` goes into a fixed
// frame of a codec that can mark only a few display shapes: MPEG-2 marks 4:3
// or 16:9, and a picture of another shape would get an invalid mark and be
// shown distorted. The nearer of the two marks is taken; a picture more than
// 3 % from it is fitted inside the frame with black bars. Empty `aspect` and
// zero sizes: nothing to do (another codec, or a shape the converter marks
// right by itself).
struct ffmpeg_frame_fit {
    std::string aspect;
    int32_t width = 0, height = 0; // the picture inside the frame, in its pixels
};
ffmpeg_frame_fit Ffmpeg_FixedFrameFit(const std::string& video_codec, int32_t frame_width, int32_t frame_height,
                                      int32_t shown_width, int32_t shown_height);

// ---------------------------------------------------------------------------
// Converter argument list

// The converter's arguments, built once: `args` is what the child gets,
// `text` the same arguments written as one line (paths in double quotes,
// blanks exactly as the builder placed them), for display and tests.
struct ffmpeg_args {
    std::string text;
    std::vector<std::string> args;

    void Add(std::string_view piece);                        // constant option words, e.g. " -vn"
    void AddOpt(std::string_view option, std::string_view value); // " -f " + "mp4": value stays one argument
    void AddPath(std::string_view path);                     // a path, quoted in the text only
    void Append(const ffmpeg_args& other);
};

// Builds the seek piece and the option piece of a job; writes back into the
// job's target what the converter will get (clamped size, frame rate and
// video bit rate, the automatic audio choice). The trim goes into the seek
// piece, before the input, unless the input cannot be sought: then it
// leads the options, after the input.
void Ffmpeg_BuildPieces(ffmpeg_handle job, ffmpeg_args& seek, ffmpeg_args& options);
// The whole argument list of a conversion from its pieces.
ffmpeg_args Ffmpeg_JoinArguments(const std::string& output, const ffmpeg_args& options, const std::string& input,
                                 const ffmpeg_args& seek);
// Both of the above: the arguments `Ffmpeg_Convert` runs the converter with.
ffmpeg_args Ffmpeg_BuildArguments(ffmpeg_handle job);

// Why a conversion did not give a usable output.
enum class ffmpeg_failure : int32_t {
    none,              // converted, and the output passed its check
    stopped,           // stopped by the progress callback or the idle hook, or its check by Stop
    signal,            // the converter was ended by a signal
    exit_status,       // the converter ended with an error status
    error_report,      // it ended with status 0 but printed an error report
    no_output,         // the output file is missing or empty
    unreadable_output, // the probe cannot read the output
    missing_stream,    // a stream that the converter wrote is not in the output
    wrong_length,      // the output holds less than the converter reported writing
    no_converter,      // the converter could not be started to read the output back
    check_timeout,     // reading the output back took longer than Ffmpeg_CheckSeconds allow
    nothing_read,      // a picture or a sound the converter wrote holds no frame or sample
};

// How one conversion ended.
struct ffmpeg_outcome {
    ffmpeg_failure failure = ffmpeg_failure::none;
    int32_t exit_code = 0;      // the converter's exit status
    int32_t signal = 0;         // the signal that ended it, 0 for none
    bool disk_full = false;     // it reported a full disk (or quota)
    std::string error_line;     // its last error report line, else its last line when it failed
    double last_position = 0;   // the last "time=" it reported, seconds
    // The complete output's size as its last status line gave it, kB; -1
    // when it gave none (ffmpeg_progress_state::final_size_kB).
    int64_t final_size_kB = -1;
    // The streams its output header listed, when it printed one: what the
    // output has to hold.
    bool streams_known = false;
    bool wrote_video = false, wrote_audio = false;
    // The pictures its last status line counted, and the video and audio
    // sizes of its closing summary, kB rounded to whole ones; -1 without a
    // summary. Either count above 0 shows that the stream holds something.
    int64_t frames = 0;
    int64_t video_kB = -1, audio_kB = -1;
    // Of nothing_read: which of the streams it wrote holds nothing.
    bool empty_video = false, empty_audio = false;
    // Kept without being read back: its read-back could not end in time, or
    // a stop cut it short, but the converter ended well, the file holds
    // every byte it said it wrote and each stream it wrote holds something.
    bool unchecked = false;
    double output_length = 0;   // the probed length of the output, when checked

    bool ok() const { return failure == ffmpeg_failure::none; }
};

// Runs the conversion (learning first whether the input's sound starts late
// where that matters) and checks its output: the converter must end by
// itself with status 0 and print no error report, and the output must exist,
// hold data (at least what the converter's final status line says it
// wrote), be readable by the probe with the streams the converter wrote,
// each holding at least one frame or sample, and reach the converter's last
// position (Ffmpeg_LengthCovers) unless its
// final size shows that it holds every byte the converter wrote: what it
// wrote then began later in the converter's timeline than the output's own
// start (sound that starts late, into a container that keeps no start
// offset). True when all of that holds.
bool Ffmpeg_Convert(ffmpeg_handle job);
bool Ffmpeg_Convert(ffmpeg_handle job, ffmpeg_outcome& outcome);
// The conversion without the check of its output, which the caller makes
// (ffmpeg_output_check): true when the run went well.
bool Ffmpeg_ConvertUnchecked(ffmpeg_handle job, ffmpeg_outcome& outcome);
// The run alone, without the output check: `outcome` gets how the
// converter ended and what it reported.
bool Ffmpeg_RunConversion(const std::string& output, const ffmpeg_args& options, const std::string& input,
                          const ffmpeg_args& seek, const ffmpeg_progress_func& on_progress,
                          ffmpeg_outcome* outcome = nullptr);
// Checks a finished output file as Ffmpeg_Convert does; fills
// `outcome.failure` and `outcome.output_length`. `want_video` and
// `want_audio` count only when the converter's report named no streams.
void Ffmpeg_CheckOutput(const std::string& path, bool want_video, bool want_audio, ffmpeg_outcome& outcome);
// The first part of the check: whether `path` is a file that holds data
// (else `outcome` fails with no_output), and no less than the converter's
// final size (else wrong_length: its end was lost).
bool Ffmpeg_OutputHoldsData(const std::string& path, ffmpeg_outcome& outcome);
// The next, once that passed: the verdict on an output from its probe's
// `report`. True when the report cannot tell whether the output reaches the
// converter's last position (no length, or a shorter one) and no final size
// shows that the output holds all the converter wrote: the output is then
// read through (Ffmpeg_MeasureArguments) and Ffmpeg_JudgeReadThrough
// decides.
bool Ffmpeg_JudgeOutput(std::string_view report, const std::string& path, bool want_video, bool want_audio,
                        ffmpeg_outcome& outcome);
// The last: the output read through reached `length` seconds.
void Ffmpeg_JudgeReadThrough(double length, ffmpeg_outcome& outcome);
// Which streams the output must hold (as for Ffmpeg_JudgeOutput) that the
// converter's counts do not show to hold anything: no picture counted and
// no video in its summary, no audio in its summary (its kilobytes are
// rounded, so a very short sound shows none). True when any.
bool Ffmpeg_UnprovenStreams(const ffmpeg_outcome& outcome, bool want_video, bool want_audio, bool& video,
                            bool& audio);
// The read of the first packet of each such stream of `path`, listed.
std::vector<std::string> Ffmpeg_PacketsArguments(const std::string& path, bool video, bool audio);
// The verdict on that read's list: a stream asked for that has no packet
// fails the output (nothing_read, with empty_video or empty_audio).
void Ffmpeg_JudgePackets(std::string_view packets, const std::string& path, bool video, bool audio,
                         ffmpeg_outcome& outcome);
// Whether an output whose read-back could not end is kept all the same:
// it holds every byte the converter said it wrote (final_size_kB), and
// the converter's counts show each stream it wrote to hold something.
bool Ffmpeg_KeptUnread(const std::string& path, bool want_video, bool want_audio, const ffmpeg_outcome& outcome);

// Why a probe gave no answer.
enum class ffmpeg_probe_error : int32_t {
    none,
    empty_file,   // the file holds nothing
    unreadable,   // the converter's report tells no length (ErrorLine: its own words why)
    stopped,      // stopped before its answer was in
    no_converter, // the converter could not be found to run a step
    cannot_start, // it could not be started (ErrorLine: why)
    refused,      // answered without a probe (ffmpeg_probe_queue::Refuse)
};

// A probe run beside the caller's other work, so that several files can be
// probed at once: the converter starts at construction, its report is read
// whenever the caller looks, and a report that leaves the field order to the
// first frame (Ffmpeg_NeedsFieldsRead) or needs the file read through
// (Ffmpeg_NeedsMeasure) starts those runs one after the other. An empty file
// is answered without a run; a converter that cannot be started answers
// no_converter or cannot_start. Destroying or stopping an unfinished probe
// ends its converter.
class ffmpeg_probe {
public:
    explicit ffmpeg_probe(const std::string& file);
    ~ffmpeg_probe();
    ffmpeg_probe(const ffmpeg_probe&) = delete;
    ffmpeg_probe& operator=(const ffmpeg_probe&) = delete;

    // Whether the answer is in; reads what arrived and goes on to the next
    // step when one ended.
    bool Finished();
    // Waits up to `ms` milliseconds for the running step; then as Finished().
    bool Wait(int ms);
    // Ends a converter that still runs; the probe then answers false.
    void Stop();
    // Ffmpeg_Probe's answer, once finished.
    bool Result(media_info& info) const;
    // Why it answered false.
    ffmpeg_probe_error Error() const;
    const std::string& ErrorLine() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// One file's answer from a probe queue.
struct ffmpeg_probe_answer {
    std::string path;  // as it was added
    bool ok = false;   // Ffmpeg_Probe's answer
    media_info info;
    ffmpeg_probe_error error = ffmpeg_probe_error::none;
    // The converter's own words on why it cannot read the file, why it
    // could not start, or the reason the file was refused with.
    std::string reason;
};

// Probes of many files, up to a number of them running at once, answered in
// the order the files were given. The caller's loop drives it: Start, then
// Next while answers are in, then serve its events (each probe's converter
// wakes it) or Wait.
class ffmpeg_probe_queue {
public:
    explicit ffmpeg_probe_queue(int32_t at_once);
    ~ffmpeg_probe_queue();
    ffmpeg_probe_queue(const ffmpeg_probe_queue&) = delete;
    ffmpeg_probe_queue& operator=(const ffmpeg_probe_queue&) = delete;

    // A file to probe, after those given before; `cmd_path` is its path as
    // the converter is to get it.
    void Add(const std::string& path, const std::string& cmd_path);
    // A file answered without a probe, for `reason`.
    void Refuse(const std::string& path, const std::string& reason);
    // Starts probes in order until the number allowed runs. A probe that
    // cannot start answers its own file so (no_converter, cannot_start).
    void Start();
    // The next answer in order, once it is in; false when it is not yet, or
    // every file was answered.
    bool Next(ffmpeg_probe_answer& answer);
    // Waits up to `ms` milliseconds for the first probe that still runs.
    void Wait(int ms);
    // The path of the first file not answered yet; empty when none is left.
    const std::string& Pending() const;
    bool Done() const;
    // Ends every probe that runs; their files get no answer.
    void Stop();

private:
    struct entry {
        ffmpeg_probe_answer answer;
        std::string cmd_path;
        std::unique_ptr<ffmpeg_probe> probe;
        bool answered = false;
    };
    void Answer(entry& e, ffmpeg_probe_error error, const std::string& reason);

    int32_t at_once_;
    std::vector<entry> entries_;
    size_t started_ = 0; // entries before this one were started or answered
    size_t next_ = 0;    // the next entry to answer
};

// How long the read-back of one output may take, seconds, before its file
// fails (a stale network folder can hang it); reading a large output through
// is given more, by its size. Tests may lower it.
extern double Ffmpeg_CheckSeconds;

// The check of a finished output, run beside the caller's other work (the
// next file's conversion): its probe runs as a child from construction on,
// then, where needed, the read of a packet of each stream not shown to hold
// something and the read through it; the verdict is in once Finished() says
// so. Their output is read whenever Finished() or Wait() is called. A
// converter that cannot be started ends it with its failure; a check that
// runs out of time, and Stop(), keep an output that Ffmpeg_KeptUnread
// keeps, told unchecked, and fail any other. Destroying an unfinished check
// ends its child.
class ffmpeg_output_check {
public:
    // `run`: how the conversion of `path` ended; it passed.
    ffmpeg_output_check(const std::string& path, bool want_video, bool want_audio, const ffmpeg_outcome& run);
    ~ffmpeg_output_check();
    ffmpeg_output_check(const ffmpeg_output_check&) = delete;
    ffmpeg_output_check& operator=(const ffmpeg_output_check&) = delete;

    // Whether the verdict is in; reads what arrived and goes on to the next
    // step when one ended.
    bool Finished();
    // Waits up to `ms` milliseconds for the running step; then as Finished().
    bool Wait(int ms);
    // Waits for the verdict, serving the idle hook (whose stop it ignores:
    // the conversion is done; the time limit still holds).
    const ffmpeg_outcome& Wait();
    // Ends an unfinished check: the verdict is then `stopped`, unless
    // Ffmpeg_KeptUnread keeps the output (told unchecked).
    void Stop();
    const ffmpeg_outcome& Verdict() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};
// How far a converter's position may stray from a `length` it should match:
// 0.5 s or 2 % of it, whichever is larger (audio padding, rounded frames).
double Ffmpeg_LengthTolerance(double length);
// Whether an output `length` agrees with the converter's last `position`,
// within the tolerance of the position.
bool Ffmpeg_LengthMatches(double length, double position);
// Whether an output `length` reaches the converter's last `position`,
// within its tolerance: an output may last longer (the last picture of a
// slideshow is shown for its own time), never shorter.
bool Ffmpeg_LengthCovers(double length, double position);
int32_t Ffmpeg_AudioScore(int32_t rate, int32_t channels, int32_t bits, int32_t kbps, int32_t want_rate,
                          int32_t want_channels, int32_t want_bits, int32_t want_kbps);

// ---------------------------------------------------------------------------
// Console text parsing

using array_string = std::vector<std::string>;

int32_t Ffmpeg_SplitFields(array_string& fields, std::string_view separator, std::string_view text);
// Like Ffmpeg_SplitFields, but a separator inside (...) or [...] does not
// split: stream lines carry pixel formats like "yuv420p(tv, bt709)".
int32_t Ffmpeg_SplitStreamFields(array_string& fields, char separator, std::string_view text);
int32_t Ffmpeg_FieldContaining(const array_string& fields, std::string_view text);
std::string Ffmpeg_FirstLine(std::string_view text);
std::string Ffmpeg_ValueAfter(std::string_view key, std::string_view text);
std::string Ffmpeg_ValueBefore(std::string_view key, std::string_view text);
std::string Ffmpeg_NextToken(std::string_view text, int32_t& pos, std::string_view separator);
double Ffmpeg_StrToFloat(std::string_view text, double def);
double Ffmpeg_ParseClock(std::string_view text);
// A name as the converter's log prints it: control characters other than
// backspace, tab, line feed, vertical tab, form feed and carriage return
// come out as "?".
std::string Ffmpeg_PrintedName(std::string_view name);
// The part of a stream line ("Stream #0:1[0x2](eng): Audio: aac ...") from
// its kind on ("Audio: aac ..."); empty when the line is no stream line.
std::string_view Ffmpeg_StreamKind(std::string_view line);

// ---------------------------------------------------------------------------
// Converter run and progress

// The converter: the program folder's "ffmpeg" when it is an executable
// file there, else "ffmpeg" found on PATH. Tests may point it elsewhere.
extern std::string Ffmpeg_ExePath;
std::string Ffmpeg_DefaultExePath();

// Chunk handler: one piece of the child's joined output; true to go on.
using ffmpeg_output_func = bool (*)(std::string_view chunk, void* user_data);

// How a run of the converter ended.
struct ffmpeg_run_result {
    bool stopped = false;  // stopped by its handler or the idle hook while it ran
    bool crashed = false;  // ended by a signal
    int32_t exit_code = 0; // its exit status; the signal's number when crashed
};

// Thrown by Ffmpeg_Run when the converter program is not there to start:
// no executable file at its path, or none of its name on PATH.
class ffmpeg_not_found : public std::runtime_error {
public:
    explicit ffmpeg_not_found(const std::string& exe);
    const std::string& Exe() const { return exe_; }

private:
    std::string exe_;
};

// Where the converter is looked for: the program folder, then each folder of
// PATH, in order.
std::vector<std::string> Ffmpeg_SearchFolders();

// Idle hook: true to go on, false to stop the running converter. The program
// pumps its event loop here, so that its window stays responsive and a Stop
// is taken even while the converter prints nothing.
using ffmpeg_idle_func = std::function<bool()>;
// Called by every run (conversions and probes alike) after each chunk and at
// least every 50 ms while the child is silent. Empty: not called.
extern ffmpeg_idle_func Ffmpeg_IdleHook;

// Runs `exe` with `args`, handing its output to `on_output` piece by piece.
// True when the child ended by itself with exit status 0. A stop asked by
// the handler or the idle hook kills a child still running (false); one
// asked after the child had ended well changes nothing. The
// child is killed as well when the calling program dies. Throws
// std::runtime_error naming `exe` when it cannot be started.
bool Ffmpeg_Run(const std::string& exe, const std::vector<std::string>& args, ffmpeg_output_func on_output,
                void* user_data, ffmpeg_run_result* result = nullptr);

// user_data: std::string*; appends the chunk.
bool Ffmpeg_CollectOutput(std::string_view chunk, void* user_data);

// Whether a line of the converter's output reports that the output is not
// good, even when the converter then ends with status 0 (it does so on a
// full disk). Lines of the input's report and of the output's header, which
// may quote file names and tags, never count.
bool Ffmpeg_IsErrorLine(std::string_view line);
// Whether such a line says that the disk is full.
bool Ffmpeg_IsDiskFullLine(std::string_view line);

// What Ffmpeg_ParseProgress keeps between the chunks of one run.
struct ffmpeg_progress_state {
    ffmpeg_progress_func on_progress;
    // Names the converter may print (its input and output), each with the
    // words that stand for it: they are taken out of its output before any
    // line is read, since a name can hold anything, line breaks included.
    std::vector<std::pair<std::string, std::string>> names;
    std::string tail;         // the unfinished last line so far
    double last_position = 0; // the last position reported, seconds
    int64_t last_frame = 0;   // the last frame count reported
    int64_t last_size_kB = -1;  // the size of the last status line so far; -1 none
    // The size of its last status line, once its closing summary ("video:0kB
    // audio:25kB ... muxing overhead") showed that line to be the last: the
    // complete output's; -1 none.
    int64_t final_size_kB = -1;
    // The video and audio sizes of the closing summary, kB; -1 none.
    int64_t summary_video_kB = -1, summary_audio_kB = -1;
    std::string error_line;   // the last error report line
    std::string last_line;    // the last line that was no status line
    bool disk_full = false;
    // The streams of its output header ("Output #0, FMT, to 'NAME':"),
    // when the output's name is among `names`.
    bool output_known = false;
    bool output_video = false, output_audio = false;
    int32_t output_section = 0; // 0 before the header, 1 in it, 2 after it
};
// The words that stand for the input's and the output's names in a
// conversion's lines (ffmpeg_progress_state::names).
inline constexpr char kFfmpegInputWords[] = "the input file";
inline constexpr char kFfmpegOutputWords[] = "the output file";
// user_data: ffmpeg_progress_state*. The names are replaced by their words
// first. Lines end at "\r" or "\n"; of the
// complete lines so far, the last one holding "time=" gives the position and
// "size=" (kB or KiB); the callback is called with them once per chunk, and
// only for a position above 0. Its answer is the result. Error report lines
// are noted on the way.
bool Ffmpeg_ParseProgress(std::string_view chunk, void* user_data);

// ---------------------------------------------------------------------------
// Media probe

// The probe's arguments for `file`.
std::vector<std::string> Ffmpeg_ProbeArguments(const std::string& file);
// Reads a converter report into `info`. Only the input's own lines count:
// those below its header "Input #0, FMT, from 'NAME':", at the indentation
// the converter gives them; the file's name and its tags never do. The
// video is the first video stream that is not a cover picture ("attached
// pic"); its size is the shown one, its frame rate the "fps" field, else
// "tbr" ("1k" is 1000), with the NTSC rates as exact fractions. The audio is
// the first audio stream, of the video's program when the file holds
// several ("Program N" lines above their streams). The audio's channel
// count comes from its layout name ("2.1" is 3, "quad" 4). The converter's
// own line before the header saying that it estimated the length marks the
// length so.
// False, with `info` empty, without that header or a single duration line,
// and for numbers no file has: a duration that is negative or not finite,
// a negative frame or sample rate, a channel count outside 0..255.
bool Ffmpeg_ParseReport(std::string_view report, media_info& info);
// The same for the report on `file` (the path as the converter was given
// it). Its header is found by the name, so that a name holding a line break
// cannot pass for the lines below it.
bool Ffmpeg_ParseReport(std::string_view report, const std::string& file, media_info& info);
// Runs the converter on `file` and reads its report. A file whose report
// gives no length (a recording cut off or written to a pipe), or a video
// without a frame rate of its own, is read through once more, without
// decoding, for its length and frame count (Ffmpeg_MeasureArguments). It
// is an ffmpeg_probe waited for, serving the idle hook, whose stop ends it
// with false. Throws ffmpeg_not_found when the converter is not there for
// a step, and as Ffmpeg_Run does when it cannot start.
bool Ffmpeg_Probe(const std::string& file, media_info& info);
// The converter's own words on why it cannot read `file`, from its report:
// its last line without the file's name before it ("Invalid data found when
// processing input"); for that generic line, the reader's own complaint
// just before it ("moov atom not found") unless the reader was only
// guessed. Empty when the report says nothing.
std::string Ffmpeg_ProbeErrorLine(std::string_view report, const std::string& file);
// Whether the report left a need to read the file through: a stream but no
// length, a length that may be the time of the last timestamp rather than
// the span from the first (Ffmpeg_LengthMayCountFromZero), a length the
// converter only estimated, or a video whose rate is only the converter's
// guess; never once it was read.
bool Ffmpeg_NeedsMeasure(const media_info& info);
// Whether the report's length may count from 0 while the timestamps start
// far from it: some containers (Matroska, MP4) give the time of the last
// timestamp as the length, so that 6 s starting at 1000 s read as 1006 s.
// "Far": more than the length may stray (Ffmpeg_LengthTolerance). MPEG
// streams give the span itself and are never in doubt.
bool Ffmpeg_LengthMayCountFromZero(const media_info& info);
// The read of `file` through, copying its packets to nowhere, that fills in
// what the report lacked (Ffmpeg_ApplyMeasure).
std::vector<std::string> Ffmpeg_MeasureArguments(const std::string& file);
// What the read found: its last position `length` (seconds) and its frame
// count; false without a length.
bool Ffmpeg_ApplyMeasure(double length, int64_t frames, media_info& info);
// Whether the report left the picture's field order to be read from its
// first decoded frame: a video whose stream line names none, of a codec
// that can hold interlaced pictures.
bool Ffmpeg_NeedsFieldsRead(const media_info& info);
// The decode of the first frame of the picture stream `stream` of `file`
// that tells its field order (Ffmpeg_ParseFieldsRead).
std::vector<std::string> Ffmpeg_FieldsReadArguments(const std::string& file, int32_t stream);
// The probe's first run on `file`: its report, then the decode of the first
// frame of its first picture that is no cover picture, as the read above.
// Its report's own lines come first; the decode is waited for only where it
// is wanted.
std::vector<std::string> Ffmpeg_InputProbeArguments(const std::string& file);
// How long the decode of a first frame may take, seconds: a file may hold
// no picture where it says it does, and would then be read to its end. The
// field order is then left as the stream line has it. Tests may lower it.
extern double Ffmpeg_FieldsSeconds;
// The field order of the first frame in that decode's `report` on `file`;
// progressive when it tells none.
ffmpeg_fields Ffmpeg_ParseFieldsRead(std::string_view report, const std::string& file);
// A guessed rate above this is measured: every video format takes it.
double Ffmpeg_LowestTopFrameRate();
// Whether the stream's colours are high dynamic range (a PQ or HLG transfer),
// which an 8-bit output without the same tags shows wrong.
bool Ffmpeg_IsHdr(const media_info& info);
