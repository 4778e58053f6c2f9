/*
 * Computes which main-window commands are enabled from a snapshot of its state: the lowest
 * selected row stands for the selection, and each flag combines idle or busy state, whether files
 * exist and whether that row exists.
 */
#include "Main_Form_Action_Rules.h"

#include <algorithm>

// Negative entries are ignored; an empty or all-negative selection gives -1.
int32_t LowestSelectedRow(const std::vector<int32_t>& selected_rows)
{
    int32_t lowest = -1;
    for (int32_t row : selected_rows)
        if (row >= 0 && (lowest < 0 || row < lowest))
            lowest = row;
    return lowest;
}

action_flags ComputeActionFlags(const action_rules_input& in)
{
    const bool idle = in.form_state == FORM_IDLE;
    const bool busy = in.form_state == FORM_OPENING || in.form_state == FORM_CONVERTING;
    const bool files = in.file_count > 0;
    const int32_t rows = in.row_count;
    const auto selected = [&](int32_t row) {
        return std::find(in.selected_rows.begin(), in.selected_rows.end(), row) != in.selected_rows.end();
    };
    const int32_t sel = LowestSelectedRow(in.selected_rows);
    const bool valid = sel >= 0 && sel < rows;

    action_flags f;
    f.input_open = idle;
    f.input_delete_selected = idle && files;
    f.convert = idle && files;
    f.stop = busy;
    f.list_view = idle && files;
    // With 3 rows and rows {1, 2} selected, move_up stays on but move_down is off, because row 2
    // is the last.
    f.move_up = idle && rows > 0 && !selected(0);
    f.move_down = idle && rows > 0 && !selected(rows - 1);
    f.input_play = idle && valid;
    // Not tied to idle, so it stays available while opening or converting.
    f.input_explore = valid;
    f.input_adjust = idle && valid;
    f.output_play = idle && valid && in.selected_has_output;
    f.hide_progress_panel = !files;
    return f;
}
