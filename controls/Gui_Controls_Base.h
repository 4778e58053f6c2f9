// Base controls of the themed kit: widgets that draw themselves into an
// off-screen back buffer and only copy that buffer when the window repaints.
// The buffer is redrawn (DrawContent) only after something marked it invalid:
// a change, a resize, an enabled change, a style change.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

// The shared mechanism. Not used directly: the kit's controls derive from
// kv_custom_control (containers) or kv_graphic_control (buttons, bars).
class kv_back_buffered : public QWidget {
    Q_OBJECT
public:
    explicit kv_back_buffered(QWidget* parent = nullptr);

    // Marks the back buffer invalid and asks for a repaint.
    void Invalidate();
    // Invalidate, unless repaints are held.
    void InvalidateUnlessHeld();
    // Brings the back buffer up to date at the widget's size now.
    void Redraw();
    // A change of the control's look; repaints unless held.
    virtual void Changed();

    bool IsInvalid() const { return invalid_; }
    int32_t UpdateCount() const { return update_count_; }
    // The picture the control shows (device pixels; transparent where the
    // control shows its parent).
    const QImage& BackBuffer() const { return buffer_; }
    // Width and height at the last redraw.
    QSize CachedSize() const { return cached_size_; }

    // While set, the control paints nothing (used while a replacement control
    // takes over a designed one's properties).
    void SetBeingSetUp(bool value) { being_set_up_ = value; }
    bool BeingSetUp() const { return being_set_up_; }

    // Fired after each redraw of the back buffer.
    std::function<void(QWidget*)> OnDrawn;

protected:
    // Draws the control into BackBuffer(), which already has the widget's
    // size. The base clears it to transparent.
    virtual void DrawContent();
    QImage& Buffer() { return buffer_; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    int32_t update_count_ = 0;

private:
    QSize PixelSize() const;

    QImage buffer_;
    QSize cached_size_;
    bool invalid_ = false;
    bool being_set_up_ = false;
};

// A container control (the themed panel).
class kv_custom_control : public kv_back_buffered {
    Q_OBJECT
public:
    explicit kv_custom_control(QWidget* parent = nullptr);

    // Takes the colours of scheme `scheme`. `load`: the control's own colours
    // are reloaded; `propagate`: the themed controls inside restyle too.
    virtual void ApplyStyle(int32_t scheme, bool load, bool propagate);
};

// A plain control (themed button, progress bar).
class kv_graphic_control : public kv_back_buffered {
    Q_OBJECT
public:
    explicit kv_graphic_control(QWidget* parent = nullptr);

    virtual void ApplyStyle(int32_t scheme);

    // Holds repaints; the last EndUpdate invalidates once. An EndUpdate
    // without a BeginUpdate does nothing.
    void BeginUpdate();
    void EndUpdate();
    // Redraws the back buffer and shows it at once, not at the next paint.
    void RepaintNow();
};
