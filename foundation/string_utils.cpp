/*
 * Provides ASCII-only text helpers, strict whole-text number parsing, hex conversion, a formatter
 * that knows only %s, 1-based search and tokenizing, and texts for sizes, durations and clock
 * times, plus exception reports. The parsers feed each other: RealPrefix cuts a leading number,
 * ParseReal checks it, TextToReal joins them, and ClockToSeconds uses TextToReal for its fraction.
 * ExceptionText and ReportException both describe the exception being handled through
 * DescribeCurrent, and ReportException hands its text to ReportText for the trace and an optional
 * shown error. No function keeps state between calls.
 */
#include "string_utils.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Basic.h"
#include "Errors.h"

#include <cstdio>
#include <exception>

char AsciiLower(char c)
{
    // Only 'A' to 'Z' change, so UTF-8 bytes above 127 pass through untouched and the locale plays
    // no part.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string TrimCtl(std::string_view text)
{
    // The cast keeps bytes above 127, which are negative as plain char, from counting as control
    // characters; space and everything below it is trimmed.
    auto is_ctl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    size_t b = 0, e = text.size();
    while (b < e && is_ctl(text[b]))
        ++b;
    while (e > b && is_ctl(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

// Cuts to at most max_bytes without splitting a UTF-8 character: for "é" (two bytes, the second a
// continuation byte) and max_bytes 1, text[1] is a continuation byte, so end falls to 0 and the
// result is empty.
std::string_view Utf8Head(std::string_view text, size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    size_t end = max_bytes;
    // text[end] is the first byte left out: a continuation byte there means
    // its character began before the cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::optional<int32_t> ParseInt32(std::string_view text)
{
    // from_chars rejects a leading '+', so one is dropped here; "++5" still fails because "+5"
    // reaches from_chars.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must convert; an out-of-range value makes ec non-zero and gives nullopt, as
    // does the empty text.
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text)
{
    // One sign at most: "+-5" is no number.
    if (text.size() >= 2 && text[0] == '+' && text[1] == '-')
        return std::nullopt;
    // Like ParseInt32, one '+' is dropped because from_chars does not take it.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // from_chars also accepts "inf" and "nan": only digits, a point, a sign
    // and an exponent are plain decimal notation.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------

std::string AppendCharIfMissing(const std::string& text, char c)
{
    // The empty text stays empty rather than becoming the lone character.
    if (text.empty() || text.back() == c)
        return text;
    return text + c;
}

std::string QuoteStr(const std::string& text)
{
    // A text already beginning with a quote is returned as it is.
    if (text.empty() || text.front() == '"')
        return text;
    return "\"" + text + "\"";
}

void CutAtNul(std::u16string& text)
{
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
}

void AppendDoubleNul(std::string& text)
{
    text.append(2, '\0');
}

// The separator goes only between items, so the first item never gets one; an empty item after
// others still adds a separator.
void AppendSep(std::string& text, std::string_view separator, std::string_view item)
{
    if (text.empty()) {
        text = item;
        return;
    }
    text += separator;
    text += item;
}

// The sum is done in 64 bits so value + step/2 cannot overflow. With step 5, 7 gives (7+2)/5*5 = 5
// and 8 gives 10/5*5 = 10.
int32_t RoundToMultiple(int32_t value, int32_t step)
{
    if (step == 0)
        return value;
    int64_t v = value, s = step;
    return static_cast<int32_t>((v + s / 2) / s * s);
}

double RoundToStep(double value, double step)
{
    if (step == 0)
        return value;
    // Adds half a step, then truncates: 0.26 with step 0.1 gives trunc(3.1) * 0.1, about 0.3.
    return std::trunc((value + step / 2) / step) * step;
}

double KeepIfClose(double new_value, double old_value, double tolerance)
{
    // The old value wins only when the difference is strictly below the tolerance.
    return std::fabs(new_value - old_value) < tolerance ? old_value : new_value;
}

double MapLinear(double x, double x0, double x1, double y0, double y1)
{
    // Clamped at both ends; when x0 equals x1 one of these two tests always holds, so the division
    // below never divides by zero.
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

int32_t PercentOf(int32_t a, int32_t b)
{
    // Takes b percent of a with a 64-bit product, truncating: 250 and 30 give 75.
    return static_cast<int32_t>(static_cast<int64_t>(a) * b / 100);
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    char l = AsciiLower(c);
    if (l >= 'a' && l <= 'f')
        return l - 'a' + 10;
    return -1;
}

} // namespace

bool HexPairToByte(char high, char low, uint8_t& byte)
{
    int h = HexDigit(high), l = HexDigit(low);
    // The byte is always written, an invalid digit counting as 0: 'G','1' stores 1 and returns
    // false.
    byte = static_cast<uint8_t>((h < 0 ? 0 : h) * 16 + (l < 0 ? 0 : l));
    return h >= 0 && l >= 0;
}

void ByteToHex(uint8_t byte, char out[2])
{
    // Uppercase digits; exactly two characters are written and no terminator.
    static const char digits[] = "0123456789ABCDEF";
    out[0] = digits[byte >> 4];
    out[1] = digits[byte & 15];
}

std::string BinToHex(const uint8_t* buffer, int64_t count)
{
    if (!buffer || count <= 0)
        return {};
    std::string text(static_cast<size_t>(count) * 2, '0');
    for (int64_t i = 0; i < count; ++i)
        ByteToHex(buffer[i], &text[static_cast<size_t>(i) * 2]);
    return text;
}

bool HexToBin(std::string_view text, uint8_t* buffer, int64_t capacity)
{
    try {
        // At most `capacity` pairs convert; a trailing odd character is ignored.
        int64_t pairs = std::min<int64_t>(static_cast<int64_t>(text.size() / 2), capacity);
        if (pairs > 0 && !buffer)
            return false;
        // Stops at the first bad pair and returns false; the bytes before it stay written.
        for (int64_t i = 0; i < pairs; ++i)
            if (!HexPairToByte(text[static_cast<size_t>(2 * i)], text[static_cast<size_t>(2 * i + 1)], buffer[i]))
                return false;
        return true;
    } catch (...) {
        ReportException(false, "HexToBin", "string_utils", "959");
        return false;
    }
}

// Knows only "%%", "%s" and "%S"; surplus values are ignored. "%s%%" with {"5"} gives "5%". Any
// error is reported without a box and yields "(error)".
std::string FormatSafe(std::string_view format, std::initializer_list<std::string_view> values)
{
    try {
        std::string out;
        auto next = values.begin();
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%') {
                out += format[i];
                continue;
            }
            // A lone '%' at the end of the format is an error.
            if (++i >= format.size())
                throw std::invalid_argument("Invalid format string");
            if (format[i] == '%') {
                out += '%';
            } else if (format[i] == 's' || format[i] == 'S') {
                if (next == values.end())
                    throw std::invalid_argument("No argument for format '%s'");
                out += *next++;
            } else {
                throw std::invalid_argument(std::string("Invalid argument to format '%") + format[i] + "'");
            }
        }
        return out;
    } catch (...) {
        ReportException(false, "FormatSafe", "string_utils", "122");
        return "(error)";
    }
}

// Positions are 1-based and 0 means not found; a start below 1 counts as 1, and `limit` caps the
// last position a match may begin at. Finding "b" in "abc" gives 2.
int32_t PosFrom(std::string_view pattern, std::string_view text, int32_t start, int32_t limit)
{
    if (pattern.empty() || text.size() < pattern.size())
        return 0;
    start = std::max(start, 1);
    // The subtraction cannot wrap, since the text is known to be at least as long as the pattern.
    const int64_t last_fit = static_cast<int64_t>(text.size() - pattern.size()) + 1;
    const int64_t last = std::min<int64_t>(limit, last_fit);
    for (int64_t p = start; p <= last; ++p)
        if (text.compare(static_cast<size_t>(p - 1), pattern.size(), pattern) == 0)
            return static_cast<int32_t>(p);
    return 0;
}

// `pos` is a 1-based cursor that moves past each delimiter found. For "a,b" with ",": first "a"
// and pos 3, then "b" and pos 4, then false. An empty delimiter is never found, so the rest of the
// text is one token.
bool NextToken(std::string_view text, std::string_view delimiter, std::string& token, int32_t& pos)
{
    token.clear();
    pos = std::max(pos, 1);
    const int32_t old = pos;
    const int32_t end = static_cast<int32_t>(text.size()) + 1;
    if (pos >= end)
        return false;
    int32_t p = PosFrom(delimiter, text, pos);
    if (p > 0) {
        token = text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(p - pos));
        pos = p + static_cast<int32_t>(delimiter.size());
    } else {
        token = text.substr(static_cast<size_t>(pos - 1));
        pos = end;
    }
    return pos > old;
}

std::string RealToText(double value, int32_t decimals, bool trim, bool groups)
{
    // Infinity and NaN give the empty text.
    if (!std::isfinite(value))
        return {};
    std::string text = groups ? RealToStrW(100, decimals, value) : FixedToText(value, decimals);
    return trim ? TrimZeros(text) : text;
}

std::string TrimZeros(const std::string& text)
{
    // Only texts with a point are trimmed, so "100" keeps its zeros.
    if (text.size() <= 1 || text.find('.') == std::string::npos)
        return text;
    // Trailing spaces go first, then zeros, then a bare point: "12.500 " gives "12.5" and "3.000"
    // gives "3".
    size_t end = text.size();
    while (end > 1 && text[end - 1] == ' ')
        --end;
    while (end > 1 && text[end - 1] == '0')
        --end;
    if (end > 1 && text[end - 1] == '.')
        --end;
    return text.substr(0, end);
}

std::string IntPrefix(std::string_view text)
{
    size_t i = 0;
    // One sign, then digits: "12ab" gives "12", and a lone "-" comes back as "-".
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return std::string(text.substr(0, i));
}

std::string RealPrefix(std::string_view text)
{
    std::string out;
    bool taken = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out += c;
            taken = true;
        } else if ((c == '+' || c == '-') && !taken) {
            out += c;
        } else if (c == '.') {
            if (!point)
                out += c;
            point = true;
            taken = true;
        } else {
            break;
        }
    }
    return out;
}

double TextToReal(std::string_view text, double def)
{
    // The leading number of the text: "-2.5 fps" gives -2.5, and a text not starting with a number
    // gives `def`.
    return ParseReal(RealPrefix(text)).value_or(def);
}

void SizeToParts(int64_t size, std::string& number, std::string& unit)
{
    // Each unit starts at 900 of the unit below, so 921600 bytes (900 KiB) already shows as MB,
    // about 0.88; the divisors are powers of 1024.
    const struct {
        int64_t threshold;
        double divisor;
        const char* unit;
    } units[] = {
        {900LL << 30, 1099511627776.0, "TB"},
        {900LL << 20, 1073741824.0, "GB"},
        {900LL << 10, 1048576.0, "MB"},
        {900, 1024.0, "KB"},
    };
    double value = static_cast<double>(size);
    unit = "bytes";
    for (const auto& u : units) {
        if (size >= u.threshold) {
            value = static_cast<double>(size) / u.divisor;
            unit = u.unit;
            break;
        }
    }
    // One decimal only for values under 10 in KB or larger; plain bytes are always whole.
    const int decimals = (size >= 1024 && value < 10) ? 1 : 0;
    number = RealToText(value, decimals, true);
}

std::string SizeToText(int64_t size)
{
    std::string number, unit;
    SizeToParts(size, number, unit);
    return number + " " + unit;
}

// ---------------------------------------------------------------------------
// Durations and clock text

namespace {

std::string TwoDigits(int64_t n) { return IntToStrW(n, 202); }

} // namespace

// Under one second the hundredths are truncated and a negative value shows as "0.00 sec". Under an
// hour: 3725 gives "1 h, 2 min, 5 sec" and 65 gives "1 min, 5 sec"; once a larger unit appears
// every smaller one shows.
std::string DurationToText(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    if (seconds < 1) {
        int64_t hundredths = seconds > 0 ? static_cast<int64_t>(seconds * 100) : 0;
        return "0." + TwoDigits(hundredths) + " sec";
    }
    const int64_t total = RoundHalfEven(seconds);
    std::string text;
    bool larger = false;
    if (seconds < 3600) {
        int64_t t = total;
        const int64_t hours = t / 3600; // 3599.5 and up round to a whole hour
        t %= 3600;
        if (hours > 0) {
            AppendSep(text, ", ", std::to_string(hours) + " h");
            larger = true;
        }
        const int64_t minutes = t / 60;
        t %= 60;
        if (larger || minutes > 0)
            AppendSep(text, ", ", std::to_string(minutes) + " min");
        AppendSep(text, ", ", std::to_string(t) + " sec");
        return text;
    }
    // Whole minutes first, so that 59.5 minutes never show as "60 min".
    const int64_t all_minutes = RoundHalfEven(static_cast<long double>(total) / 60);
    // From one hour on the seconds are rounded away: 90000 seconds are 1500 minutes, "1 d, 1 h, 0
    // min".
    const int64_t days = all_minutes / 1440;
    const int64_t hours = all_minutes % 1440 / 60;
    const int64_t minutes = all_minutes % 60;
    if (days > 0) {
        AppendSep(text, ", ", std::to_string(days) + " d");
        larger = true;
    }
    if (larger || hours > 0)
        AppendSep(text, ", ", std::to_string(hours) + " h");
    AppendSep(text, ", ", std::to_string(minutes) + " min");
    return text;
}

std::string SecondsToClock(int32_t mode, double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    auto hh_mm_ss = [](int64_t t) {
        return TwoDigits(t / 3600) + ":" + TwoDigits(t % 3600 / 60) + ":" + TwoDigits(t % 60);
    };
    // Modes: 0 hours:minutes, 1 hours:minutes:seconds, 2 the same with milliseconds, 3 truncated
    // whole seconds, 4 to 6 seconds with 1, 3 or 6 decimals trimmed; any other mode gives the
    // empty text.
    switch (mode) {
    case 0: {
        int64_t t = RoundHalfEven(seconds);
        return TwoDigits(t / 3600) + ":" + TwoDigits(t % 3600 / 60);
    }
    case 1: return hh_mm_ss(RoundHalfEven(seconds));
    case 2: {
        // Adding just under half a millisecond before truncating rounds to the nearest
        // millisecond: 1.2346 becomes 1.2350999, so ms is 235.
        double x = seconds + 0.0004999;
        int64_t t = static_cast<int64_t>(std::trunc(x));
        int64_t ms = static_cast<int64_t>((x - std::trunc(x)) * 1000);
        return hh_mm_ss(t) + "." + IntToStrW(ms, 203);
    }
    case 3: return std::to_string(static_cast<int64_t>(std::trunc(seconds)));
    case 4: return RealToText(seconds + 0.04999, 1, true);
    case 5: return RealToText(seconds + 0.0004999, 3, true);
    case 6: return RealToText(seconds + 0.0000004999, 6, true);
    default: return {};
    }
}

namespace {

// A whole decimal field; -1 when it does not convert (empty included).
int64_t ClockField(std::string_view field)
{
    int64_t value = 0;
    std::string_view digits = field;
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size())
        return -1;
    return value;
}

} // namespace

