/*
 * Checks the output-format form's rules as plain functions: which row of a list of category
 * headers and profiles gets selected, how the folder, naming and delete texts are built, and which
 * naming row a policy number maps to.
 */
#include "Output_Form_Rules.h"
#include "Output_Profile_List.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

namespace {

constexpr bool H = false; // a category header
constexpr bool P = true;  // a profile

TEST(SelectFormatRow, HeadersAreNeverSelected)
{
    const std::vector<bool> rows = {H, P, P, H, P};
    // A header, or a row below zero, moves on to the next profile (-1 and 0 give 1, 3 gives 4); a
    // row past the end gives the last profile.
    const struct {
        int32_t row, selected;
    } cases[] = {{-1, 1}, {0, 1}, {2, 2}, {3, 4}, {4, 4}, {99, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(SelectFormatRow(rows, c.row), c.selected) << c.row;
}

TEST(SelectFormatRow, AHeaderAtTheEndSelectsTheLastProfile)
{
    EXPECT_EQ(SelectFormatRow({P, P, H}, 2), 1);
    EXPECT_EQ(SelectFormatRow({H, P, H, H}, 2), 1);
}

TEST(SelectFormatRow, NoProfileAtAll)
{
    EXPECT_EQ(SelectFormatRow({H}, 0), -1);
    EXPECT_EQ(SelectFormatRow({}, 0), -1);
}

TEST(OutputTexts, FolderNamingAndDeleteQuestion)
{
    EXPECT_EQ(ChosenFolder("/v/x"), "/v/x/");
    EXPECT_EQ(ChosenFolder("/v/x/"), "/v/x/");
    EXPECT_EQ(ChosenFolder(""), "");
    EXPECT_EQ(NamingRowText("Rename  (to avoid overwriting)"), "      Rename  (to avoid overwriting)");
    EXPECT_EQ(DeleteFormatQuestion("Custom  MP3   (Voice)"), "Delete output format \"Custom  MP3   (Voice)\"?");
}

TEST(NamingRowOf, UnknownPolicyGivesTheFirstRow)
{
    const var_list naming = Naming_Modes();
    EXPECT_EQ(NamingRowOf(naming, 0), 0);
    EXPECT_EQ(NamingRowOf(naming, 1), 1);
    EXPECT_EQ(NamingRowOf(naming, 2), 2);
    // Numbers with no naming row, above or below the range, fall back to row 0.
    EXPECT_EQ(NamingRowOf(naming, 7), 0);
    EXPECT_EQ(NamingRowOf(naming, -1), 0);
}

} // namespace
