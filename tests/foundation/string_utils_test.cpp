/*
 * Checks the text, number and formatting helpers from string_utils.h by calling each one directly
 * with fixed inputs and comparing the result. Most groups are tables of cases walked in a loop, so
 * a failure message names the input. The only shared state is the process locale, which one case
 * reads only in the comma-locale pass. Many cases cover edges: empty text, zero steps or divisors,
 * overflow, non-ASCII bytes and signs in odd places. The parse cases show that ParseReal reads a
 * point, not a comma, as the decimal separator, also under a comma locale.
 */
#include "string_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Only the bytes A to Z are folded, so the multi-byte sequence passes through as it is. Comparison
// needs equal length as well as equal letters, so a shorter prefix does not match.
TEST(AsciiCase, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(AsciiLowerCase("XviD MPEG4"), "xvid mpeg4");
    EXPECT_EQ(AsciiLowerCase("\xC3\x84rger"), "\xC3\x84rger"); // non-ASCII bytes unchanged
    EXPECT_TRUE(SameTextAscii("LibX264", "libx264"));
    EXPECT_FALSE(SameTextAscii("libx264", "libx26"));
}

TEST(TrimCtl, RemovesControlCharactersAndBlanksAtBothEnds)
{
    // Tab, CR and LF count as trimmable along with blanks.
    EXPECT_EQ(TrimCtl("  \t abc \r\n"), "abc");
    // Blanks inside the text are kept; only the two ends are trimmed.
    EXPECT_EQ(TrimCtl(" a b "), "a b");
    // Text made only of blanks trims to empty.
    EXPECT_EQ(TrimCtl("   "), "");
    EXPECT_EQ(TrimCtl("\xC2\xA0x"), "\xC2\xA0x"); // bytes above 32 stay
}

TEST(Utf8Head, CutsBeforeASplitCharacter)
{
    // Each case gives a byte limit and the longest prefix that ends on a whole UTF-8 character.
    // For example, two three-byte characters with limit 5 keep only the first 3 bytes, because the
    // second would need 6.
    const struct {
        std::string_view text;
        size_t max;
        std::string_view head;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\xC3\xA9", 2, "a"},               // two-byte character across the limit
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, // three bytes each
        {"\xF0\x9F\x8E\xB5x", 3, ""},        // four bytes, none whole
        {"\xF0\x9F\x8E\xB5x", 4, "\xF0\x9F\x8E\xB5"},
    };
    // The message prints the byte length and the limit, because the raw bytes may not print
    // readably.
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Head(c.text, c.max), c.head) << c.text.size() << " bytes, " << c.max;
}

TEST(ParseNumbers, WholeTextOrNothing)
{
    // The text must be used to the last byte, and the value must fit in 32 bits. 2147483648 is one
    // above INT32_MAX, so it gives nullopt.
    EXPECT_EQ(ParseInt32("1205"), 1205);
    EXPECT_EQ(ParseInt32("-7"), -7);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_EQ(ParseInt32("12a"), std::nullopt);
    EXPECT_EQ(ParseInt32(""), std::nullopt);
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    // The whole text must be used here too. An exponent is accepted, but nan, inf and a comma
    // separator are refused.
    EXPECT_EQ(ParseReal("29.97"), 29.97);
    EXPECT_EQ(ParseReal("1e3"), 1000.0);
    EXPECT_EQ(ParseReal("25 tbr"), std::nullopt);
    EXPECT_EQ(ParseReal("nan"), std::nullopt);
    EXPECT_EQ(ParseReal("inf"), std::nullopt);
    EXPECT_EQ(ParseReal("29,97"), std::nullopt);
}

// The comma-locale run of the test binaries sets ZORAVI_COMMA_LOCALE; the
// application object has already taken the locale from the environment.
TEST(LocaleRun, CommaDecimalLocaleIsActive)
{
    // The normal run skips this case; the variable marks the pass whose locale is set before the
    // tests start.
    if (!std::getenv("ZORAVI_COMMA_LOCALE"))
        GTEST_SKIP() << "runs in the comma-locale pass only";
    // ASSERT ends the case if the locale did not take effect, because otherwise the checks below
    // would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "de_DE.UTF-8 is not installed";
    char buf[16];
    // This first shows that the C library really formats with a comma. After that, the ParseReal
    // results show that parsing ignores the locale.
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5") << "the C library formats with the locale";
    EXPECT_EQ(ParseReal("29.97"), 29.97);
    EXPECT_EQ(ParseReal("29,97"), std::nullopt);
}

} // namespace

