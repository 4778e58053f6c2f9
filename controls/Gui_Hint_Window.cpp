/*
 * Implements the one shared hint window. The window measures word-wrapped text with the same flags
 * it paints with, shows it at a given rectangle, and hides on a left click or when its single-shot
 * timer fires. Hint_Show gets or creates the window through Hint_Window_Get, moves it into the
 * target control, sizes it with Hint_Measure, sets the hide time and calls ShowAt. Hint_Hide
 * releases the window. The file-level pointer and flag are cleared both on release and in the
 * destructor, so the next Hint_Show after either makes a fresh window.
 */
#include "Gui_Hint_Window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace {

// The shared window and whether it exists. Both are cleared the moment the
// window is released: a deferred deletion never runs inside a pump, so a
// pointer that waited for it could hand out a dying window.
QPointer<kv_hint_window> shared_hint;
bool shared_hint_exists = false;

// Keeps a ShowAt started from inside another one (through an event handled
// while the window is being shown) from doing anything.
bool show_at_busy = false;

// Without a screen the area falls back to 800 by 600, so measuring still has a finite bound.
QRect ScreenArea(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

// Clears the shared state only if it still names this window; a window released earlier and
// destroyed later must not wipe out a newer shared window.
void ForgetShared(const kv_hint_window* window)
{
    if (shared_hint_exists && shared_hint == window) {
        shared_hint = nullptr;
        shared_hint_exists = false;
    }
}

} // namespace

kv_hint_window::kv_hint_window(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Info"));
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    // Corners outside the rounded outline show the parent.
    setAutoFillBackground(false);
    // Matches sizeHint until ShowAt replaces it with the measured rectangle.
    setGeometry(0, 0, 25, 25);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { HideNow(); });
    // SetHideTime(20) switches auto hide on, and SetAutoHide(false) turns it off again, so a new
    // window keeps a 20-second hide time but does not hide itself until SetHideTime is called.
    SetHideTime(default_hide_time);
    SetAutoHide(false);
}

kv_hint_window::~kv_hint_window()
{
    ForgetShared(this);
}

QSize kv_hint_window::sizeHint() const
{
    return QSize(25, 25);
}

void kv_hint_window::SetHideTime(int32_t seconds)
{
    // Example: 30 gives a 30000 ms interval with auto hide on; -5 clamps to 0, which turns auto
    // hide off and stops the timer. The largest value, 864000 seconds, is 864000000 ms and still
    // fits an int.
    hide_time_ = std::clamp(seconds, 0, max_hide_time);
    timer_.setInterval(hide_time_ * 1000);
    SetAutoHide(hide_time_ > 0);
}

void kv_hint_window::SetAutoHide(bool flag)
{
    auto_hide_ = flag;
    // Stopping here keeps a countdown that is already running from hiding the window after auto
    // hide was switched off.
    if (!flag)
        timer_.stop();
}

void kv_hint_window::HideNow()
{
    timer_.stop();
    hide();
}

int kv_hint_window::TextFlags() const
{
    // Right-to-left swaps left (0) and right (1) but leaves centred alone. AlignAbsolute then
    // stops Qt from mirroring the chosen side a second time. Any value other than 1 or 2 counts as
    // left.
    int align = alignment;
    if (layoutDirection() == Qt::RightToLeft && (align == 0 || align == 1))
        align = 1 - align;
    int flags = Qt::TextWordWrap | Qt::AlignTop;
    switch (align) {
    case 1:
        flags |= Qt::AlignRight | Qt::AlignAbsolute;
        break;
    case 2:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft | Qt::AlignAbsolute;
        break;
    }
    return flags;
}

