// Small text helpers shared by every subsystem: ASCII-only case folding,
// control-character trimming and locale-free number reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Letter case is folded for the ASCII letters A-Z only, whatever the locale.
char AsciiLower(char c);
std::string AsciiLowerCase(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Removes every character with a code of 32 or less at both ends.
std::string TrimCtl(std::string_view text);

// Whole-text decimal integer (optional sign, no blanks) that fits 32 bits.
std::optional<int32_t> ParseInt32(std::string_view text);

// Whole-text real in plain decimal notation with "." as the separator
// (optional sign and exponent); never reads "inf" or "nan".
std::optional<double> ParseReal(std::string_view text);
