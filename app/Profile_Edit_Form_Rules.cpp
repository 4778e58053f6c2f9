/*
 * Builds the tables and text lists the format editor offers, maps stored values back to table
 * rows, reads typed or chosen values into a profile_rec, and saves the working profile into a
 * profile_list. Choice tables are var_list rows whose column 0 is the shown name and whose later
 * columns hold the values; the Choose functions read those columns back by row. Every video reader
 * ends with Profile_ClampVideo, and ChooseSampleFormat rebuilds the bit-rate table through
 * AudioBitrates before falling back to NearestAudioBitrateRow. SaveFormat finds a clash by id and
 * description, writes through StoreProfile and may delete a renamed original through AskDeleteOld.
 */
#include "Profile_Edit_Form_Rules.h"

#include "Gui_Msg_Form.h"
#include "Profile_Edit_Form_Texts.h"
#include "Profile_Utils.h"
#include "string_utils.h"

#include <cstdlib>
#include <limits>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

std::string Std(const char* text)
{
    return std::string(text);
}

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

int32_t IntCell(const var_list& table, int32_t row, int32_t column)
{
    // Does no bounds check of its own; every caller tests the row with ValidRow first, and the
    // column must exist in the table.
    return static_cast<int32_t>(table.rows[static_cast<size_t>(row)][static_cast<size_t>(column)].ToInt());
}

bool ValidRow(const var_list& table, int32_t row)
{
    // Checks both the declared row_count and the stored rows, so a table whose count runs ahead of
    // its storage is never indexed past its end.
    return row >= 0 && row < table.row_count && row < static_cast<int32_t>(table.rows.size());
}

// A width or height read from the start of the text: Auto without a number
// or outside the limits.
int32_t ReadSize(std::string_view text, int32_t low, int32_t high)
{
    // A text without a leading number gives -1; a number outside [low, high] is also turned into
    // -1, e.g. 2000 with limits 16..1920.
    const int32_t value = ParseInt32(IntPrefix(text)).value_or(-1);
    return value < low || value > high ? -1 : value;
}

} // namespace

// ---------------------------------------------------------------------------
// What the editor offers

var_list EncodingSpeeds(int32_t speed_mask)
{
    var_list table;
    // Two columns: the shown name and the speed's single mask bit.
    table.Init(2);
    const struct {
        const char* name;
        int32_t speed;
    } speeds[] = {
        {edit_format_texts::kSpeedSlow, 2},
        {edit_format_texts::kSpeedNormal, 1},
        {edit_format_texts::kSpeedFast, 4},
        {edit_format_texts::kSpeedMaximum, 8},
    };
    // Rows follow this array's order, not bit order: a mask of 5 (bits 1 and 4) gives Normal, then
    // Fast.
    for (const auto& s : speeds)
        table.AddRowIf((speed_mask & s.speed) != 0, {Std(s.name), s.speed});
    return table;
}

var_list SampleFormats(const std::string& audio_codec)
{
    var_list table;
    table.Init(3);
    // The Auto row carries -1 in both the rate and channel columns.
    table.AddRow({Std(edit_format_texts::kAuto), -1, -1});
    for (int32_t channels : {2, 1}) {
        const char* name = channels == 2 ? edit_format_texts::kStereo : edit_format_texts::kMono;
        // Walks Ffmpeg_SampleRates from its last entry to its first.
        for (int i = kFfmpegSampleRateCount - 1; i >= 0; --i) {
            const int32_t rate = Ffmpeg_SampleRates[i];
            // A rate the codec refuses with this channel count gets no row.
            if (!Ffmpeg_AudioComboAllowed(audio_codec, rate, channels, -1))
                continue;
            table.AddRow({Std(name) + edit_format_texts::kChannelsGap + std::to_string(rate) + edit_format_texts::kHz,
                          rate, channels});
        }
    }
    return table;
}

var_list AudioBitrates(const ffmpeg_preset& preset, int32_t sample_rate, int32_t channels)
{
    var_list table;
    table.Init(2);
    table.AddRow({Std(edit_format_texts::kAuto), -1});
    // Leaves only the Auto row when the format has no bit-rate maximum or the rate or channel
    // count is still Auto.
    if (preset.audio_bitrate_max == -1 || sample_rate == -1 || channels == -1)
        return table;
    for (int32_t bitrate : Ffmpeg_AudioBitrates)
        if (Ffmpeg_AudioComboAllowed(preset.audio_codec, sample_rate, channels, bitrate))
            table.AddRow({std::to_string(bitrate) + edit_format_texts::kKbps, bitrate});
    return table;
}

