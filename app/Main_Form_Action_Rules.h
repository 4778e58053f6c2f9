// Which commands of the main window are enabled, from its state, the number
// of files and the list's selection. One pure function returns every flag;
// the window applies them.
#pragma once

#include <cstdint>
#include <vector>

enum form_state : int32_t {
    FORM_OPENING = 0,    // files are being added
    FORM_CONVERTING = 1, // a batch runs
    FORM_IDLE = 2,
};

struct action_rules_input {
    int32_t form_state = FORM_IDLE;
    int32_t file_count = 0;
    // Rows of the list view: the files, plus the row of the file being
    // opened while files are added.
    int32_t row_count = 0;
    // Selected rows, in any order.
    std::vector<int32_t> selected_rows;
    // Whether the file of the lowest selected row has an output path.
    bool selected_has_output = false;
};

// Commands that the program never disables (Exit, Explore Output Folder,
// Settings, About, the donation page, Hide This Panel, the window sizes, the
// clear menu) have no flag.
struct action_flags {
    bool input_open = false;
    bool input_delete_selected = false;
    bool convert = false;
    bool stop = false;
    bool list_view = false; // enabled, and then it takes the keyboard focus
    bool move_up = false;
    bool move_down = false;
    bool input_play = false;
    bool input_explore = false;
    bool input_adjust = false;
    bool output_play = false;
    bool hide_progress_panel = false; // the list is empty

    bool operator==(const action_flags&) const = default;
};

// The row that stands for the selection of a multi-selection list: the
// lowest selected row, or -1.
int32_t LowestSelectedRow(const std::vector<int32_t>& selected_rows);

action_flags ComputeActionFlags(const action_rules_input& in);
