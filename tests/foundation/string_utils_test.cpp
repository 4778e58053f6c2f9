#include "string_utils.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(AsciiCase, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(AsciiLowerCase("XviD MPEG4"), "xvid mpeg4");
    EXPECT_EQ(AsciiLowerCase("\xC3\x84rger"), "\xC3\x84rger"); // non-ASCII bytes unchanged
    EXPECT_TRUE(SameTextAscii("LibX264", "libx264"));
    EXPECT_FALSE(SameTextAscii("libx264", "libx26"));
}

TEST(TrimCtl, RemovesControlCharactersAndBlanksAtBothEnds)
{
    EXPECT_EQ(TrimCtl("  \t abc \r\n"), "abc");
    EXPECT_EQ(TrimCtl(" a b "), "a b");
    EXPECT_EQ(TrimCtl("   "), "");
    EXPECT_EQ(TrimCtl("\xC2\xA0x"), "\xC2\xA0x"); // bytes above 32 stay
}

TEST(ParseNumbers, WholeTextOrNothing)
{
    EXPECT_EQ(ParseInt32("1205"), 1205);
    EXPECT_EQ(ParseInt32("-7"), -7);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_EQ(ParseInt32("12a"), std::nullopt);
    EXPECT_EQ(ParseInt32(""), std::nullopt);
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(ParseReal("29.97"), 29.97);
    EXPECT_EQ(ParseReal("1e3"), 1000.0);
    EXPECT_EQ(ParseReal("25 tbr"), std::nullopt);
    EXPECT_EQ(ParseReal("nan"), std::nullopt);
    EXPECT_EQ(ParseReal("inf"), std::nullopt);
    EXPECT_EQ(ParseReal("29,97"), std::nullopt);
}

TEST(ParseNumbers, IgnoreACommaDecimalLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not generated on this machine";
    EXPECT_EQ(ParseReal("29.97"), 29.97);
    EXPECT_EQ(ParseReal("29,97"), std::nullopt);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
