#include "Basic.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace {

constexpr int kMaxFill = 50;

uint32_t SystemTicks()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

tick_source_func g_tick_source = nullptr;

// `fill` in front of `text` until it is `width` long, adding at most `limit`.
std::string PadLeft(std::string text, int64_t width, char fill, int64_t limit = kMaxFill)
{
    int64_t missing = std::min<int64_t>(width - static_cast<int64_t>(text.size()), limit);
    if (missing > 0)
        text.insert(0, static_cast<size_t>(missing), fill);
    return text;
}

// Inserts "," before every group of three digits of the integer part of a
// number text (which may carry leading blanks and a sign).
std::string GroupThousands(const std::string& text)
{
    size_t int_end = text.find('.');
    if (int_end == std::string::npos)
        int_end = text.size();
    size_t first_digit = text.find_first_of("0123456789");
    if (first_digit == std::string::npos || first_digit >= int_end)
        return text;
    std::string out = text.substr(0, first_digit);
    size_t digits = int_end - first_digit;
    for (size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out += ',';
        out += text[first_digit + i];
    }
    out += text.substr(int_end);
    return out;
}

} // namespace

std::string IntToStrW(int64_t value, int32_t code)
{
    std::string digits = std::to_string(value);
    if (code >= 200) {
        bool negative = value < 0;
        std::string body = negative ? digits.substr(1) : digits;
        int64_t width = static_cast<int64_t>(code) - 200 - (negative ? 1 : 0);
        body = PadLeft(body, width, '0');
        return negative ? "-" + body : body;
    }
    if (code >= 100)
        return PadLeft(GroupThousands(digits), static_cast<int64_t>(code) - 100, ' ');
    return PadLeft(digits, code, ' ');
}

std::string FixedToText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    decimals = std::max(decimals, 0);
    // Shortest text that reads back as this value, in plain notation.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    size_t point = text.find('.');
    std::string int_part = point == std::string::npos ? text : text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);

    bool round_up = frac.size() > static_cast<size_t>(decimals) && frac[decimals] >= '5';
    frac.resize(static_cast<size_t>(decimals), '0');
    std::string digits = int_part + frac;
    if (round_up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0)
            digits.insert(0, 1, '1');
    }
    std::string out = digits.substr(0, digits.size() - decimals);
    if (decimals > 0)
        out += "." + digits.substr(digits.size() - decimals);
    // A value that rounds to zero is written without a sign.
    if (negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(0, 1, '-');
    return out;
}

std::string RealToStrW(int32_t code, int32_t decimals, double value)
{
    std::string text = FixedToText(value, decimals);
    // A real's field is plain field-width formatting, not the 50-blank fill.
    text = PadLeft(text, code % 100, ' ', INT64_MAX);
    if (code >= 100)
        text = GroupThousands(text);
    return text;
}

int64_t RoundHalfEven(long double value)
{
    if (!std::isfinite(value))
        return 0;
    long double r = std::nearbyint(value);
    if (r >= 9223372036854775807.0L)
        return INT64_MAX;
    if (r <= -9223372036854775808.0L)
        return INT64_MIN;
    return static_cast<int64_t>(r);
}

uint32_t TickCount()
{
    return g_tick_source ? g_tick_source() : SystemTicks();
}

void SetTickSource(tick_source_func source)
{
    g_tick_source = source;
}

void TimerStart(timer_rec& timer)
{
    timer.start = static_cast<int64_t>(TickCount());
    timer.reserved = 0;
    timer.offset = 0;
}

double TimerElapsed(timer_rec& timer)
{
    int64_t ms = static_cast<int64_t>(TickCount()) - timer.start;
    if (ms < 0)
        ms += int64_t(1) << 32;
    timer.milliseconds = ms;
    timer.seconds = static_cast<double>(ms - timer.offset) * 0.001;
    return timer.seconds;
}