// Reads "s", "m:s" or "h:m:s", each with an optional ".fraction"; "1:30.5" gives fraction 0.5,
// seconds 30, minutes 1, so 90.5. An empty or non-numeric field, or a fourth field, which makes
// the hours field "a:b" fail, gives `def`.
double ClockToSeconds(std::string_view text, double def)
{
    const std::string t = TrimCtl(text);
    if (t.empty())
        return def;
    double fraction = 0;
    size_t p = t.find('.');
    if (p != std::string::npos)
        fraction = TextToReal(std::string_view(t).substr(p), -1);
    else
        p = t.size();

    const std::string_view before = std::string_view(t).substr(0, p);
    const size_t c2 = before.rfind(':');
    int64_t seconds = ClockField(c2 == std::string_view::npos ? before : before.substr(c2 + 1));
    int64_t minutes = 0, hours = 0;
    if (c2 != std::string_view::npos) {
        const std::string_view head = before.substr(0, c2);
        const size_t c1 = head.rfind(':');
        minutes = ClockField(c1 == std::string_view::npos ? head : head.substr(c1 + 1));
        // A leading ':' (c1 at 0) leaves the hours at 0.
        if (c1 != std::string_view::npos && c1 > 0)
            hours = ClockField(head.substr(0, c1));
    }
    if (hours == -1 || minutes == -1 || seconds == -1 || std::fabs(fraction - -1) <= 0.000001)
        return def;
    int64_t total = 0, h = 0, m = 0;
    // Overflow in any step gives `def` rather than a wrapped total.
    if (__builtin_mul_overflow(hours, int64_t(3600), &h) || __builtin_mul_overflow(minutes, int64_t(60), &m) ||
        __builtin_add_overflow(h, m, &total) || __builtin_add_overflow(total, seconds, &total))
        return def;
    return static_cast<double>(total) + fraction;
}

