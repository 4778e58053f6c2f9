/*
 * Keeps one process-wide error record, one warning record, the last file name and the error-box
 * handler, and turns family and code pairs into message text. SetError and SetWarning forward to
 * their Ex forms, which store the pair, keep the previous text unless a new one is given, and pass
 * the pair to trace hooks that do nothing. ErrorText answers from the stored text for the custom
 * families, from the last file name for file codes, with the raw code for the system families, and
 * from fixed per-family lists for the rest. RuzShowError hands text to the installed handler or to
 * standard error.
 */
#include "Errors.h"

#include <cstdio>
#include <vector>

namespace {

// Its busy flag shuts off SetErrorEx and ClearError while a recording is in progress.
error_state g_error;
warning_state g_warning;
std::string g_last_file_name;
// nullptr selects DefaultErrorBox; the choice is made again on every RuzShowError call.
error_box_func g_error_box = nullptr;


// Message lists per family; the last entry stands for every unlisted code.
const std::vector<const char*>* FamilyTexts(int32_t family)
{
    static const std::vector<const char*> general = {
        "Out of range.", "Not supported.", "Invalid variable type.", "General \"GEN\" error."};
    static const std::vector<const char*> memory = {
        "Memory allocation fault.",         "Memory manager fault.",   "Memory reallocation fault.",
        "Memory could not be deallocated.", "Invalid memory request.", "Fatal memory manager error.",
        "General memory fault."};
    static const std::vector<const char*> image = {
        "Image format not supported.",      "Invalid image format.",
        "Cannot decompress image data.",    "Image header invalid.",
        "Cannot compress image data.",      "Cannot initialize image function.",
        "Cannot initialize image compression data.", "Cannot open image file.",
        "Image data corrupted.",            "Cannot realize palette.",
        "Cannot create image file.",        "General image handling fault."};
    static const std::vector<const char*> audio = {
        "Audio conversion error.", "Audio conversion error (ACM).", "Audio conversion error (WAVE).",
        "Invalid audio format.", "General audio handling fault."};
    static const std::vector<const char*> avi = {
        "Cannot read from AVI file.",
        "Cannot write to AVI file.",
        "Cannot read audio data from AVI file.",
        "Cannot write audio data to AVI file.",
        "Cannot open AVI file.",
        "Cannot create AVI file.",
        "Cannot initialize AVI codec.",
        "Switching to DirectX interface for audio decode (ACM decompressor not found ?)",
        "General AVI handling fault."};
    static const std::vector<const char*> movie = {
        "Invalid movie format.",          "Cannot write to movie file.", "Cannot decompress movie image data.",
        "Cannot compress movie image data.", "Movie format not supported.", "Cannot open movie file.",
        "End of movie reached.",          "Cannot create movie file.",  "Cannot read from movie file.",
        "General \"MVI\" handling fault."};
    static const std::vector<const char*> wav = {
        "Cannot open WAV file.",  "Cannot create WAV file.", "Cannot read from WAV file.",
        "Cannot write to WAV file.", "Cannot seek in WAV file.", "general \"WAV\" handling fault."};
    static const std::vector<const char*> hav = {"End of HAV movie reached.", "General \"HAV\" handling fault."};
    static const std::vector<const char*> uni = {"UNI protocol fault.", "General \"UNI\" handling fault."};
    static const std::vector<const char*> flic = {"End of FLIC movie reached.", "General \"FLIC\" handling fault."};
    // Both movie families share one list, so 12:3 and 14:3 give the same text; families without a
    // list return nullptr, which ErrorText never reaches.
    switch (family) {
    case ERR_GENERAL: return &general;
    case ERR_MEMORY: return &memory;
    case ERR_IMAGE: return &image;
    case ERR_AUDIO: return &audio;
    case ERR_AVI: return &avi;
    case ERR_MOVIE:
    case ERR_MOVIE2: return &movie;
    case ERR_WAV: return &wav;
    case ERR_HAV: return &hav;
    case ERR_UNI: return &uni;
    case ERR_FLIC: return &flic;
    default: return nullptr;
    }
}

// Codes 1, 2, 6 and 7 quote the name last passed to SetLastFileName, so the text reflects the
// latest open attempt rather than the file the code came from.
std::string FileText(int32_t code)
{
    const std::string& name = g_last_file_name;
    switch (code) {
    case 1: return "Cannot open file: " + name;
    case 2: return "Cannot create file: " + name;
    case 3: return "Cannot read from file.";
    case 4: return "Cannot write to file.";
    case 5: return "Cannot seek in file.";
    case 6: return "Cannot delete file: \"" + name + "\". Is file open in another application?";
    case 7: return "Cannot append to file: " + name;
    case 8: return "Cannot close file.";
    case 9: return "File not exist.";
    case 10: return "File name change failed.";
    case 11: return "Fatal file manager fault.";
    default: return "General file handling fault.";
    }
}

void DefaultErrorBox(const std::string& text)
{
    std::fprintf(stderr, "Error: %s\n", text.c_str());
}

} // namespace

