/*
 * Implements the back-buffered base. A change sets invalid_ and asks Qt for an update. paintEvent
 * then redraws the buffer through DrawContent only when it is invalid or its pixel size no longer
 * matches, and copies it to the widget. update_count_ holds all of this: InvalidateUnlessHeld
 * skips while it is above 0, paintEvent draws nothing, and kv_graphic_control's last EndUpdate
 * invalidates once.
 */
#include "Gui_Controls_Base.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

kv_back_buffered::kv_back_buffered(QWidget* parent)
    : QWidget(parent)
{
    // The buffer's transparent pixels show the parent: no background of our own.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void kv_back_buffered::Invalidate()
{
    invalid_ = true;
    update();
}

void kv_back_buffered::InvalidateUnlessHeld()
{
    if (update_count_ == 0)
        Invalidate();
}

void kv_back_buffered::Changed() { InvalidateUnlessHeld(); }

QSize kv_back_buffered::PixelSize() const
{
    const qreal dpr = devicePixelRatioF();
    // Rounded up to whole device pixels: a widget 101 wide at ratio 1.5 gives ceil(151.5) = 152,
    // so the last partial pixel is covered.
    return QSize(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
}

void kv_back_buffered::Redraw()
{
    invalid_ = false;
    cached_size_ = size();
    const QSize pixels = PixelSize();
    // The image is reallocated only when the pixel size changes; otherwise DrawContent draws over
    // the previous picture.
    if (buffer_.size() != pixels) {
        // A zero-sized widget gets a null image, and Redraw then stops before DrawContent and
        // OnDrawn.
        if (pixels.isEmpty())
            buffer_ = QImage();
        else {
            buffer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            // A new image holds whatever memory held; not every control clears.
            buffer_.fill(Qt::transparent);
        }
    }
    if (buffer_.isNull())
        return;
    // Set on every redraw so that DrawContent can draw in logical coordinates.
    buffer_.setDevicePixelRatio(devicePixelRatioF());
    DrawContent();
    if (OnDrawn)
        OnDrawn(this);
}

void kv_back_buffered::DrawContent() { buffer_.fill(Qt::transparent); }

void kv_back_buffered::paintEvent(QPaintEvent*)
{
    // While held or being set up, not even the old buffer is copied.
    if (update_count_ > 0 || being_set_up_)
        return;
    // The first resize may come before the buffer was ever marked invalid.
    if (invalid_ || buffer_.size() != PixelSize())
        Redraw();
    if (buffer_.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), buffer_);
}

void kv_back_buffered::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a size change that the buffer does not yet reflect triggers a redraw.
    if (!invalid_ && buffer_.size() != PixelSize())
        InvalidateUnlessHeld();
}

void kv_back_buffered::changeEvent(QEvent* event)
{
    // Also when a parent's change enables or disables this control.
    if (event->type() == QEvent::EnabledChange)
        InvalidateUnlessHeld();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------

kv_custom_control::kv_custom_control(QWidget* parent)
    : kv_back_buffered(parent)
{
}

void kv_custom_control::ApplyStyle(int32_t, bool, bool) {}

kv_graphic_control::kv_graphic_control(QWidget* parent)
    : kv_back_buffered(parent)
{
}

void kv_graphic_control::ApplyStyle(int32_t) {}

void kv_graphic_control::BeginUpdate() { ++update_count_; }

void kv_graphic_control::EndUpdate()
{
    if (update_count_ <= 0)
        return;
    if (--update_count_ == 0)
        Invalidate();
}

void kv_graphic_control::RepaintNow()
{
    // The buffer is made current first, so the paint that repaint runs at once finds it valid and
    // only copies it.
    Redraw();
    repaint();
}
