/*
 * Checks the main window's enabling rules: for each form state, file count, selection and whether
 * the selected file has an output, ComputeActionFlags must give one exact pattern of twelve flags.
 * Each table row is a compact enabling_case; Input expands it into an action_rules_input, and
 * FlagText turns the flags into a string of '0' and '1' so that a whole row is compared at once
 * and a mismatch shows the position that differs. SelectionName only labels failures. Two plain
 * tests cover LowestSelectedRow and a selected row beyond the rows.
 */
#include "Main_Form_Action_Rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Where the selection lies among the rows; FIRST_LAST selects two rows at once, the first and the
// last.
enum selection { NONE, FIRST, LAST, MIDDLE, FIRST_LAST };

const char* SelectionName(selection s)
{
    switch (s) {
    case NONE: return "none";
    case FIRST: return "first";
    case LAST: return "last";
    case MIDDLE: return "middle";
    case FIRST_LAST: return "first+last";
    }
    // Reached only for a value outside the enum, so a failure message still prints something.
    return "?";
}

// The flags as a text in this order: open, remove, convert, stop, list,
// move up, move down, play input, explore input, adjust, play output,
// hide progress panel.
std::string FlagText(const action_flags& f)
{
    // The order of this list is the order of the characters in every expected string below; for
    // example "100000000001" means only open and hide progress panel are set.
    std::string t;
    for (bool b : {f.input_open, f.input_delete_selected, f.convert, f.stop, f.list_view, f.move_up, f.move_down,
                   f.input_play, f.input_explore, f.input_adjust, f.output_play, f.hide_progress_panel})
        t += b ? '1' : '0';
    return t;
}

// One row of the table: form state, number of files, selection, whether the selected file has an
// output, and the twelve expected flags as text.
struct enabling_case {
    int32_t state;
    int32_t files;
    selection sel;
    bool has_output;
    const char* expected;
};

// Builds the rules' input from a case. In FORM_OPENING with 3 files there are 4 rows, so LAST
// selects row 3, the row of the file being opened; with 0 files there is 1 row and FIRST selects
// it.
action_rules_input Input(const enabling_case& c)
{
    action_rules_input in;
    in.form_state = c.state;
    in.file_count = c.files;
    // While files are added, the file being opened has a row of its own.
    in.row_count = c.files + (c.state == FORM_OPENING ? 1 : 0);
    // In FORM_IDLE with no files this is -1; the cases with no files only use NONE there, so no
    // row -1 is ever selected.
    const int32_t last = in.row_count - 1;
    switch (c.sel) {
    case NONE: break;
    case FIRST: in.selected_rows = {0}; break;
    case LAST: in.selected_rows = {last}; break;
    // Row 1 lies strictly between the first and the last row only with three rows or more, and
    // every MIDDLE case has 3 files.
    case MIDDLE: in.selected_rows = {1}; break;
    // Listed higher row first, not sorted. Comparing the Idle rows: FIRST clears move up, LAST
    // clears move down, and FIRST_LAST clears both ("111010011100").
    case FIRST_LAST: in.selected_rows = {last, 0}; break;
    }
    in.selected_has_output = c.has_output;
    return in;
}

class EnablingTest : public ::testing::TestWithParam<enabling_case> {};

TEST_P(EnablingTest, EveryFlag)
{
    const enabling_case& c = GetParam();
    // The streamed text names the case in words, since the expected string alone does not say
    // which table row failed.
    EXPECT_EQ(FlagText(ComputeActionFlags(Input(c))), c.expected)
        << "state " << c.state << ", " << c.files << " files, selection " << SelectionName(c.sel)
        << (c.has_output ? ", with output" : "");
}

//                                                   open rem conv stop list up down play expl adj oplay hide
INSTANTIATE_TEST_SUITE_P(
    Idle, EnablingTest,
    ::testing::Values(enabling_case{FORM_IDLE, 0, NONE, false, "100000000001"},
                      enabling_case{FORM_IDLE, 3, NONE, false, "111011100000"},
                      enabling_case{FORM_IDLE, 3, FIRST, false, "111010111100"},
                      enabling_case{FORM_IDLE, 3, LAST, false, "111011011100"},
                      enabling_case{FORM_IDLE, 3, MIDDLE, false, "111011111100"},
                      enabling_case{FORM_IDLE, 3, FIRST_LAST, false, "111010011100"},
                      // Play Output needs an output path of the selected file.
                      enabling_case{FORM_IDLE, 3, FIRST, true, "111010111110"},
                      enabling_case{FORM_IDLE, 3, NONE, true, "111011100000"}));

// Every pattern sets stop. As in Idle, hide progress panel is set only with no files; any
// selection adds nothing but explore input, even a selected file with an output.
INSTANTIATE_TEST_SUITE_P(
    Converting, EnablingTest,
    ::testing::Values(enabling_case{FORM_CONVERTING, 0, NONE, false, "000100000001"},
                      enabling_case{FORM_CONVERTING, 3, NONE, false, "000100000000"},
                      // Only Stop and Explore Input Folder act during a batch.
                      enabling_case{FORM_CONVERTING, 3, FIRST, true, "000100001000"},
                      enabling_case{FORM_CONVERTING, 3, LAST, false, "000100001000"},
                      enabling_case{FORM_CONVERTING, 3, MIDDLE, false, "000100001000"},
                      enabling_case{FORM_CONVERTING, 3, FIRST_LAST, false, "000100001000"}));

// With no files FIRST selects the opening file's own row, which adds explore input while hide
// progress panel stays set: that flag goes by the file count here, not by the row count.
INSTANTIATE_TEST_SUITE_P(
    Opening, EnablingTest,
    ::testing::Values(enabling_case{FORM_OPENING, 0, NONE, false, "000100000001"},
                      // The row of the file being opened is the only row.
                      enabling_case{FORM_OPENING, 0, FIRST, false, "000100001001"},
                      enabling_case{FORM_OPENING, 3, NONE, false, "000100000000"},
                      enabling_case{FORM_OPENING, 3, FIRST, false, "000100001000"},
                      enabling_case{FORM_OPENING, 3, LAST, false, "000100001000"},
                      enabling_case{FORM_OPENING, 3, MIDDLE, false, "000100001000"},
                      enabling_case{FORM_OPENING, 3, FIRST_LAST, false, "000100001000"}));

TEST(LowestSelectedRow, StandsForAMultipleSelection)
{
    // An empty selection gives -1.
    EXPECT_EQ(LowestSelectedRow({}), -1);
    EXPECT_EQ(LowestSelectedRow({2, 0, 1}), 0);
    EXPECT_EQ(LowestSelectedRow({5, 3}), 3);
    // A negative entry is passed over, so {-1, 4} gives 4, not -1.
    EXPECT_EQ(LowestSelectedRow({-1, 4}), 4);
}

// Row 5 with only 2 rows: every action on the selected file stays off, even though
// selected_has_output is true.
TEST(Enabling, ASelectionBeyondTheRowsIsNoSelection)
{
    action_rules_input in;
    in.form_state = FORM_IDLE;
    in.file_count = 2;
    in.row_count = 2;
    in.selected_rows = {5};
    in.selected_has_output = true;
    const action_flags f = ComputeActionFlags(in);
    EXPECT_FALSE(f.input_play);
    EXPECT_FALSE(f.input_explore);
    EXPECT_FALSE(f.input_adjust);
    EXPECT_FALSE(f.output_play);
}

} // namespace