// ---------------------------------------------------------------------------
// Exception report

namespace {

std::string HexAddress(const void* address)
{
    char buf[9];
    // Only the low 32 bits, as 8 uppercase hex digits.
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(address) & 0xFFFFFFFFu));
    return buf;
}

// Must run inside a catch handler: a std::exception adds its what() text, any other type only the
// address, and with no current exception the address reads as zero. The text always ends in a
// period and is capped at 1024 bytes.
std::string DescribeCurrent(const void* address)
{
    std::string text = "exception at " + HexAddress(address);
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text += ":\n";
            text += e.what();
        } catch (...) {
        }
    } else {
        text = "exception at 00000000";
    }
    if (text.empty() || text.back() != '.')
        text += '.';
    if (text.size() > 1024)
        text.resize(1024);
    return text;
}

} // namespace

std::string ExceptionText()
{
    // The return address lies in the caller, so it is the site that called ExceptionText from its
    // handler.
    return DescribeCurrent(__builtin_return_address(0));
}

std::string ReportException(bool show, const std::string& function, const std::string& file,
                            const std::string& line)
{
    // The code address is the catching site's: the best this platform offers
    // without unwinding tables.
    std::string report = "Error in function \"" + function + "\" in file \"" + StripExt(file) + "\", line " + line +
                         "\r\n" + DescribeCurrent(__builtin_return_address(0));
    ReportText(report, true, show);
    return report;
}

void ReportText(const std::string& report, bool with_stack, bool show)
{
    // Nothing is written when tracing is off; showing does not depend on tracing.
    if (TraceIsOn()) {
        TraceWriteLine(report);
        if (with_stack)
            TraceWriteLine(TraceCallStack());
    }
    if (show)
        RuzShowError(report);
}

std::string StripExt(const std::string& name)
{
    // Cuts at the last dot anywhere in the text: "string_utils.cpp" gives "string_utils".
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
