// Every text of the main window in one place: captions, column titles,
// actions with their shortcuts and hints, the progress panel, the batch, the
// input list and the settings file. Copied exactly, blanks included; the
// windows and the tests use these constants, never their own copies.
#pragma once

namespace main_texts {

// ---------------------------------------------------------------------------
// Window

inline constexpr char kProductName[] = "Zoravi";
// The designed caption; also the value of the "AppName" setting.
inline constexpr char kCaption[] = "Zoravi 2013";
// The window's title at rest; during a batch "(43%) Zoravi".
inline constexpr char kTitle[] = "Zoravi";
inline constexpr char kTutorialLink[] = "Click here to open video tutorials";
// The product's web page (the tutorial link) and its donation page.
inline constexpr char kWebPage[] = "https://zoravi.example.org/";
inline constexpr char kDonationPage[] = "https://zoravi.example.org/donate";

// Columns of the input list, in display order.
inline constexpr char kColInputFile[] = "Input File";
inline constexpr char kColInputFolder[] = "Input Folder";
inline constexpr char kColLength[] = "Length";
inline constexpr char kColVideoFormat[] = "Input Video Format";
inline constexpr char kColAudioFormat[] = "Input Audio Format";
inline constexpr char kColStatus[] = "Status";
inline constexpr char kColOutputName[] = "Output File Name";

// ---------------------------------------------------------------------------
// Actions: caption, shortcut (as QKeySequence reads it; empty: none) and hint
// (the tool tip of the action and of its button; empty: none).

struct action_text {
    const char* caption;
    const char* shortcut;
    const char* hint;
};

inline constexpr action_text kActConvert{"Convert", "F9", "Convert files (you will be asked for details)"};
inline constexpr action_text kActStop{"Stop", "Esc", "Stop current operation"};
inline constexpr action_text kActExit{"Exit", "Alt+X", "Close this application"};
inline constexpr action_text kActInputOpen{"Open", "Ctrl+O", "Add files to the list"};
inline constexpr action_text kActInputDeleteSelected{"Remove", "Del", "Remove files from the list"};
inline constexpr action_text kActInputPlay{"Play Input File", "Alt+P", "Play selected input file"};
inline constexpr action_text kActInputExplore{"Explore Input Folder", "Alt+E", "Explore input files"};
inline constexpr action_text kActInputAdjust{"Adjust input file", "Alt+A", "Adjust input file"};
inline constexpr action_text kActOutputPlay{"Play Converted File", "Alt+Shift+P", "Play output file"};
inline constexpr action_text kActOutputExplore{"Explore Output Folder", "Alt+Shift+E", "Explore converted files"};
inline constexpr action_text kActMoveUp{"Move Up", "Alt+Up", "Move selected files up"};
inline constexpr action_text kActMoveDown{"Move Down", "Alt+Down", "Move selected files down"};
inline constexpr action_text kActHideProgress{"Hide This Panel", "Ctrl+H", ""};
inline constexpr action_text kActOptions{"Settings...", "", ""};
inline constexpr action_text kActAbout{"About Zoravi", "", ""};
inline constexpr action_text kActBuyBeer{"Buy us a beer", "", ""};
// The window-size commands show no caption.
inline constexpr action_text kActWindowClassic1{"", "Ctrl+Shift+F6", ""};
inline constexpr action_text kActWindowClassic2{"", "Ctrl+Shift+F7", ""};
inline constexpr action_text kActWindowWideHD{"", "Ctrl+Shift+F8", ""};

// Items of the Remove button's drop-down menu.
inline constexpr char kMenuClearConverted[] = "Clear files that were already converted";
inline constexpr char kMenuClearAll[] = "Start a new project (clear entire list)";

// Questions of Stop and of closing while busy.
inline constexpr char kAskStop[] = "Stop current conversion?";
inline constexpr char kAskAbortExit[] = "Abort current operation and exit?";

// ---------------------------------------------------------------------------
// Progress panel

inline constexpr char kLabOutputFormat[] = "Output format:";
inline constexpr char kLabEstFileSize[] = "Est. File size:";
inline constexpr char kLabElapsedTime[] = "Elapsed time:";
inline constexpr char kLabRemainingTime[] = "Remaining time:";
inline constexpr char kChkShutDown[] = "Shut down computer after conversion";
inline constexpr char kChkShutDownHint[] = "When all files are converted turn the computer off";

inline constexpr char kStatusInitializing[] = "Initializing...";
inline constexpr char kConversionFinished[] = "Conversion finished";
inline constexpr char kConversionInterrupted[] = "Conversion interrupted";
inline constexpr char kInvalidLength[] = "This file reported invalid length... please wait until conversion ends...";
// Follows the size text; begins with five blanks.
inline constexpr char kEstimatedSizeSuffix[] = "     (estimated final size of the current file)";
// Each %s between double quotes: the hints of Explore Output and Play Output.
inline constexpr char kResultDone[] = "Done. Click \"%s\" or \"%s\" to view new files.";
inline constexpr char kResultNothing[] = "No files converted.";
inline constexpr char kDoneSound[] = "done.wav";

// ---------------------------------------------------------------------------
// Batch

inline constexpr char kMissingStandardFormats[] = "Missing standard output formats. Please reinstall the program.";
inline constexpr char kSelectOutputFolder[] = "Select Output Folder";
// "Output folder "FOLDER" cannot be created. Please choose ...".
inline constexpr char kOutputFolderPrefix[] = "Output folder ";
inline constexpr char kOutputFolderSuffix[] =
    " cannot be created. Please choose another folder to save converted files.";
inline constexpr char kAskReconvert[] = "Some files were already converted. Convert them again?";
inline constexpr char kAskPowerOff[] =
    "Turning computer off in a few seconds. Press CANCEL if you don't want to turn the computer off.";
inline constexpr int kPowerOffSeconds = 15;
inline constexpr char kErrorConverting[] = "Error converting the following files:";
// The temporary output's name; this computer's tag and the process id go
// before the extension.
inline constexpr char kTempFileName[] = "_zrv.tmp";
inline constexpr char kOutputFolderReadOnlySuffix[] =
    " cannot be written. Please choose another folder to save converted files.";

// Why a file failed: shown after its name in the list of failed files and
// as its row's tool tip. The separator stands between name and reason.
inline constexpr char kReasonSeparator[] = "  -  ";
inline constexpr char kReasonDiskFull[] = "No space left on the destination disk";
inline constexpr char kReasonFolderReadOnly[] = "The destination folder cannot be written";
inline constexpr char kReasonFolderGone[] = "The destination folder no longer exists";
inline constexpr char kReasonInputGone[] = "The input file no longer exists";
inline constexpr char kReasonSignal[] = "The converter stopped unexpectedly (signal %1)";
inline constexpr char kReasonExitStatus[] = "The converter failed (exit status %1)";
inline constexpr char kReasonNoOutput[] = "The converter wrote no output";
inline constexpr char kReasonUnreadableOutput[] = "The converted file cannot be read";
inline constexpr char kReasonMissingStream[] = "The converted file lacks the video or audio it should hold";
inline constexpr char kReasonWrongLength[] = "The converted file is not as long as the converter reported";
inline constexpr char kReasonConverterMissing[] = "The converter was not found";
inline constexpr char kReasonCheckTimeout[] = "The converted file could not be read back in time";
inline constexpr char kReasonNothingRead[] = "Nothing could be read in the chosen part of the file";
inline constexpr char kReasonNoPictureRead[] = "No picture could be read in the chosen part of the file";
inline constexpr char kReasonNoSoundRead[] = "No sound could be read in the chosen part of the file";
inline constexpr char kReasonUnknown[] = "The conversion failed";
inline constexpr char kReasonTooShort[] = "The selected part of the file is too short to convert";
inline constexpr char kReasonNoAudio[] = "The file has no audio to convert";
inline constexpr char kReasonNoStream[] = "The file has no video or audio that this format can hold";
// %1: the temporary file, %2: the system's reason.
inline constexpr char kReasonNotRenamed[] = "The converted file could not be renamed and was left as \"%1\" (%2)";
// Below the list of failed files when a full disk ended the batch.
inline constexpr char kDiskFullStopped[] =
    "The conversion was stopped: there is no space left on the destination disk.";
inline constexpr char kConversionFinishedWithErrors[] = "Conversion finished with errors";
// A converted file whose read-back could not end in time, or was cut short
// by a stop, was kept without its check.
inline constexpr char kConversionFinishedUnchecked[] = "Conversion finished, but not every file could be checked";
inline constexpr char kNotCheckedList[] = "These files were converted, but could not be read back to check them:";
inline constexpr char kNotCheckedHint[] = "Converted, but the converted file could not be read back to check it";

// The converter is missing. %1: where it was looked for.
inline constexpr char kConverterMissing[] =
    "The converter \"ffmpeg\" was not found. It was looked for in:\r\n%1\r\n"
    "Please install it (the Debian package \"ffmpeg\": sudo apt install ffmpeg) and try again.";

// The status line of the current file: the format's caption, then the
// separator and the naming policy's text.
inline constexpr char kPolicySeparator[] = "  -  ";
inline constexpr char kPolicyRename[] = "automatically renaming duplicate files";
inline constexpr char kPolicyOverwrite[] = "overwriting duplicate files";
inline constexpr char kPolicySkip[] = "skipping duplicate files";

// ---------------------------------------------------------------------------
// Input list

// Status column; all but "CONVERTING..." begin with two blanks.
inline constexpr char kStatusQueued[] = "  Queued";
inline constexpr char kStatusConverting[] = "CONVERTING...";
inline constexpr char kStatusConverted[] = "  Converted";
inline constexpr char kStatusSkipped[] = "  Skipped";
inline constexpr char kStatusInterrupted[] = "  Interrupted";
inline constexpr char kStatusError[] = "  ERROR!";
// A converted file that could not be read back to check it.
inline constexpr char kStatusNotChecked[] = "  Not checked";
inline constexpr char kStatusOther[] = " ";
inline constexpr char kStatusOpening[] = "OPENING...";

inline constexpr char kNotSupported[] = "-- NOT SUPPORTED --";
inline constexpr char kNoVideo[] = "- no video -";
inline constexpr char kNoAudio[] = "- no audio -";
inline constexpr char kTrimmedMark[] = " (sel)";
inline constexpr char kFormatSeparator[] = ",  ";
inline constexpr char kFps[] = " fps";

inline constexpr char kErrorOpening[] = "Error opening files:";
inline constexpr char kReasonNotUtf8[] = "The file's name is not UTF-8 text, which this program cannot open";
inline constexpr char kReasonFolder[] = "This is a folder: only files can be added";
inline constexpr char kReasonEmptyFile[] = "The file is empty";
inline constexpr char kReasonNoMedia[] = "The file holds no video or audio that can be converted";
inline constexpr char kReasonUnreadable[] = "The converter cannot read the file";
// The converter's own words put plainly; its line follows in brackets, for
// those who search for it.
inline constexpr char kReasonNotMedia[] = "This is not a video or audio file that can be read";
inline constexpr char kReasonDamaged[] = "The file is damaged or incomplete";
inline constexpr char kReasonNoPermission[] = "The file may not be read";
// The error list's closing line: "    (...and N more files...)".
inline constexpr char kMoreFilesPrefix[] = "    (...and ";
inline constexpr char kMoreFilesSuffix[] = " more files...)";

inline constexpr char kOpenFilesTitle[] = "Open Files";
inline constexpr char kOpenFilesFilter[] = "All Files|*";

inline constexpr char kInputNotFound[] = "Input file not found. Could be someone deleted it.";
inline constexpr char kNotConvertedYet[] = "The file was not converted yet.";
inline constexpr char kOutputNotFound[] = "Output file not found. Could be someone deleted it.";

// ---------------------------------------------------------------------------
// Settings file

inline constexpr char kConfigHeader[] = "<!-- Zoravi: Configuration File -->";
inline constexpr char kConfigFolderName[] = "Zoravi";
inline constexpr char kConfigFileName[] = "config.xml";
// A file that could not be read in full is kept under this name.
inline constexpr char kConfigBadSuffix[] = ".bad";
// The lock file beside the settings file, held while it is read and written.
inline constexpr char kConfigLockSuffix[] = ".lock";
inline constexpr char kDefaultOutputFolderName[] = "Zoravi";

inline constexpr char kErrorReadingConfig[] = "Error reading config file. Please check your disk for errors.";
inline constexpr char kErrorUpdatingSettings[] = "Error updating program settings.";
inline constexpr char kErrorWritingSettings[] = "Error writing program settings, please check your disk for errors.";
// A settings file that could not be read in full; %s: the full path of the
// kept copy, or of the file itself when it could not be moved.
inline constexpr char kConfigUnreadKept[] = "The settings file could not be read and was kept as:\n%s";
inline constexpr char kConfigUnreadLeft[] = "The settings file could not be read and was left untouched:\n%s";
// Follows either of them at start-up, on a line of its own.
inline constexpr char kConfigDefaultsUsed[] = "The default settings are used.";

} // namespace main_texts
