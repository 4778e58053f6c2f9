// Every text of the about window, copied exactly, blanks included.
#pragma once

namespace about_texts {

inline constexpr char kTitle[] = "About";
inline constexpr char kProductName[] = "Zoravi";
inline constexpr char kCopr[] = "Converts video and audio files, many at a time.";
inline constexpr char kDate[] = "Version 2013, released on 2013-01-09";
inline constexpr char kBasedOn[] = "This software uses libraries from the FFmpeg project.";
inline constexpr char kWebSite[] = "Visit Web Site";
inline constexpr char kClose[] = "Close";

// The product's web page, opened by "Visit Web Site".
inline constexpr char kWebAddress[] = "https://zoravi.example.org/";

} // namespace about_texts
