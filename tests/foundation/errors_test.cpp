/*
 * Checks the process-wide error and warning record. The SetError and SetWarning families store a
 * family and code, LastError and LastWarning read them back, and ErrorText maps a pair to a
 * message. The ErrorState fixture resets this shared state before each test and routes message
 * boxes to RecordBox, so each test starts with no error and can inspect what would have been
 * shown. TraceLog checks that the trace calls keep nothing while tracing is off.
 */
#include "Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts passed to the error box handler, in order; SetUp clears them.
std::vector<std::string> g_boxes;
void RecordBox(const std::string& text) { g_boxes.push_back(text); }

class ErrorState : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetError(0, 0, 0);
        ClearWarning();
        SetLastFileName("");
        g_boxes.clear();
        SetErrorBoxHandler(RecordBox);
    }
    void TearDown() override { SetErrorBoxHandler(nullptr); }
};

TEST_F(ErrorState, MessageTexts)
{
    // File messages append this name, some of them in quotes.
    SetLastFileName("/home/u/a b.txt");
    // Family 0, or code 0 in any family, means no error. Codes a family does not list fall back to
    // its general text. Families without a table print family and code, and some families append
    // the raw code.
    const struct {
        int32_t family, code;
        const char* text;
    } cases[] = {
        {6, 0, "No errors."},
        {0, 5, "No errors."},
        {4, 1, "Out of range."},
        {4, 99, "General \"GEN\" error."},
        {5, 1, "Memory allocation fault."},
        {5, 6, "Fatal memory manager error."},
        {5, 7, "General memory fault."},
        {5, -1, "General memory fault."},
        {6, 1, "Cannot open file: /home/u/a b.txt"},
        {6, 2, "Cannot create file: /home/u/a b.txt"},
        {6, 3, "Cannot read from file."},
        {6, 6, "Cannot delete file: \"/home/u/a b.txt\". Is file open in another application?"},
        {6, 7, "Cannot append to file: /home/u/a b.txt"},
        {6, 11, "Fatal file manager fault."},
        {6, 12, "General file handling fault."},
        {7, 11, "Cannot create image file."},
        {7, 0x7fffffff, "General image handling fault."},
        {8, 3, "Audio conversion error (WAVE)."},
        {9, 8, "Switching to DirectX interface for audio decode (ACM decompressor not found ?)"},
        {9, 9, "General AVI handling fault."},
        {10, 12345, "AVI subsystem malfunction: 12345"},
        {11, -4, "Video For Windows malfunction: -4"},
        {12, 7, "End of movie reached."},
        {14, 10, "General \"MVI\" handling fault."},
        {13, 5, "Cannot seek in WAV file."},
        {13, 6, "general \"WAV\" handling fault."},
        {15, 1, "End of HAV movie reached."},
        {15, 2, "General \"HAV\" handling fault."},
        {16, 2, "General \"UNI\" handling fault."},
        {17, 1, "End of FLIC movie reached."},
        {18, 2, "Undefined error: 18:2"},
        {19, 3, "Fatal error in Audio Compression Manager: 3"},
        {20, 1000, "Fatal error in Win-MM: 1000"},
        {21, 1, "Undefined error: 21:1"},
        {-3, 1, "Undefined error: -3:1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText(c.family, c.code), c.text) << c.family << ":" << c.code;
}

TEST_F(ErrorState, CustomFamiliesShowTheStoredText)
{
    // Families such as 2 and 3 show the last custom text, which stays empty until SetErrorEx
    // stores one.
    SetError(2, 9, 10);
    EXPECT_EQ(ErrorText(2, 9), "");
    SetErrorEx(1, 1, "Disk on fire", 11);
    EXPECT_EQ(ErrorText(2, 9), "Disk on fire");
    EXPECT_EQ(ErrorText(3, -1), "Disk on fire");
    // An empty text keeps the previous one; clearing keeps it too.
    SetErrorEx(1, 2, "", 12);
    SetError(0, 0, 13);
    EXPECT_EQ(LastError().text, "Disk on fire");
}

TEST_F(ErrorState, RecordingAndClearing)
{
    SetError(5, 1, 100);
    SetError(6, 3, 101);
    EXPECT_EQ(LastError().family, 6);
    EXPECT_EQ(LastError().code, 3);
    // Family 0 clears the code as well, whatever code is passed.
    SetError(0, 3, 102);
    EXPECT_EQ(LastError().family, 0);
    EXPECT_EQ(LastError().code, 0);
    SetError(6, 3, 103);
    SetError(6, 0, 104); // a successful operation clears the pair
    EXPECT_EQ(LastError().family, 0);
    SetError(5, 2, 105);
    // ClearError also leaves busy false.
    ClearError();
    EXPECT_EQ(LastError().code, 0);
    EXPECT_FALSE(LastError().busy);
}

TEST_F(ErrorState, Warnings)
{
    // Warnings keep their own family, code and text. A zero code clears the pair but keeps the
    // text.
    SetWarning(5, 4, 200);
    EXPECT_EQ(LastWarning().family, 5);
    EXPECT_EQ(LastWarning().code, 4);
    SetWarningEx(6, 8, "close failed", 201);
    EXPECT_EQ(LastWarning().text, "close failed");
    SetWarning(6, 0, 202);
    EXPECT_EQ(LastWarning().family, 0);
    EXPECT_EQ(LastWarning().text, "close failed");
    EXPECT_EQ(LastError().family, 0) << "warnings leave the error alone";
}

TEST_F(ErrorState, ErrorBoxGoesThroughTheInstalledHandler)
{
    // Even empty text reaches the handler.
    RuzShowError("");
    RuzShowError("Error in function \"Convert\"");
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"", "Error in function \"Convert\""}));
}

TEST_F(ErrorState, DefaultErrorBoxWritesToStandardError)
{
    // Without a handler the box text goes to standard error.
    SetErrorBoxHandler(nullptr);
    testing::internal::CaptureStderr();
    RuzShowError("disk full");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("disk full"), std::string::npos);
}

TEST(TraceLog, IsOffAndKeepsNothing)
{
    // With tracing off no call stack builds up, so extra leaves and the writing calls leave
    // nothing behind.
    EXPECT_FALSE(TraceIsOn());
    TraceEnter("Basic.FOpen");
    TraceEnter("Basic.FWrite");
    EXPECT_EQ(TraceCallStack(), "");
    TraceLeave();
    TraceLeave();
    TraceLeave(); // more leaves than enters are harmless
    TraceWriteLine("line");
    TraceWriteText("a\r\nb");
    TraceMemoryStatus();
    TraceDriveInfo("/");
    EXPECT_EQ(TraceCallStack(), "");
}

} // namespace
