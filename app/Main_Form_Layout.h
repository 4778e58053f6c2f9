// Sizes of the main window that need no window: the widths of the input
// list's columns and the window's size on a screen.
#pragma once

#include <array>
#include <cstdint>

// Columns of the input list, in display order.
enum main_column : int32_t {
    COL_INPUT_FILE = 0,
    COL_INPUT_FOLDER,
    COL_LENGTH,
    COL_VIDEO_FORMAT,
    COL_AUDIO_FORMAT,
    COL_STATUS,
    COL_OUTPUT_NAME,
    COL_COUNT,
};

// The column widths for a list whose client area is `width` pixels wide at
// `dpi` pixels per inch (Qt's logical DPI, 96 under its own scaling):
// "Length" and "Status" get a fixed share (smaller on a narrow list), the
// others divide the rest. Never negative, however narrow the list.
std::array<int32_t, COL_COUNT> ColumnWidths(int32_t width, int32_t dpi);

struct window_size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const window_size&) const = default;
};

inline constexpr window_size kMainWindowMinimum{750, 450};

// 70 % of the screen in each direction, at least the window's minimum.
window_size MainWindowSize(int32_t screen_width, int32_t screen_height);
