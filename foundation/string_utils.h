// Small text helpers shared by every subsystem: ASCII-only case folding,
// control-character trimming and locale-free number reading.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Letter case is folded for the ASCII letters A-Z only, whatever the locale.
char AsciiLower(char c);
std::string AsciiLowerCase(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Removes every character with a code of 32 or less at both ends.
std::string TrimCtl(std::string_view text);

// The first `max_bytes` bytes of UTF-8 `text` at most, never ending inside a
// character: a character that would be split is left out whole.
std::string_view Utf8Head(std::string_view text, size_t max_bytes);

// Whole-text decimal integer (optional sign, no blanks) that fits 32 bits.
std::optional<int32_t> ParseInt32(std::string_view text);

// Whole-text real in plain decimal notation with "." as the separator
// (optional sign and exponent); never reads "inf" or "nan".
std::optional<double> ParseReal(std::string_view text);

// ---------------------------------------------------------------------------
// Text and number helpers. Positions are 1-based; a position below 1 counts
// as 1.

std::string AppendCharIfMissing(const std::string& text, char c);
std::string QuoteStr(const std::string& text);
void CutAtNul(std::u16string& text);
void AppendDoubleNul(std::string& text);
void AppendSep(std::string& text, std::string_view separator, std::string_view item);

// (value + step div 2) div step * step, truncating; a step of 0 leaves the
// value as it is.
int32_t RoundToMultiple(int32_t value, int32_t step);
double RoundToStep(double value, double step);
double KeepIfClose(double new_value, double old_value, double tolerance);
double MapLinear(double x, double x0, double x1, double y0, double y1);
int32_t PercentOf(int32_t a, int32_t b);

bool HexPairToByte(char high, char low, uint8_t& byte);
void ByteToHex(uint8_t byte, char out[2]);
std::string BinToHex(const uint8_t* buffer, int64_t count);
bool HexToBin(std::string_view text, uint8_t* buffer, int64_t capacity);

// Formats `values` into the "%s" directives of `format` ("%%" is a percent
// sign). A directive without a value, or one of another kind, gives
// "(error)" and is reported without a message box.
std::string FormatSafe(std::string_view format, std::initializer_list<std::string_view> values);

int32_t PosFrom(std::string_view pattern, std::string_view text, int32_t start, int32_t limit = INT32_MAX);
bool NextToken(std::string_view text, std::string_view delimiter, std::string& token, int32_t& pos);

// Fixed-point text (see FixedToText), optionally with thousands groups and
// with trailing zeros trimmed. A non-finite value gives the empty text.
std::string RealToText(double value, int32_t decimals, bool trim, bool groups = false);
std::string TrimZeros(const std::string& text);
std::string IntPrefix(std::string_view text);
std::string RealPrefix(std::string_view text);
double TextToReal(std::string_view text, double def);

void SizeToParts(int64_t size, std::string& number, std::string& unit);
std::string SizeToText(int64_t size);

// ---------------------------------------------------------------------------
// Durations and clock text

std::string DurationToText(double seconds);
// Modes: 0 HH:MM, 1 HH:MM:SS, 2 HH:MM:SS.mmm, 3 whole seconds, 4..6 seconds
// with 1, 3 or 6 decimals trimmed; any other mode gives the empty text.
std::string SecondsToClock(int32_t mode, double seconds);
double ClockToSeconds(std::string_view text, double def);

// ---------------------------------------------------------------------------
// Exception report

// Builds the report of the exception being handled: where it was caught, and
// its description. Shown in the error box only when `show` is set.
std::string ReportException(bool show, const std::string& function, const std::string& file,
                            const std::string& line);
// "exception at " and an address, then ":" and the message for standard
// exceptions; ends in ".". At most 1024 characters.
std::string ExceptionText();
void ReportText(const std::string& report, bool with_stack, bool show);
std::string StripExt(const std::string& name);
