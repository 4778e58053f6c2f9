// Colours of the small dialogs (adjust, options, about), as the toolkit
// writes them: 0x00BBGGRR or a system colour.
#pragma once

#include "Gui_Controls_Theme.h"

#include <QColor>

#include <cstdint>

// The dialogs' light blue: red 215, green 234, blue 251.
inline constexpr uint32_t kDialogWindowColor = 16509655;

// A toolkit colour as an opaque QColor.
inline QColor Toolkit_Color(uint32_t toolkit_color)
{
    return toQColor(Color_To_RGB(toolkit_color) | 0xFF000000u);
}
