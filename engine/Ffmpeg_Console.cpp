/*
 * Text helpers for reading the converter's console output. They split lines into fields, one
 * variant ignoring separators inside brackets, and find a field. They also take the first line,
 * take the word after or before a key, and walk tokens by a 1-based position. Others turn text
 * into numbers and clock text into seconds. None keeps state between calls.
 */
#include "Ffmpeg_Converter.h"

#include "string_utils.h"

// An empty separator gives one field, the whole text; a text ending in the separator gives an
// empty last field, so the count is never below one.
int32_t Ffmpeg_SplitFields(array_string& fields, std::string_view separator, std::string_view text)
{
    fields.clear();
    for (;;) {
        size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
        fields.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return static_cast<int32_t>(fields.size());
}

// Separators inside () or [] do not split: "h264 (High), yuv420p(tv, bt709), 1920x1080" with ','
// gives three untrimmed fields. A closer without an opener is ignored.
int32_t Ffmpeg_SplitStreamFields(array_string& fields, char separator, std::string_view text)
{
    fields.clear();
    int depth = 0;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        else if (c == separator && depth == 0) {
            fields.emplace_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    fields.emplace_back(text.substr(begin));
    return static_cast<int32_t>(fields.size());
}

// An empty text is found in any field, so it gives 0 when there are fields.
int32_t Ffmpeg_FieldContaining(const array_string& fields, std::string_view text)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].find(text) != std::string::npos)
            return static_cast<int32_t>(i);
    return -1;
}

std::string Ffmpeg_FirstLine(std::string_view text)
{
    size_t lf = text.find('\n');
    if (lf != std::string_view::npos) {
        // A CR just before the LF is dropped too.
        size_t end = (lf > 0 && text[lf - 1] == '\r') ? lf - 1 : lf;
        text = text.substr(0, end);
    }
    return TrimCtl(text);
}

std::string Ffmpeg_ValueAfter(std::string_view key, std::string_view text)
{
    size_t at = text.find(key);
    if (at == std::string_view::npos)
        return {};
    // The first space-delimited word after the key, once trimmed.
    std::string rest = TrimCtl(text.substr(at + key.size()));
    size_t blank = rest.find(' ');
    return blank == std::string::npos ? rest : rest.substr(0, blank);
}

std::string Ffmpeg_ValueBefore(std::string_view key, std::string_view text)
{
    size_t at = text.find(key);
    if (at == std::string_view::npos)
        return {};
    // The last word before the key: key " kb/s" in "bitrate 1500 kb/s" leaves "bitrate 1500",
    // which gives "1500".
    std::string before = TrimCtl(text.substr(0, at));
    size_t blank = before.rfind(' ');
    return blank == std::string::npos ? before : before.substr(blank + 1);
}

std::string Ffmpeg_NextToken(std::string_view text, int32_t& pos, std::string_view separator)
{
    // pos is 1-based and advances past the token and one separator character: "01:02:03.45" from
    // pos 1 with ":" gives "01" and pos 4. A pos below 1 starts at the beginning; a pos past the
    // end gives an empty token.
    if (pos < 1)
        pos = 1;
    if (static_cast<size_t>(pos) > text.size())
        return {};
    std::string_view rest = text.substr(static_cast<size_t>(pos) - 1);
    size_t at = separator.empty() ? std::string_view::npos : rest.find(separator);
    std::string_view token = rest.substr(0, at);
    pos += static_cast<int32_t>(token.size()) + 1;
    return TrimCtl(token);
}

double Ffmpeg_StrToFloat(std::string_view text, double def)
{
    // Text over 255 characters gives the default without being parsed.
    if (text.size() > 255)
        return def;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Only leading spaces are skipped; anything ParseReal refuses gives the default.
    return ParseReal(text).value_or(def);
}

double Ffmpeg_ParseClock(std::string_view text)
{
    // Hours and minutes end at ':', seconds at '.', and the rest is read as hundredths; missing
    // parts count 0. "01:02:03.45" gives 3600 + 120 + 3 + 0.45 = 3723.45.
    int32_t pos = 1;
    double hours = Ffmpeg_StrToFloat(Ffmpeg_NextToken(text, pos, ":"), 0);
    double minutes = Ffmpeg_StrToFloat(Ffmpeg_NextToken(text, pos, ":"), 0);
    double seconds = Ffmpeg_StrToFloat(Ffmpeg_NextToken(text, pos, "."), 0);
    double hundredths = Ffmpeg_StrToFloat(Ffmpeg_NextToken(text, pos, ","), 0);
    return hours * 3600 + minutes * 60 + seconds + hundredths / 100;
}
