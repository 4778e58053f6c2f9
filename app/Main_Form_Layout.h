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

// The bottom panel's height with its row of buttons; it grows below them
// while the result hint needs the room.
inline constexpr int32_t kBottomPanelHeight = 65;

// 70 % of the screen in each direction, at least the window's minimum.
window_size MainWindowSize(int32_t screen_width, int32_t screen_height);

// The sizes that the window-size keys ask for, frame included.
inline constexpr window_size kSizeKeyClassic1{800, 600};
inline constexpr window_size kSizeKeyClassic2{1024, 768};
inline constexpr window_size kSizeKeyWideHD{1280, 720};
// Height that a window of the size keys leaves free on its screen: the title
// bar, which some window systems add outside the frame the program knows
// of, and a task bar that the work area may not count. A 768-pixel screen
// gets windows of at most 700.
inline constexpr int32_t kSizeKeyScreenReserve = 68;

// The size of a window-size key on a screen `screen_height` high whose work
// area is `area_width` x `area_height`: the wanted size, shrunk to the work
// area and to the screen's height less the reserve.
window_size SizeKeyWindowSize(window_size wanted, int32_t area_width, int32_t area_height, int32_t screen_height);
