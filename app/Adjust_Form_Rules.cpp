/*
 * Rules that act on a file_rec for the adjust dialog: snapping the volume, normalizing the trim
 * after each edit, and choosing which times are marked.
 */
#include "Adjust_Form_Rules.h"

#include "Adjust_Form_Texts.h"
#include "os_utils.h"
#include "string_utils.h"

#include <algorithm>

int32_t SnapVolume(int32_t position)
{
    if (position < kVolumeStep)
        return 0;
    // For example, 12 gives 0, 38 rounds to 50, and nothing goes past 400.
    return std::min(RoundToMultiple(position, kVolumeStep), kVolumeMax);
}

void NormalizeTrim(file_rec& file)
{
    file.ReclampTrim();
    // A clip of no length would make the converter run to the file's end.
    if (file.trim_end <= file.trim_start && file.trim_start < file.duration)
        file.trim_end = file.duration;
}

void ReadStartTime(file_rec& file, double seconds)
{
    file.SetStart(seconds);
    NormalizeTrim(file);
}

bool ReadEndTime(file_rec& file, double seconds)
{
    const double t = KeepIfClose(seconds, file.duration, 1);
    // The message test uses the end before SetEnd and NormalizeTrim correct it.
    const bool message = t < file.trim_start || (t <= file.trim_start && file.trim_start < file.duration);
    file.SetEnd(t);
    NormalizeTrim(file);
    return message;
}

bool StartMarked(const file_rec& file)
{
    return file.trim_start > 0;
}

bool EndMarked(const file_rec& file)
{
    return file.trim_end < file.duration;
}

QString FileNameText(const std::string& input_path)
{
    return adjust_texts::kFilePrefix + QString::fromStdString(QuoteStr(File_Name(input_path)));
}
