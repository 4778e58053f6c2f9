// Every text of the format editor, copied exactly, blanks included.
#pragma once

namespace edit_format_texts {

inline constexpr char kTitle[] = "Custom Output Format";

// Captions of the components.
inline constexpr char kBoxName[] = "Name";
inline constexpr char kBoxVideo[] = "Video";
inline constexpr char kBoxAudio[] = "Audio";
inline constexpr char kOK[] = "OK";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kLabResolution[] = "Video resolution (pixels)";
inline constexpr char kLabX[] = "X";
inline constexpr char kChooseResolution[] = "Choose Resolution...";
inline constexpr char kLabResizeMode[] = "Resize mode";
inline constexpr char kLabFrameRate[] = "Frame rate (fps)";
inline constexpr char kLabVideoBitRate[] = "Bit rate (kbps)";
inline constexpr char kLabEncodingSpeed[] = "Encoding speed";
inline constexpr char kLabSampleFormat[] = "Audio sample format";
inline constexpr char kLabAudioBitRate[] = "Bit rate (kbps)";

// The line under the description: these words, then the caption of the
// factory format that the profile comes from.
inline constexpr char kBasedOn[] = "Based on:  ";

// Hints.
inline constexpr char kResXHint[] = "Width (in pixels) of the output video. Applies to all files.";
inline constexpr char kResYHint[] = "Height (in pixels) of the output video. Applies to all files.";
inline constexpr char kChooseResolutionHint[] = "Choose width and height from the list of common resolutions.";
inline constexpr char kVideoBitRateHint[] = "Video data rate. Higher values produce better-looking but larger files.";
inline constexpr char kFrameRateHint[] =
    "Number of frames per second during playing. Change this only if you know what are you doing.";
inline constexpr char kResizeModeHint[] =
    "\"Best Fit\" resizes video in a way that keeps original proportions (sometimes changing width or height). "
    "\"Fixed Size\" uses exact width and height, even if it causes distortions.";
inline constexpr char kSampleFormatHint[] = "Audio sample rate and number of channels.";
inline constexpr char kAudioBitRateHint[] =
    "Audio data rate. Higher values produce higher quality audio, but also increase file size.";
inline constexpr char kEncodingSpeedHint[] = "Choose encoding speed and quality";

// Values.
inline constexpr char kAuto[] = "Auto";
inline constexpr char kSpeedSlow[] = "Slow (high quality)";
inline constexpr char kSpeedNormal[] = "Normal speed (standard quality)";
inline constexpr char kSpeedFast[] = "Fast (a bit lower quality)";
inline constexpr char kSpeedMaximum[] = "Maximum speed (low quality)";
inline constexpr char kStereo[] = "Stereo";
inline constexpr char kMono[] = "Mono";
inline constexpr char kChannelsGap[] = "  ";
inline constexpr char kHz[] = " Hz";
inline constexpr char kKbps[] = " kbps";

// The description proposed for a copy of a factory format: these words and
// a number.
inline constexpr char kDescriptionPrefix[] = "Description #";

// Messages. "Custom format cannot have exactly the same description as
// factory format ("DESC"). Please enter a different description."
inline constexpr char kSameAsFactoryPrefix[] = "Custom format cannot have exactly the same description as factory format (";
inline constexpr char kSameAsFactorySuffix[] = "). Please enter a different description.";
// "Format "CAPTION" already exists. Overwrite it?"
inline constexpr char kExistsPrefix[] = "Format ";
inline constexpr char kExistsSuffix[] = " already exists. Overwrite it?";
// "A new copy will be saved with description: "NEW"." CR LF CR LF
// "Delete old copy with description: "OLD"?"
inline constexpr char kNewCopyPrefix[] = "A new copy will be saved with description: ";
inline constexpr char kDeleteOldPrefix[] = "Delete old copy with description: ";
inline constexpr char kLineBreak[] = "\r\n";
inline constexpr char kErrorSaving[] = "Error saving the format.";

} // namespace edit_format_texts