const error_state& LastError() { return g_error; }
const warning_state& LastWarning() { return g_warning; }

void SetError(int32_t family, int32_t code, int32_t line)
{
    SetErrorEx(family, code, std::string(), line);
}

void SetErrorEx(int32_t family, int32_t code, const std::string& text, int32_t line)
{
    // A call made while a recording is under way, for example from inside a trace hook, returns
    // without touching the record, so the first error is not overwritten.
    if (g_error.busy)
        return;
    g_error.busy = true;
    // A zero family or zero code clears the pair instead; the stored text is then kept.
    if (family != 0 && code != 0) {
        g_error.family = family;
        g_error.code = code;
        // An empty text leaves the earlier text in place, so a later custom-family query can still
        // return a message set by an earlier call.
        if (!text.empty())
            g_error.text = text;
        TraceError(family, code, line);
        TraceResetStack();
    } else {
        g_error.family = 0;
        g_error.code = 0;
    }
    g_error.busy = false;
}

void ClearError()
{
    // Skipped while busy, so clearing cannot interleave with a recording.
    if (g_error.busy)
        return;
    g_error.family = 0;
    g_error.code = 0;
}

void SetWarning(int32_t family, int32_t code, int32_t line)
{
    SetWarningEx(family, code, std::string(), line);
}

void SetWarningEx(int32_t family, int32_t code, const std::string& text, int32_t line)
{
    // Unlike errors there is no busy guard, and a zero family or code also goes through
    // ClearWarning, keeping the old text.
    if (family != 0 && code != 0) {
        g_warning.family = family;
        g_warning.code = code;
        if (!text.empty())
            g_warning.text = text;
        TraceWarning(family, code, line);
    } else {
        ClearWarning();
    }
}

void ClearWarning()
{
    g_warning.family = 0;
    g_warning.code = 0;
}

std::string ErrorText(int32_t family, int32_t code)
{
    if (family == 0 || code == 0)
        return "No errors.";
    const std::string pair = std::to_string(family) + ":" + std::to_string(code);
    // Families outside 1..20 and family 18 get the generic form, e.g. 25:3 gives "Undefined error:
    // 25:3".
    if (family < 1 || family > 20 || family == ERR_UNDEFINED)
        return "Undefined error: " + pair;
    switch (family) {
    case ERR_CUSTOM1:
    case ERR_CUSTOM2:
    // The code is ignored: whatever text the error state last stored is returned.
    case ERR_CUSTOM3: return g_error.text;
    case ERR_FILE: return FileText(code);
    case ERR_AVI_SYSTEM: return "AVI subsystem malfunction: " + std::to_string(code);
    case ERR_VFW: return "Video For Windows malfunction: " + std::to_string(code);
    case ERR_ACM: return "Fatal error in Audio Compression Manager: " + std::to_string(code);
    case ERR_WINMM: return "Fatal error in Win-MM: " + std::to_string(code);
    default: break;
    }
    const auto* texts = FamilyTexts(family);
    // Code n selects entry n-1, e.g. memory 3 gives "Memory reallocation fault."; the list's size,
    // larger codes and negative codes all fall to the last entry, e.g. memory 7 or 40 gives
    // "General memory fault."
    if (code >= 1 && static_cast<size_t>(code) < texts->size())
        return (*texts)[static_cast<size_t>(code) - 1];
    return texts->back();
}

void SetLastFileName(const std::string& name) { g_last_file_name = name; }
const std::string& LastFileName() { return g_last_file_name; }

void RuzShowError(const std::string& text)
{
    TraceEnter("Errors.RuzShowError");
    (g_error_box ? g_error_box : DefaultErrorBox)(text);
    TraceLeave();
}

void SetErrorBoxHandler(error_box_func handler) { g_error_box = handler; }

// The trace is off for the whole run and nothing turns it on: every trace
// operation returns at once, and no name stack is kept.
bool TraceIsOn() { return false; }
void TraceWriteLine(const std::string&) {}
std::string TraceCallStack() { return {}; }
void TraceError(int32_t, int32_t, int32_t) {}
void TraceWarning(int32_t, int32_t, int32_t) {}
void TraceWriteText(const std::string&) {}
void TraceMemoryStatus() {}
void TraceDriveInfo(const std::string&) {}
void TraceEnter(const char*) {}
void TraceLeave() {}
void TraceResetStack() {}
