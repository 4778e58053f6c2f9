// Every text of the adjust window, copied exactly, blanks included.
#pragma once

namespace adjust_texts {

inline constexpr char kTitle[] = "Adjustments";
inline constexpr char kBoxStartEnd[] = "Convert only a part of the file";
inline constexpr char kLabStart[] = "Start at [hour:min:sec]";
inline constexpr char kLabEnd[] = "End at [hour:min:sec]";
inline constexpr char kReset[] = "Reset";
inline constexpr char kBoxVolume[] = "Change audio volume";
inline constexpr char kLab100[] = "100% = no change";
// Follows the volume number: "100%".
inline constexpr char kPercent[] = "%";
// Followed by the file's name in double quotes.
inline constexpr char kFilePrefix[] = "File: ";
inline constexpr char kOK[] = "OK";
inline constexpr char kCancel[] = "Cancel";

inline constexpr char kEndBeforeStart[] = "End Point must be greater than Start Point. Fixing automatically.";

} // namespace adjust_texts