namespace {

TEST(SmallHelpers, Texts)
{
    // A character is appended only to non-empty text that does not already end with it.
    EXPECT_EQ(AppendCharIfMissing("/home/u", '/'), "/home/u/");
    EXPECT_EQ(AppendCharIfMissing("/home/u/", '/'), "/home/u/");
    EXPECT_EQ(AppendCharIfMissing("", '/'), "");
    // Text already in double quotes is left alone, and empty text stays empty rather than becoming
    // a pair of quotes.
    EXPECT_EQ(QuoteStr("a b"), "\"a b\"");
    EXPECT_EQ(QuoteStr("\"a b\""), "\"a b\"");
    EXPECT_EQ(QuoteStr(""), "");
    // A NUL and trailing junk are put inside the UTF-16 string; CutAtNul truncates in place at the
    // first NUL.
    std::u16string wide = u"abc";
    wide.push_back(u'\0');
    wide += u"junk";
    CutAtNul(wide);
    EXPECT_EQ(wide, u"abc");
    std::string list = "a";
    AppendDoubleNul(list);
    // The length argument is needed because a plain literal would stop at its first NUL.
    EXPECT_EQ(list, std::string("a\0\0", 3));
    std::string joined;
    // Once the target holds text, each later piece gets the separator first, even an empty piece.
    // That is why a doubled separator appears.
    AppendSep(joined, ", ", "1 h");
    AppendSep(joined, ", ", "");
    AppendSep(joined, ", ", "2 min");
    EXPECT_EQ(joined, "1 h, , 2 min");
}

TEST(SmallHelpers, Arithmetic)
{
    // Rounding is to the nearest multiple. 37 + 12 = 49 and 49 div 25 = 1, giving 25. 38 + 12 = 50
    // and 50 div 25 = 2, giving 50.
    EXPECT_EQ(RoundToMultiple(37, 25), 25);
    EXPECT_EQ(RoundToMultiple(38, 25), 50);
    EXPECT_EQ(RoundToMultiple(-38, 25), -25); // (-38 + 12) div 25, truncating toward zero
    // A zero multiple returns the value unchanged rather than dividing by zero.
    EXPECT_EQ(RoundToMultiple(7, 0), 7);
    EXPECT_EQ(RoundToMultiple(INT32_MAX, 2), INT32_MIN); // computed wide, narrowed at the end
    // Halves round up: 7.5 / 5 = 1.5, which rounds to 2, giving 10. A zero step returns the input.
    EXPECT_DOUBLE_EQ(RoundToStep(7.4, 5), 5);
    EXPECT_DOUBLE_EQ(RoundToStep(7.5, 5), 10);
    EXPECT_DOUBLE_EQ(RoundToStep(7.5, 0), 7.5);
    // The target is returned only when the value lies within the tolerance of it.
    EXPECT_DOUBLE_EQ(KeepIfClose(1.0000001, 1, 1e-6), 1);
    EXPECT_DOUBLE_EQ(KeepIfClose(1.1, 1, 1e-6), 1.1);
    // An empty input range (10 to 10) maps to the low output. Inputs outside the range clamp: 25
    // in 10..20 gives 100, and 15 gives the midpoint, 50.
    EXPECT_DOUBLE_EQ(MapLinear(5, 10, 10, 1, 2), 1);
    EXPECT_DOUBLE_EQ(MapLinear(10, 10, 10, 1, 2), 1);
    EXPECT_DOUBLE_EQ(MapLinear(15, 10, 20, 0, 100), 50);
    EXPECT_DOUBLE_EQ(MapLinear(25, 10, 20, 0, 100), 100);
    // 150 * 7 / 100 = 10.5 truncates toward zero to 10, or to -10 for the negative. In the last
    // case 100000 * 100000 / 100 = 1e8, so the product must be formed wider than 32 bits.
    EXPECT_EQ(PercentOf(150, 7), 10);
    EXPECT_EQ(PercentOf(-150, 7), -10);
    EXPECT_EQ(PercentOf(100000, 100000), 100000000);
}

TEST(Search, PosFrom)
{
    // Positions count from 1, and 0 means not found. An empty needle or a needle longer than the
    // text is never found. With a fourth argument of 3, the match at 4 is no longer reached.
    EXPECT_EQ(PosFrom("ab", "aab", 1), 2);
    EXPECT_EQ(PosFrom("ab", "ab", 2), 0);
    EXPECT_EQ(PosFrom("", "ab", 1), 0);
    EXPECT_EQ(PosFrom("abc", "ab", 1), 0);
    EXPECT_EQ(PosFrom("b", "abab", 3), 4);
    EXPECT_EQ(PosFrom("b", "abab", 3, 3), 0);
    EXPECT_EQ(PosFrom("b", "abab", 0), 2);  // below 1 counts as 1
    EXPECT_EQ(PosFrom("b", "abab", -9), 2);
}

TEST(Search, NextToken)
{
    std::string token;
    int32_t pos = 1;
    std::vector<std::string> tokens;
    // Each call returns the text up to the next delimiter and moves pos past that delimiter. Two
    // delimiters in a row give an empty token. The call that finds nothing more returns false and
    // clears token.
    while (NextToken("a||b", "|", token, pos))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(token, "");

    pos = 1;
    // A trailing delimiter yields no empty last token.
    EXPECT_TRUE(NextToken("a|", "|", token, pos));
    EXPECT_EQ(token, "a");
    EXPECT_FALSE(NextToken("a|", "|", token, pos));
    EXPECT_EQ(token, "");

    pos = 1;
    // An empty delimiter returns the whole rest of the text as one token.
    EXPECT_TRUE(NextToken("File|Open", "", token, pos));
    EXPECT_EQ(token, "File|Open");

    // A pos of 0 is treated like 1. With x at 1 and "::" at 2 and 3, pos ends at 4, the first byte
    // of y.
    pos = 0;
    EXPECT_TRUE(NextToken("x::y", "::", token, pos));
    EXPECT_EQ(token, "x");
    EXPECT_EQ(pos, 4);
}

TEST(Hex, BothWays)
{
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x7E};
    // Each byte becomes two uppercase hex digits; zero length or a null pointer gives empty text.
    EXPECT_EQ(BinToHex(bytes, 2), "0AFF");
    EXPECT_EQ(BinToHex(bytes, 4), "0AFF007E");
    EXPECT_EQ(BinToHex(bytes, 0), "");
    EXPECT_EQ(BinToHex(nullptr, 3), "");