std::vector<QString> VideoBitrateChoices(const ffmpeg_preset& preset)
{
    std::vector<QString> choices;
    // No video codec gives an empty list, without even an Auto entry.
    if (preset.video_codec.empty())
        return choices;
    choices.push_back(Text(edit_format_texts::kAuto));
    for (int32_t bitrate : Ffmpeg_VideoBitrates)
        if (bitrate >= preset.video_bitrate_min && bitrate <= preset.video_bitrate_max)
            choices.push_back(QString::number(bitrate));
    return choices;
}

std::vector<QString> FrameRateChoices(const ffmpeg_preset& preset)
{
    std::vector<QString> choices;
    if (preset.video_codec.empty())
        return choices;
    choices.push_back(Text(edit_format_texts::kAuto));
    for (double rate : Ffmpeg_FrameRates)
        if (rate >= preset.frame_rate_min && rate <= preset.frame_rate_max)
            choices.push_back(FrameRateText(rate));
    return choices;
}

std::vector<int32_t> ResolutionChoices(const ffmpeg_preset& preset, const var_list& presets)
{
    std::vector<int32_t> rows;
    for (int32_t row = 0; ValidRow(presets, row); ++row) {
        const int32_t width = IntCell(presets, row, 1);
        const int32_t height = IntCell(presets, row, 2);
        // The Original Size row (-1, -1) is kept whatever the format's limits.
        const bool original = width == -1 && height == -1;
        const bool fits = width >= preset.width_min && width <= preset.width_max && height >= preset.height_min &&
                          height <= preset.height_max;
        if (original || fits)
            rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------
// How values are shown

QString AutoIntText(int32_t value)
{
    return value == -1 ? Text(edit_format_texts::kAuto) : QString::number(value);
}

QString FrameRateText(double frame_rate)
{
    if (!IsSetReal(frame_rate))
        return Text(edit_format_texts::kAuto);
    return QString::fromStdString(RealToText(frame_rate, 2, true));
}

int32_t ResizeModeRow(const var_list& modes, int32_t mode)
{
    // Differs from SpeedRow only in the third FindRow argument (0 here, -1 there).
    return modes.FindRow(1, Variant(mode), 0, 0);
}

int32_t SpeedRow(const var_list& speeds, int32_t speed)
{
    return speeds.FindRow(1, Variant(speed), -1, 0);
}

// Compares each row's bare distance against a best value that carries the 8000 penalty for a
// channel mismatch. Example, rows Auto, Stereo 48000, Stereo 44100, Mono 48000, Mono 44100 with
// 44100 Hz mono: Stereo 44100 wins at d 0 but leaves best 8000, Mono 48000 (3900) then replaces
// it, and Mono 44100 (0) ends the loop.
int32_t NearestSampleFormatRow(const var_list& formats, int32_t sample_rate, int32_t channels)
{
    // 64 bits: a rate read from a hand-edited file may lie anywhere.
    int64_t best = std::numeric_limits<int32_t>::max();
    int32_t chosen = -1;
    // Stops as soon as best reaches 0, an exact match with the right channel count.
    for (int32_t row = 0; ValidRow(formats, row) && best != 0; ++row) {
        // The difference is taken in 64 bits, so even a rate of INT32_MIN cannot overflow.
        const int64_t d = std::llabs(int64_t{IntCell(formats, row, 1)} - sample_rate);
        if (d < best) {
            chosen = row;
            best = IntCell(formats, row, 2) != channels ? d + 8000 : d;
        }
    }
    return chosen;
}

int32_t NearestAudioBitrateRow(const var_list& bitrates, int32_t bitrate)
{
    // Starts at the largest value so the first row is always taken; the strict < keeps the earlier
    // row on a tie.
    int64_t best = std::numeric_limits<int64_t>::max();
    int32_t chosen = -1;
    for (int32_t row = 0; ValidRow(bitrates, row) && best != 0; ++row) {
        const int64_t d = std::llabs(int64_t{IntCell(bitrates, row, 1)} - bitrate);
        if (d < best) {
            chosen = row;
            best = d;
        }
    }
    return chosen;
}

// ---------------------------------------------------------------------------
// Reading the user's input

void ReadWidth(profile_rec& rec, std::string_view text)
{
    if (!rec.has_video)
        return;
    // A value outside the format's limits becomes -1 (Auto) before the clamp runs.
    rec.preset.width = ReadSize(text, rec.preset.width_min, rec.preset.width_max);
    Profile_ClampVideo(rec);
}

void ReadHeight(profile_rec& rec, std::string_view text)
{
    if (!rec.has_video)
        return;
    rec.preset.height = ReadSize(text, rec.preset.height_min, rec.preset.height_max);
    Profile_ClampVideo(rec);
}

void ReadVideoBitrate(profile_rec& rec, std::string_view text)
{
    if (!rec.has_video)
        return;
    // Strips leading spaces and tabs only; whatever ParseInt32 then rejects becomes -1.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    rec.preset.video_bitrate = ParseInt32(text).value_or(-1);
    Profile_ClampVideo(rec);
}

void ReadFrameRate(profile_rec& rec, std::string_view text)
{
    if (!rec.has_video)
        return;
    // A text that is not a number gives -1.0, which is Auto.
    rec.preset.frame_rate = TextToReal(text, -1.0);
    // An offered rate read back from its shown text ("29.97") is that rate
    // itself: the NTSC ones only go to the converter as exact fractions.
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // The typed text is trimmed first, so " 25 " still matches "25"; if several rates show the
    // same text, the last one wins.
    for (double rate : Ffmpeg_FrameRates)
        if (FrameRateText(rate) == typed)
            rec.preset.frame_rate = rate;
    Profile_ClampVideo(rec);
}

void ChooseResolution(profile_rec& rec, const var_list& presets, int32_t row)
{
    // An invalid row leaves the profile untouched.
    if (!rec.has_video || !ValidRow(presets, row))
        return;
    rec.preset.width = IntCell(presets, row, 1);
    rec.preset.height = IntCell(presets, row, 2);
    Profile_ClampVideo(rec);
}

void ChooseResizeMode(profile_rec& rec, const var_list& modes, int32_t row)
{
    if (rec.has_video && ValidRow(modes, row))
        rec.preset.resize_mode = IntCell(modes, row, 1);
}

void ChooseSpeed(profile_rec& rec, const var_list& speeds, int32_t row)
{
    // A speed mask of 0 offers no speeds, so a chosen row is ignored.
    if (rec.has_video && rec.preset.speed_mask != 0 && ValidRow(speeds, row))
        rec.preset.speed = IntCell(speeds, row, 1);
}

void ChooseSampleFormat(profile_rec& rec, const var_list& formats, int32_t row)
{
    if (!rec.has_audio || !ValidRow(formats, row))
        return;
    ffmpeg_preset& p = rec.preset;
    p.sample_rate = IntCell(formats, row, 1);
    p.channels = IntCell(formats, row, 2);
    // Rebuilt for the newly chosen rate and channels, not taken from the table on screen.
    const var_list bitrates = AudioBitrates(p, p.sample_rate, p.channels);
    // A bit rate the new table still offers stays; Auto (-1) is always the first row, so Auto
    // stays Auto.
    if (bitrates.FindRow(1, Variant(p.audio_bitrate), -1, 0) != -1)
        return;
    // Example: rows Auto, 96, 128, 192 and an old rate of 160: 128 and 192 are both 32 away, and
    // the tie keeps 128.
    const int32_t nearest = NearestAudioBitrateRow(bitrates, p.audio_bitrate);
    if (nearest >= 0)
        p.audio_bitrate = IntCell(bitrates, nearest, 1);
}

void ChooseAudioBitrate(profile_rec& rec, const var_list& bitrates, int32_t row)
{
    if (rec.has_audio && ValidRow(bitrates, row))
        rec.preset.audio_bitrate = IntCell(bitrates, row, 1);
}

// ---------------------------------------------------------------------------
// Description and saving

QString BaseFormatText(const profile_list& list, const profile_rec& rec)
{
    // Looks up the factory format by the preset's id; none gives an empty text.
    const int32_t factory = list.FindFactory(rec.preset.id);
    if (factory < 0)
        return {};
    return Text(edit_format_texts::kBasedOn) + QString::fromStdString(Profile_Caption(list.GetItem(factory)->rec));
}

void DefaultDescription(const profile_list& list, profile_rec& working)
{
    const ffmpeg_preset& p = working.preset;
    // Only a description that matches a read-only profile gets replaced; no match or a custom
    // match keeps it.
    const int32_t own = list.IndexOfProfile(p.id, p.desc, true);
    if (own < 0 || !list.GetItem(own)->rec.read_only)
        return;
    // Tries n = 1, 2, … and stops at the first description no profile of this id has.
    for (int32_t n = 1;; ++n) {
        const std::string description = edit_format_texts::kDescriptionPrefix + std::to_string(n);
        if (list.IndexOfProfile(p.id, description, true) == -1) {
            working.preset.desc = description;
            return;
        }
    }
}

QString SameAsFactoryWarning(const std::string& description)
{
    return QString::fromStdString(edit_format_texts::kSameAsFactoryPrefix + Quoted(description) +
                                  edit_format_texts::kSameAsFactorySuffix);
}

QString OverwriteQuestion(const std::string& caption)
{
    return QString::fromStdString(edit_format_texts::kExistsPrefix + Quoted(caption) +
                                  edit_format_texts::kExistsSuffix);
}

QString DeleteOldQuestion(const std::string& new_description, const std::string& old_description)
{
    return QString::fromStdString(edit_format_texts::kNewCopyPrefix + Quoted(new_description) + "." +
                                  edit_format_texts::kLineBreak + edit_format_texts::kLineBreak +
                                  edit_format_texts::kDeleteOldPrefix + Quoted(old_description) + "?");
}

namespace {

// The working profile as a custom format, over the profile at `target` or,
// for -1, as a new one. False when the list would not take a new one.
bool StoreProfile(profile_list& list, int32_t target, const profile_rec& working, const custom_store_func& store)
{
    // Works on a copy, forced to a writable custom profile whatever the working one was.
    profile_rec custom = working;
    custom.read_only = false;
    custom.preset.category = kCustomCategory;
    if (target >= 0) {
        // Overwrites in place, so the profile keeps its position in the list.
        list.GetItem(target)->rec = custom;
        return true;
    }
    auto item = std::make_unique<profile_item>(profile_item{custom});
    // The store function receives the unique_ptr by reference and signals taking the item by
    // leaving it empty.
    const int32_t stored = store ? store(list, item) : list.AddCustom(item);
    // A list that kept its hands off the item did not store it.
    if (stored < 0 || item) {
        Msg_Error(Text(edit_format_texts::kErrorSaving));
        return false;
    }
    return true;
}

// After a renamed custom format was stored as a new copy: offers to delete
// the old one, still at `old_index`.
void AskDeleteOld(profile_list& list, int32_t old_index, const profile_rec& working)
{
    // Read before Delete, while the old profile is still at old_index.
    const std::string& old_description = list.GetItem(old_index)->rec.preset.desc;
    if (Msg_YesNo(DeleteOldQuestion(working.preset.desc, old_description), msg_yes) == msg_yes)
        list.Delete(old_index);
}

} // namespace

bool SaveFormat(profile_list& list, int32_t& index, const profile_rec& working, const custom_store_func& store)
{
    // An out-of-range index stores nothing and leaves index unchanged.
    if (index < 0 || index >= list.Count())
        return false;
    const ffmpeg_preset& e = working.preset;
    // i is the profile with the same id and description, or -1 when there is none.
    const int32_t i = list.IndexOfProfile(e.id, e.desc, true);
    const bool edited_custom = !list.GetItem(index)->rec.read_only;

    // A description no profile has yet: stored as new, and when the editor was opened on a custom
    // profile this is a rename, so the old copy may go. index is looked up again afterwards
    // because the delete can shift positions.
    if (i == -1) {
        if (!StoreProfile(list, -1, working, store))
            return false;
        if (edited_custom)
            AskDeleteOld(list, index, working);
        index = list.IndexOfProfile(e.id, e.desc, true);
        return true;
    }
    // The description belongs to a factory format, which a custom one may not reuse.
    if (list.GetItem(i)->rec.read_only) {
        Msg_Warning(SameAsFactoryWarning(e.desc));
        return false;
    }
    // Same profile as the one opened: overwritten in place without asking.
    if (i == index)
        return StoreProfile(list, i, working, store);
    // Another custom profile already has this description: it is replaced only after confirmation.
    if (Msg_YesNo(OverwriteQuestion(Profile_Caption(working)), msg_yes) != msg_yes)
        return false;
    // Ignoring the result is harmless here: with a target of i >= 0 StoreProfile always returns
    // true.
    StoreProfile(list, i, working, store);
    if (edited_custom)
        AskDeleteOld(list, index, working);
    index = list.IndexOfProfile(e.id, e.desc, true);
    return true;
}
