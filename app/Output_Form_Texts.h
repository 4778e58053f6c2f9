// Every text of the output window, copied exactly, blanks included.
#pragma once

namespace output_texts {

inline constexpr char kTitle[] = "Convert Files To...";

// Captions and hints of the components.
inline constexpr char kLabFormat[] = "Output format";
inline constexpr char kComboFormatsHint[] = "Output format to save audio and video files";
inline constexpr char kCustomize[] = "Customize";
inline constexpr char kCustomizeHint[] = "Modify this format";
inline constexpr char kDelete[] = "Delete";
inline constexpr char kDeleteHint[] = "Delete custom format";
inline constexpr char kLabFolder[] = "Destination folder";
inline constexpr char kOutputFolderHint[] = "Save converted files to this folder";
inline constexpr char kFolderChange[] = "Change";
inline constexpr char kFolderChangeHint[] = "Choose output folder";
inline constexpr char kFolderExplore[] = "Explore";
inline constexpr char kFolderExploreHint[] = "Show files in the output folder";
inline constexpr char kLabNaming[] = "If output file already exists";
inline constexpr char kNamingHint[] = "What to do when output file already exists";
inline constexpr char kStart[] = "Start Conversion";
inline constexpr char kStartHint[] = "Start converting files";
inline constexpr char kClose[] = "Close";
inline constexpr char kCloseHint[] = "Close this dialog without starting a conversion";

// Six blanks before each naming row; the folder field leaves as much room
// before the folder.
inline constexpr char kIndent[] = "      ";

inline constexpr char kSelectOutputFolder[] = "Select Output Folder";
inline constexpr char kNoValidFormat[] = "Couldn't find any valid output format. Please reinstall the software.";
// "Delete output format "CAPTION"?"
inline constexpr char kAskDeletePrefix[] = "Delete output format ";
inline constexpr char kAskDeleteSuffix[] = "?";

} // namespace output_texts
