// Fitting a picture of one size into another.
#pragma once

#include <cstdint>

// A rectangle as the windowing toolkit gives it: right and bottom exclusive.
struct rect_rec {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const rect_rec&) const = default;
};

// The size of a source picture fitted into a target box, keeping its
// proportions, and its offsets inside the box. Without `enlarge` a source
// that already fits keeps its own size. A zero size gives the box itself.
void Fit_Resize_Calc(int32_t src_width, int32_t src_height, int32_t dst_width, int32_t dst_height, bool enlarge,
                     bool& changed, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
rect_rec Fit_Rect(const rect_rec& source, const rect_rec& target, bool centre, bool keep_proportions);
void Rect_Size(const rect_rec& r, int32_t& width, int32_t& height);
int32_t Rect_Width(const rect_rec& r);
int32_t Rect_Height(const rect_rec& r);
