// The error state of the low-level routines, their message texts, the error
// box, and the diagnostic trace (which is switched off).
#pragma once

#include <cstdint>
#include <string>

// Error families. Only memory and file errors are ever recorded.
enum error_family : int32_t {
    ERR_NONE = 0,
    ERR_CUSTOM1 = 1,
    ERR_CUSTOM2 = 2,
    ERR_CUSTOM3 = 3,
    ERR_GENERAL = 4,
    ERR_MEMORY = 5,
    ERR_FILE = 6,
    ERR_IMAGE = 7,
    ERR_AUDIO = 8,
    ERR_AVI = 9,
    ERR_AVI_SYSTEM = 10,
    ERR_VFW = 11,
    ERR_MOVIE = 12,
    ERR_WAV = 13,
    ERR_MOVIE2 = 14,
    ERR_HAV = 15,
    ERR_UNI = 16,
    ERR_FLIC = 17,
    ERR_UNDEFINED = 18,
    ERR_ACM = 19,
    ERR_WINMM = 20,
};

struct error_state {
    int32_t family = 0;
    int32_t code = 0;
    std::string text; // the message of the custom-text families
    bool busy = false; // recording is shut off while set
};

struct warning_state {
    int32_t family = 0;
    int32_t code = 0;
    std::string text;
};

const error_state& LastError();
const warning_state& LastWarning();

void SetError(int32_t family, int32_t code, int32_t line);
void SetErrorEx(int32_t family, int32_t code, const std::string& text, int32_t line);
void ClearError();
void SetWarning(int32_t family, int32_t code, int32_t line);
void SetWarningEx(int32_t family, int32_t code, const std::string& text, int32_t line);
void ClearWarning();
std::string ErrorText(int32_t family, int32_t code);

// The file name that file error texts quote: the name given to the last open
// of the tracked-file layer, whether it succeeded or not.
void SetLastFileName(const std::string& name);
const std::string& LastFileName();

// Shows `text` in the error box titled "Error". The box itself belongs to the
// application, which installs a handler; without one the text goes to
// standard error.
using error_box_func = void (*)(const std::string& text);
void RuzShowError(const std::string& text);
void SetErrorBoxHandler(error_box_func handler);

// Trace log. It starts off and nothing turns it on, so every operation
// returns at once and no file is ever opened; the calls stay in place.
bool TraceIsOn();
void TraceWriteLine(const std::string& line);
std::string TraceCallStack();
void TraceError(int32_t family, int32_t code, int32_t line);
void TraceWarning(int32_t family, int32_t code, int32_t line);
void TraceWriteText(const std::string& text);
void TraceMemoryStatus();
void TraceDriveInfo(const std::string& path);
void TraceEnter(const char* name);
void TraceLeave();
// Empties the stack of routine names (after every recorded error); there is
// none while the trace is off.
void TraceResetStack();
