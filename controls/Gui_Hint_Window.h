// A small information window in the look of a tool tip: word-wrapped plain
// text on the tool-tip colour inside a rounded outline, optionally hidden
// after some seconds. A click hides it.
//
// One shared window serves the whole program through Hint_Show, Hint_Hide
// and Hint_Measure. It lives as a child widget of the control it is shown
// in, so that its position is in that control's client coordinates.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QRect;

class kv_hint_window : public QWidget {
    Q_OBJECT

public:
    // Longest auto-hide time: ten days.
    static constexpr int32_t max_hide_time = 864000;
    static constexpr int32_t default_hide_time = 20;
    // Space between the outline and the text on every side.
    static constexpr int margin = 10;

    explicit kv_hint_window(QWidget* parent = nullptr);
    ~kv_hint_window() override;

    // Seconds after ShowAt until the window hides itself, clamped to
    // 0 .. max_hide_time; 0 switches the automatic hide off.
    void SetHideTime(int32_t seconds);
    void SetAutoHide(bool flag);
    // Shows `text` in `rect` (parent coordinates) and restarts the
    // auto-hide time. A new text is repainted at once; the same text is not.
    void ShowAt(const QRect& rect, const QString& text);
    // The rectangle (0, 0, width, height) that `text` needs when wrapped at
    // `max_width` (0 or less: the screen width - 20), margins included. An
    // empty text gives the whole available area.
    void Measure(int max_width, const QString& text, QRect& rect) const;
    // Qt text flags for drawing and measuring the text.
    int TextFlags() const;
    // Hides the window and stops the timer; the window stays allocated.
    void HideNow();

    QString Text() const { return text_; }
    int32_t HideTime() const { return hide_time_; }
    bool AutoHide() const { return auto_hide_; }
    const QTimer& Timer() const { return timer_; }

    // Text alignment: 0 left, 1 right, 2 centred (mirrored right-to-left).
    int32_t alignment = 0;
    // Called after every paint.
    std::function<void()> OnDrawn;

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    int32_t hide_time_ = default_hide_time;
    bool auto_hide_ = false;
    bool pressed_ = false;
    QTimer timer_;
};

// The shared window. `create` set: made when missing (without a parent) and
// returned. `create` clear: an existing window is released (hidden, and
// deleted once control returns to the event loop) and nullptr returned.
kv_hint_window* Hint_Window_Get(bool create);

// The rectangle (0, 0, width, height) that the shared window needs for
// `text`, wrapped at half the screen width but at most 800 pixels.
void Hint_Measure(const QString& text, QRect& rect);

// Shows `text` in the shared window inside `parent` with its top left corner
// at (x, y) of the parent's client area; `seconds` > 0 hides it after that
// time. An empty text or a missing parent does nothing.
void Hint_Show(const QString& text, QWidget* parent, int x, int y, int32_t seconds);

// Releases the shared window; the next Hint_Show makes a new one.
void Hint_Hide();
