// The format editor's rules that need no window: the values it offers for a
// format, how it shows them, how it reads what the user typed or chose into
// the working profile, the description it proposes, and how the working
// profile is stored as a custom format.
#pragma once

#include "Kalv_Var_List.h"
#include "Output_Profile_List.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// What the editor offers

// Columns name, speed: the speeds of the mask, slowest first, then normal,
// fast and maximum (none for a mask of 0).
var_list EncodingSpeeds(int32_t speed_mask);
// Columns name, sample rate, channels: "Auto" (-1, -1), then stereo and mono
// rows ("Stereo  44100 Hz"), each from the highest sample rate down, for the
// combinations the audio codec takes with some bit rate.
var_list SampleFormats(const std::string& audio_codec);
// Columns name, bit rate: "Auto" (-1), then "128 kbps" ... for the bit rates
// the codec takes at that sample rate and channel count, in the standard
// order. Only Auto for a format without bit-rate limits (uncompressed or
// lossless audio) or while the sample rate or channel count is Auto.
var_list AudioBitrates(const ffmpeg_preset& preset, int32_t sample_rate, int32_t channels);
// The texts of the video bit-rate list: "Auto", then the standard rates
// within the format's limits, in the standard order. Empty without video.
std::vector<QString> VideoBitrateChoices(const ffmpeg_preset& preset);
// The texts of the frame-rate list: "Auto", then the standard rates within
// the format's limits ("23.98", "25"). Empty without video.
std::vector<QString> FrameRateChoices(const ffmpeg_preset& preset);
// The rows of the resolution presets (columns name, width, height) that the
// format takes, in table order: "Original Size" and every size within the
// format's width and height limits.
std::vector<int32_t> ResolutionChoices(const ffmpeg_preset& preset, const var_list& presets);

// ---------------------------------------------------------------------------
// How values are shown

// "Auto" for -1, else the number.
QString AutoIntText(int32_t value);
// "Auto" for -1 (within 1e-6), else the rate with at most two decimals.
QString FrameRateText(double frame_rate);
// The row of the resize-mode table (columns name, mode) with the mode; row 0
// when none has it.
int32_t ResizeModeRow(const var_list& modes, int32_t mode);
// The row of the speed table with the speed; -1 when none has it.
int32_t SpeedRow(const var_list& speeds, int32_t speed);
// The row of the sample-format table nearest to the rate, a row with another
// channel count counting 8000 Hz farther; -1 for an empty table.
int32_t NearestSampleFormatRow(const var_list& formats, int32_t sample_rate, int32_t channels);
// The row of the bit-rate table nearest to the bit rate, the earlier one of
// two as near; -1 for an empty table.
int32_t NearestAudioBitrateRow(const var_list& bitrates, int32_t bitrate);

// ---------------------------------------------------------------------------
// Reading the user's input into the working profile. Each does nothing for
// a profile without the stream it belongs to. After every video value the
// codec's limits apply to the profile's size, frame rate and bit rate.

// The number at the start of the text; a text without one, or a value
// outside the format's limits, is Auto.
void ReadWidth(profile_rec& rec, std::string_view text);
void ReadHeight(profile_rec& rec, std::string_view text);
// The whole text as a number (blanks before it allowed); anything else is
// Auto.
void ReadVideoBitrate(profile_rec& rec, std::string_view text);
// The number at the start of the text; a text without one is Auto.
void ReadFrameRate(profile_rec& rec, std::string_view text);
// A row of the resolution presets: its width and height.
void ChooseResolution(profile_rec& rec, const var_list& presets, int32_t row);
// A row of the resize-mode or speed table.
void ChooseResizeMode(profile_rec& rec, const var_list& modes, int32_t row);
void ChooseSpeed(profile_rec& rec, const var_list& speeds, int32_t row);
// A row of the sample-format table: its sample rate and channel count. A bit
// rate that the codec does not take with them becomes the nearest one it
// offers (Auto stays Auto), so that no conversion gets a combination the
// converter refuses.
void ChooseSampleFormat(profile_rec& rec, const var_list& formats, int32_t row);
// A row of the bit-rate table.
void ChooseAudioBitrate(profile_rec& rec, const var_list& bitrates, int32_t row);

// ---------------------------------------------------------------------------
// Description and saving

// "Based on:  " and the caption of the factory format of the profile's id;
// empty when there is none.
QString BaseFormatText(const profile_list& list, const profile_rec& rec);
// A copy of a factory format is proposed as "Description #n", with the
// smallest n that no profile of that format has (letter case of A-Z
// ignored); a custom profile keeps its description.
void DefaultDescription(const profile_list& list, profile_rec& working);

// Adds a new custom profile to the list: the list's AddCustom by default.
// Takes the item over when it stores it; the result is its index, or -1.
using custom_store_func = std::function<int32_t(profile_list& list, std::unique_ptr<profile_item>& item)>;

// Stores the working profile as a custom format after OK in the editor
// opened on the profile at `index`. Asks before overwriting another custom
// format and whether to delete the old copy of a renamed custom format;
// refuses the description of the factory format itself with a warning.
// True when it was stored: `index` then names the stored profile. False when
// nothing was stored (refused, not confirmed, or the list would not take
// it); the list and `index` are then as they were.
bool SaveFormat(profile_list& list, int32_t& index, const profile_rec& working,
                const custom_store_func& store = nullptr);

// The editor's messages.
QString SameAsFactoryWarning(const std::string& description);
QString OverwriteQuestion(const std::string& caption);
QString DeleteOldQuestion(const std::string& new_description, const std::string& old_description);