void kv_hint_window::Measure(int max_width, const QString& text, QRect& rect) const
{
    const QRect screen = ScreenArea(*this);
    // Text is wrapped at the width and bounded by the screen height minus 20. Example: wrapped
    // text of 150 by 40 pixels gives a rectangle of 170 by 60 once the 10-pixel margin is added on
    // each side.
    if (max_width <= 0)
        max_width = screen.width() - 20;
    rect = QRect(0, 0, max_width, screen.height() - 20);
    if (text.isEmpty())
        return;
    const QRect used = fontMetrics().boundingRect(rect, TextFlags(), text);
    rect = QRect(0, 0, used.width() + 2 * margin, used.height() + 2 * margin);
}

void kv_hint_window::ShowAt(const QRect& rect, const QString& text)
{
    // show() and raise() can deliver events that call ShowAt again; such a nested call returns at
    // once. The Release object clears the flag on every exit, including an exception.
    if (show_at_busy)
        return;
    show_at_busy = true;
    struct Release {
        ~Release() { show_at_busy = false; }
    } release;

    // Only a visible window whose text changes needs an immediate repaint; a hidden window is
    // painted by show().
    const bool changed = isVisible() && text_ != text;
    text_ = text;
    setGeometry(rect);
    show();
    raise();
    // Stopping before starting makes every call restart the countdown from the full hide time.
    timer_.stop();
    if (auto_hide_)
        timer_.start();
    if (changed)
        repaint();
}

void kv_hint_window::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    QColor border = pal.color(QPalette::ToolTipText);
    border.setAlpha(110);
    painter.setPen(QPen(border, 1));
    painter.setBrush(pal.color(QPalette::ToolTipBase));
    // The half-pixel inset puts the one-pixel antialiased outline on pixel centres inside the
    // widget, so it is not clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    painter.setPen(pal.color(QPalette::ToolTipText));
    // Same margins and flags as Measure, so the measured rectangle holds the drawn text.
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), TextFlags(), text_);
    painter.end();
    if (OnDrawn)
        OnDrawn();
}

void kv_hint_window::mousePressEvent(QMouseEvent* event)
{
    // A press is remembered only for the left button; the release must also be left and inside the
    // window to count as a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void kv_hint_window::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        HideNow();
}

kv_hint_window* Hint_Window_Get(bool create)
{
    if (create) {
        // A null QPointer means the window was destroyed elsewhere, for example together with its
        // parent, so a new one is made.
        if (!shared_hint_exists || !shared_hint) {
            shared_hint = new kv_hint_window(nullptr);
            shared_hint_exists = !shared_hint.isNull();
        }
        return shared_hint;
    }
    // The shared state is cleared before hiding and deferring deletion, so any call made while the
    // deletion is pending creates a new window instead of returning the dying one.
    if (shared_hint_exists) {
        kv_hint_window* window = shared_hint;
        shared_hint = nullptr;
        shared_hint_exists = false;
        if (window) {
            window->HideNow();
            window->deleteLater();
        }
    }
    return nullptr;
}

void Hint_Measure(const QString& text, QRect& rect)
{
    const kv_hint_window* window = Hint_Window_Get(true);
    // Example: a 1920-pixel screen wraps at 800 (half would be 960); a 1280-pixel screen wraps at
    // 640.
    const int max_width = std::min(ScreenArea(*window).width() / 2, 800);
    window->Measure(max_width, text, rect);
}

void Hint_Show(const QString& text, QWidget* parent, int x, int y, int32_t seconds)
{
    if (text.isEmpty() || !parent)
        return;
    kv_hint_window* window = Hint_Window_Get(true);
    // Changing the parent hides a widget: only do it when it changes.
    if (window->parentWidget() != parent)
        window->setParent(parent);
    QRect rect;
    // Measured after the reparent, with the window's font, and then moved to (x, y) in the
    // parent's coordinates.
    Hint_Measure(text, rect);
    rect.translate(x, y);
    // Set before ShowAt, which starts the timer only when seconds is above 0.
    window->SetHideTime(seconds);
    window->ShowAt(rect, text);
}

void Hint_Hide()
{
    Hint_Window_Get(false);
}
