// Every text of the options window, copied exactly, blanks included.
#pragma once

namespace options_texts {

inline constexpr char kTitle[] = "Options";
inline constexpr char kBoxAfterConversion[] = "After Conversion";
inline constexpr char kAutoExplore[] = "Explore output folder";
inline constexpr char kPlaySound[] = "Play sound";
inline constexpr char kOK[] = "OK";
inline constexpr char kCancel[] = "Cancel";

} // namespace options_texts
