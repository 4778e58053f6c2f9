// What the main window's input list shows: the texts of each row, which
// names are passed over when many files are added at once, and the text of
// the box that lists files that failed.
#pragma once

#include "Input_File_List.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Row images.
enum input_row_image : int32_t {
    ROW_IMAGE_VIDEO = 0,
    ROW_IMAGE_AUDIO = 1,
    ROW_IMAGE_OPENING = 2,
};

// One row: its image, the caption of the first column and one text for
// each further column ("Input Folder", "Length", "Input Video Format",
// "Input Audio Format", "Status", "Output File Name").
struct input_row {
    int32_t image = ROW_IMAGE_VIDEO;
    QString caption;
    QStringList sub_items;
    QString hint; // the row's tool tip: why a file failed, or was not checked
};

input_row FileRowTexts(const file_rec& file);
// The extra last row of the file being opened.
input_row OpeningRowTexts(const std::string& current_path);

// The "Status" column of a file status; a converted file that could not be
// read back to check it (`unchecked`) says so.
QString StatusText(int32_t status, bool unchecked = false);
// The "Length" column: the clip's length, marked " (sel)" when trimmed.
QString LengthText(const file_rec& file);
QString VideoText(const media_info& media);
QString AudioText(const media_info& media);

// How many files are probed at once while files are added: one a core, at
// least two.
int32_t ProbesAtOnce();

// Whether a name is passed over when several files are added at once: no
// extension, a lone ".", or an extension (ASCII letter case ignored) that
// is one of the known non-media types or the beginning of one.
bool IsIgnoredExtension(std::string_view path);
// The known non-media extensions, each with its leading point.
const std::vector<std::string_view>& IgnoredExtensions();

// A file that could not be opened or converted, with the reason when one
// is known.
struct failed_file {
    std::string path;
    QString reason;
};

// A reason the converter gave in its own words: in plain words first where
// they are known, with the converter's line after them.
QString ConverterReason(const std::string& line);

// Why a file could not be added, from its probe's answer: an answer that
// was read (ok) held nothing the list takes. Empty for a stopped probe and
// a missing converter, which name no file.
QString OpeningFailureReason(const ffmpeg_probe_answer& answer);

// The text of the box that lists failed files: the introduction and, each
// on its own line, the first ten names (all eleven when there are eleven)
// with their reasons, then how many more there are. Empty when there are no
// names.
QString FileListMessageText(const QString& introduction, const std::vector<failed_file>& files);
QString FileListMessageText(const QString& introduction, const std::vector<std::string>& names);
