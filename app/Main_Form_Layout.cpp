#include "Main_Form_Layout.h"

#include "Gui_Controls_Helpers.h"
#include "string_utils.h"

#include <algorithm>

namespace {

// The designed width, or 15 % of the list when that is smaller; never
// below 0.
int32_t FixedShare(int32_t designed, int32_t width, int32_t dpi)
{
    const int32_t scaled = scale_dpi(designed, dpi);
    const int32_t share = std::max(PercentOf(width, 15), 0);
    return std::min(scaled, share);
}

} // namespace

std::array<int32_t, COL_COUNT> ColumnWidths(int32_t width, int32_t dpi)
{
    const int32_t length = FixedShare(120, width, dpi);
    const int32_t status = FixedShare(100, width, dpi);
    const int32_t rest = width - (length + status + scale_dpi(40, dpi));
    std::array<int32_t, COL_COUNT> widths{};
    widths[COL_INPUT_FILE] = PercentOf(rest, 30);
    widths[COL_INPUT_FOLDER] = PercentOf(rest, 20);
    widths[COL_LENGTH] = length;
    widths[COL_VIDEO_FORMAT] = PercentOf(rest, 15);
    widths[COL_AUDIO_FORMAT] = PercentOf(rest, 15);
    widths[COL_STATUS] = status;
    widths[COL_OUTPUT_NAME] = PercentOf(rest, 20);
    // A list narrower than the fixed columns and the margin leaves no room
    // for the others: they shrink to nothing instead of going negative.
    for (int32_t& w : widths)
        w = std::max(w, 0);
    return widths;
}

window_size SizeKeyWindowSize(window_size wanted, int32_t area_width, int32_t area_height, int32_t screen_height)
{
    window_size size;
    size.width = std::max(0, std::min(wanted.width, area_width));
    size.height = std::max(0, std::min({wanted.height, area_height, screen_height - kSizeKeyScreenReserve}));
    return size;
}

window_size MainWindowSize(int32_t screen_width, int32_t screen_height)
{
    window_size size;
    size.width = std::max(PercentOf(screen_width, 70), kMainWindowMinimum.width);
    size.height = std::max(PercentOf(screen_height, 70), kMainWindowMinimum.height);
    return size;
}