    uint8_t buf[8];
    std::fill(std::begin(buf), std::end(buf), 0x55);
    // Decoding stops at the first bad pair and returns false. The bad digit counts as 0 and that
    // byte is still stored, so buf[0] becomes 0x00 and buf[1] keeps its fill.
    EXPECT_FALSE(HexToBin("0G12", buf, 8));
    EXPECT_EQ(buf[0], 0x00);
    EXPECT_EQ(buf[1], 0x55);

    std::fill(std::begin(buf), std::end(buf), 0x55);
    // An odd final nibble is ignored without error.
    EXPECT_TRUE(HexToBin("ABC", buf, 8));
    EXPECT_EQ(buf[0], 0xAB);
    EXPECT_EQ(buf[1], 0x55);

    std::fill(std::begin(buf), std::end(buf), 0x55);
    // The capacity of 1 stops decoding after one byte, and this still counts as success.
    EXPECT_TRUE(HexToBin("ABCD", buf, 1));
    EXPECT_EQ(buf[0], 0xAB);
    EXPECT_EQ(buf[1], 0x55);

    EXPECT_TRUE(HexToBin("", buf, 8));
    // Lowercase digits are accepted, and encoding the result gives back the same bytes in
    // uppercase.
    EXPECT_TRUE(HexToBin("0aff007e", buf, 8));
    EXPECT_EQ(BinToHex(buf, 4), "0AFF007E");

    uint8_t b = 0;
    // Even on failure, the byte is written with the bad digit taken as 0, giving 0x0F.
    EXPECT_FALSE(HexPairToByte('x', 'F', b));
    EXPECT_EQ(b, 0x0F);
    char out[2];
    ByteToHex(0xC3, out);
    EXPECT_EQ(std::string(out, 2), "C3");
}

TEST(FormatSafe, TextsAndErrors)
{
    // Each %s takes the next value in order and %% gives a literal %. Too few values, any other
    // specifier, or a lone trailing % gives "(error)" instead of partial text.
    EXPECT_EQ(FormatSafe("Output folder \"%s\" cannot be created.", {"/tmp/x"}),
              "Output folder \"/tmp/x\" cannot be created.");
    EXPECT_EQ(FormatSafe("%s of %s, 100%%", {"1", "2"}), "1 of 2, 100%");
    EXPECT_EQ(FormatSafe("%s and %s", {"one"}), "(error)");
    EXPECT_EQ(FormatSafe("%d", {"1"}), "(error)");
    EXPECT_EQ(FormatSafe("trailing %", {}), "(error)");
    EXPECT_EQ(FormatSafe("extra values are ignored", {"x"}), "extra values are ignored");
}

