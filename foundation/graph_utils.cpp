/*
 * Works out how a picture of one size sits inside a box of another. Fit_Resize_Calc scales the
 * source so that one side fills the box exactly and the aspect ratio holds. It reports the new
 * size, the offsets that centre it, and whether the size changed. Fit_Rect only ever shrinks a
 * source rectangle into a target rectangle, optionally centred. The Rect_ helpers measure
 * rectangles and clamp inverted ones to zero.
 */
#include "graph_utils.h"

#include "Basic.h"

#include <cstdlib>

void Fit_Resize_Calc(int32_t src_width, int32_t src_height, int32_t dst_width, int32_t dst_height, bool enlarge,
                     bool& changed, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    changed = false;
    x = 0;
    y = 0;
    width = dst_width;
    height = dst_height;
    // A source that already fits keeps its size and is centred, and changed stays false: 100x50 in
    // 200x200 gives x 50 and y 75.
    if (!enlarge && src_width <= dst_width && src_height <= dst_height) {
        width = src_width;
        height = src_height;
        x = (dst_width - width) / 2;
        y = (dst_height - height) / 2;
        return;
    }
    // A source the same size as the box keeps the defaults set above: offsets 0 and changed false.
    if (src_width == dst_width && src_height == dst_height)
        return;
    // Nothing to scale by: the box stands.
    if (src_width == 0 || src_height == 0 || dst_width == 0 || dst_height == 0)
        return;
    const long double rw = static_cast<long double>(src_width) / dst_width;
    const long double rh = static_cast<long double>(src_height) / dst_height;
    // The side with the larger source-to-box ratio fills the box. For 400x200 into 100x100, rw is
    // 4 and rh is 2, so width is 100 and height is 100*200/400 = 50, rounded half to even. The
    // 64-bit product cannot overflow.
    if (rw > rh) {
        width = dst_width;
        height = static_cast<int32_t>(
            RoundHalfEven(static_cast<long double>(int64_t(width) * src_height) / src_width));
    } else {
        height = dst_height;
        width = static_cast<int32_t>(
            RoundHalfEven(static_cast<long double>(int64_t(height) * src_width) / src_height));
    }
    // Neither side goes below 4, however thin the source.
    if (width < 4)
        width = 4;
    if (height < 4)
        height = 4;
    // llabs keeps the offsets non-negative when the 4-pixel floor makes the picture larger than a
    // tiny box.
    x = static_cast<int32_t>(std::llabs(int64_t(dst_width) - width) / 2);
    y = static_cast<int32_t>(std::llabs(int64_t(dst_height) - height) / 2);
    changed = width != src_width || height != src_height;
}

int32_t Rect_Width(const rect_rec& r)
{
    // The difference is taken in 64 bits, so extreme coordinates cannot overflow. A rectangle
    // whose right lies left of its left measures 0.
    int64_t w = int64_t(r.right) - r.left;
    return w < 0 ? 0 : static_cast<int32_t>(w);
}

int32_t Rect_Height(const rect_rec& r)
{
    int64_t h = int64_t(r.bottom) - r.top;
    return h < 0 ? 0 : static_cast<int32_t>(h);
}

void Rect_Size(const rect_rec& r, int32_t& width, int32_t& height)
{
    width = Rect_Width(r);
    height = Rect_Height(r);
}

rect_rec Fit_Rect(const rect_rec& source, const rect_rec& target, bool centre, bool keep_proportions)
{
    int32_t w = Rect_Width(source), h = Rect_Height(source);
    const int32_t tw = Rect_Width(target), th = Rect_Height(target);
    // Any zero-sized rectangle gives an all-zero result.
    if (w == 0 || h == 0 || tw == 0 || th == 0)
        return {};
    // Width is shrunk first, then height, each scaling the other side when keep_proportions is
    // set. The divisions truncate: 300x100 into 150x150 gives 150x50. A source that already fits
    // keeps its size.
    if (w > tw) {
        if (keep_proportions)
            h = static_cast<int32_t>(int64_t(tw) * h / w);
        w = tw;
    }
    if (h > th) {
        if (keep_proportions && h > 0)
            w = static_cast<int32_t>(int64_t(th) * w / h);
        h = th;
    }
    rect_rec r;
    // Without centre the fitted rectangle sits at the target's top-left corner.
    r.left = centre ? target.left + (tw - w) / 2 : target.left;
    r.top = centre ? target.top + (th - h) / 2 : target.top;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}
