/*
 * Checks ReportException and ExceptionText, which turn the exception being handled into a report.
 * The report is a header naming the function, the source file without extension and the line,
 * followed by the exception address and, for a std::exception, its message. A report goes to the
 * error box handler only when the first argument asks for it, and the fixture collects those in
 * g_shown. StripExt, used for the file name, is checked on its own.
 */
#include "Errors.h"
#include "string_utils.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace {

std::vector<std::string> g_shown;
void Record(const std::string& text) { g_shown.push_back(text); }

// The eight address digits vary from build to build; everything else is fixed.
std::string MaskAddress(const std::string& text)
{
    // Eight upper-case hex digits after "exception at" become hashes, so the rest can be compared
    // exactly.
    return std::regex_replace(text, std::regex("exception at [0-9A-F]{8}"), "exception at ########");
}

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        SetErrorBoxHandler(Record);
    }
    void TearDown() override { SetErrorBoxHandler(nullptr); }
};

TEST_F(Report, StandardException)
{
    std::string report;
    try {
        throw std::runtime_error("Disk full");
    } catch (...) {
        // Called inside the catch so a current exception exists. The message gains a closing point
        // and ".pas" is dropped from the file name.
        report = ReportException(false, "File_Load", "os_utils.pas", "579");
    }
    EXPECT_EQ(MaskAddress(report),
              "Error in function \"File_Load\" in file \"os_utils\", line 579\r\nexception at ########:\nDisk full.");
    EXPECT_TRUE(g_shown.empty()) << "not shown unless asked";
}

TEST_F(Report, MessageEndingInAPointGetsNoSecond)
{
    std::string report;
    try {
        throw std::invalid_argument("Out of range.");
    } catch (...) {
        report = ReportException(false, "FormatSafe", "string_utils", "122");
    }
    // A message that already ends in a point gets no second one.
    EXPECT_EQ(MaskAddress(report),
              "Error in function \"FormatSafe\" in file \"string_utils\", line 122\r\nexception at ########:\nOut of "
              "range.");
}

TEST_F(Report, NonStandardExceptionIsShownWhenAsked)
{
    std::string report;
    try {
        throw 42;
    } catch (...) {
        report = ReportException(true, "Convert", "", "");
    }
    // A non-standard exception gives no message, only the address and a point. Empty file and line
    // leave their slots blank.
    EXPECT_EQ(MaskAddress(report), "Error in function \"Convert\" in file \"\", line \r\nexception at ########.");
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], report);
}

TEST_F(Report, WithoutACurrentException)
{
    // Outside any catch the address shows as eight zeros.
    EXPECT_EQ(ExceptionText(), "exception at 00000000.");
    EXPECT_EQ(ReportException(false, "f", "g.cpp", "1"), "Error in function \"f\" in file \"g\", line 1\r\nexception at 00000000.");
}

TEST_F(Report, LongMessagesAreCut)
{
    std::string text;
    try {
        throw std::runtime_error(std::string(5000, 'x'));
    } catch (...) {
        text = ExceptionText();
    }
    // A 5000-character message is cut so the text is 1024 characters.
    EXPECT_EQ(text.size(), 1024u);
}

TEST(StripExt, DropsTheLastExtension)
{
    EXPECT_EQ(StripExt("os_utils.pas"), "os_utils");
    // Only the last extension goes.
    EXPECT_EQ(StripExt("a.b.c"), "a.b");
    EXPECT_EQ(StripExt("noext"), "noext");
    EXPECT_EQ(StripExt(""), "");
}

} // namespace