TEST(NumberText, RealToText)
{
    // 2.5 with no decimals rounds half away from zero to 3. With trimming on, trailing zeros and
    // the point are dropped, so 1 with 2 decimals stays "1".
    EXPECT_EQ(RealToText(2.5, 0, false), "3");
    EXPECT_EQ(RealToText(1, 2, true), "1");
    EXPECT_EQ(RealToText(1, 2, false), "1.00");
    EXPECT_EQ(RealToText(10.5, 3, true), "10.5");
    // 0.1 with 15 decimals stays "0.1" because rounding starts from the shortest decimal form, not
    // the binary value.
    EXPECT_EQ(RealToText(0.1, 15, true), "0.1");
    EXPECT_EQ(RealToText(-1234.5, 1, false, true), "-1,234.5");
    // Infinity and NaN give empty text.
    EXPECT_EQ(RealToText(std::numeric_limits<double>::infinity(), 2, true), "");
    EXPECT_EQ(RealToText(std::numeric_limits<double>::quiet_NaN(), 2, false), "");
    // Trailing zeros after a point are dropped, then a bare point and trailing blanks. Text
    // without a point is unchanged, but a lone "." survives.
    EXPECT_EQ(TrimZeros("10.500"), "10.5");
    EXPECT_EQ(TrimZeros("10.000"), "10");
    EXPECT_EQ(TrimZeros("2.50  "), "2.5");
    EXPECT_EQ(TrimZeros("100"), "100");
    EXPECT_EQ(TrimZeros("0.0"), "0");
    EXPECT_EQ(TrimZeros("."), ".");
}

TEST(NumberText, Prefixes)
{
    // IntPrefix stops at the first point. RealPrefix keeps scanning past later points without
    // copying them, so "1.2.3" gives "1.23". A sign after a point ends the prefix, and a leading
    // blank gives an empty prefix.
    const struct {
        const char* text;
        const char* int_prefix;
        const char* real_prefix;
    } cases[] = {
        {"12ab", "12", "12"}, {"-5", "-5", "-5"},    {"1-2", "1", "1"},   {" 5", "", ""},
        {"3.5kg", "3", "3.5"}, {"-0.25", "-0", "-0.25"}, {"1.2.3", "1", "1.23"}, {".5", "", ".5"},
        {"+7", "+7", "+7"},    {"", "", ""},
        // A sign is taken wherever no digit or point has been taken yet.
        {"--5", "-", "--5"},   {"+-5", "+", "+-5"}, {"-+.5", "-", "-+.5"}, {"5-", "5", "5"},
        {".-5", "", "."},      {"-.5-", "-", "-.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntPrefix(c.text), c.int_prefix) << c.text;
        EXPECT_EQ(RealPrefix(c.text), c.real_prefix) << c.text;
    }
    // The real prefix is converted. Text with no digit, such as "-", "." or empty, gives the
    // default, and "29,97" stops at the comma, giving 29.
    EXPECT_DOUBLE_EQ(TextToReal("3.5kg", -1), 3.5);
    EXPECT_DOUBLE_EQ(TextToReal("1.2.3", -1), 1.23);
    EXPECT_DOUBLE_EQ(TextToReal(".5", -1), 0.5);
    EXPECT_DOUBLE_EQ(TextToReal("-", -1), -1);
    EXPECT_DOUBLE_EQ(TextToReal(".", -1), -1);
    EXPECT_DOUBLE_EQ(TextToReal("", -1), -1);
    EXPECT_DOUBLE_EQ(TextToReal("29,97", -1), 29);
    // More than one sign is no number: the default, whichever comes first.
    EXPECT_DOUBLE_EQ(TextToReal("--5", -1), -1);
    EXPECT_DOUBLE_EQ(TextToReal("+-5", -1), -1);
    EXPECT_DOUBLE_EQ(TextToReal("-+5", -1), -1);
    EXPECT_DOUBLE_EQ(TextToReal("++5", -1), -1);
    // The prefix here is "-.5", a single sign, so it converts.
    EXPECT_DOUBLE_EQ(TextToReal("-.5-", -1), -0.5);
    EXPECT_DOUBLE_EQ(TextToReal("+.5", -1), 0.5);
}

// Fixed decimals use the value's shortest decimal form, rounded half away
// from zero: what a person reading the number expects.
TEST(NumberText, SizeText)
{
    // Values are divided by powers of 1024. 1280 / 1024 = 1.25, which rounds half away from zero
    // to "1.3". 921600 = 900 * 1024 already shows as "0.9 MB". INT64_MAX / 2^40 is about 2^23 =
    // 8388608, and TB is the largest unit.
    const struct {
        int64_t size;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {512, "512 bytes"},
        {899, "899 bytes"},
        {900, "1 KB"},
        {1023, "1 KB"},
        {1280, "1.3 KB"},
        {1536, "1.5 KB"},
        {2048, "2 KB"},
        {10 * 1024, "10 KB"},
        {921600, "0.9 MB"},
        {15728640, "15 MB"},
        {943718400, "0.9 GB"},
        {966367641600LL, "0.9 TB"},
        {5LL << 40, "5 TB"},
        {-5, "-5 bytes"},
        {INT64_MAX, "8388608 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeToText(c.size), c.text) << c.size;
    std::string number, unit;
    // The same result as SizeToText, split into a number and a unit without the blank.
    SizeToParts(1536, number, unit);
    EXPECT_EQ(number, "1.5");
    EXPECT_EQ(unit, "KB");
}

} // namespace
