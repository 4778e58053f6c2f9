// The adjust window's rules that need no window: reading the start and end
// times typed by the user with their corrections, the volume steps, which
// time is shown marked, and the file name line.
#pragma once

#include "Input_File_List.h"

#include <QString>

#include <cstdint>
#include <string>

// Volume steps of the track bar.
inline constexpr int32_t kVolumeStep = 25;
inline constexpr int32_t kVolumeMax = 400;

// The volume for a track bar position: below one step 0, else the nearest
// multiple of 25 (halves up), at most 400.
int32_t SnapVolume(int32_t position);

// Start and end limited to the file, and never an end at or before the
// start while the start lies before the file's end: such an end goes to the
// file's end, as Reset does.
void NormalizeTrim(file_rec& file);

// The start edit was left with `seconds` read from it (Control_Get_Time
// with the default 0).
void ReadStartTime(file_rec& file, double seconds);
// The end edit was left with `seconds` read from it (Control_Get_Time with
// the file's duration as the default). An end within a second of the
// file's end is exactly the end (the edit shows whole seconds). True when
// the end was not after the start and the message "End Point must be
// greater than Start Point. Fixing automatically." is due.
bool ReadEndTime(file_rec& file, double seconds);

// The start is shown marked (blue) when it cuts the beginning, the end when
// it cuts the end.
bool StartMarked(const file_rec& file);
bool EndMarked(const file_rec& file);

// "File: " and the name part of the path in double quotes.
QString FileNameText(const std::string& input_path);
