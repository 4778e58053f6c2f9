#include "Gui_Themed_Button.h"

#include "Gui_Controls_Helpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QPolygonF>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace {

// The group index that the buttons of one QButtonGroup share when they are
// replaced: a number of its own per group, kept on the group.
int32_t GroupIndexOf(QButtonGroup* group)
{
    static int32_t next = 0;
    const char* const key = "kv_group_index";
    QVariant index = group->property(key);
    if (!index.isValid()) {
        index = ++next;
        group->setProperty(key, index);
    }
    return index.toInt();
}

QImage IconImage(const QIcon& icon, QSize size)
{
    if (icon.isNull())
        return {};
    const QList<QSize> sizes = icon.availableSizes();
    if (!size.isValid() || size.isEmpty())
        size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
    return icon.pixmap(size).toImage();
}

} // namespace

kv_button_places ButtonLayout(int32_t w, int32_t h, const QMargins& margins, QSize glyph, QSize caption,
                              kv_button_layout layout, int32_t spacing, bool pressed, int32_t zone)
{
    kv_button_places places;
    places.zone = std::max(zone, 0);
    places.body_width = w - places.zone;
    if (caption.width() <= 0 || caption.height() <= 0) {
        caption = QSize(0, 0);
        layout = kv_glyph_above;
    }
    if (glyph.width() <= 0 || glyph.height() <= 0)
        glyph = QSize(0, 0);
    const int32_t gw = glyph.width(), gh = glyph.height();
    const int32_t tw = caption.width(), th = caption.height();
    const int32_t gap = gw == 0 || gh == 0 || tw == 0 || th == 0 ? 0 : spacing;
    const int32_t iw = places.body_width - margins.left() - margins.right();
    const int32_t ih = h - margins.top() - margins.bottom();
    int32_t gx = 0, gy = 0, tx = 0, ty = 0;
    if (layout == kv_glyph_above) {
        gx = margins.left() + (iw - gw) / 2;
        gy = margins.top() + (ih - gh - gap - th) / 2;
        tx = margins.left() + (iw - tw) / 2;
        ty = gy + gh + gap;
    } else {
        gy = margins.top() + (ih - gh) / 2;
        ty = margins.top() + (ih - th) / 2;
        if (layout == kv_glyph_left) {
            gx = margins.left();
            tx = margins.left() + gw + gap;
        } else if (layout == kv_glyph_centre) {
            gx = margins.left() + (iw - gw - gap - tw) / 2;
            tx = gx + gw + gap;
        } else {
            gx = places.body_width - margins.right() - gw;
            tx = gx - gap - tw;
        }
    }
    const int32_t shift = pressed ? 1 : 0;
    places.glyph = QPoint(gx + shift, gy + shift);
    places.caption = QPoint(tx + shift, ty + shift);
    return places;
}

// ---------------------------------------------------------------------------

kv_themed_button::kv_themed_button(QWidget* parent)
    : kv_graphic_control(parent)
{
    SetBeingSetUp(true);
    BeginUpdate();
    resize(60, 60);
    // Tab reaches the button; a click leaves the focus where it was, so the
    // keys of the control the user works in stay with it.
    setFocusPolicy(Qt::TabFocus);
    // Moves without a pressed mouse button tell a split button's zone from
    // its body.
    setMouseTracking(true);
    for (kv_style_def* style : {&normal_, &hot_, &pressed_, &disabled_})
        style->OnChange = [this](kv_style_def*) { Changed(); };
    ApplyStyle(Theme_Default_Scheme);
    spacing_ = Theme_Glyph_Spacing;
    SetBeingSetUp(false);
    EndUpdate();
}

kv_themed_button::~kv_themed_button()
{
    BeginUpdate();
    for (kv_style_def* style : {&normal_, &hot_, &pressed_, &disabled_})
        style->OnChange = nullptr;
    if (action_link_)
        disconnect(action_link_);
}

kv_themed_button* kv_themed_button::Replace(QWidget* designed)
{
    auto* button = new kv_themed_button(designed ? designed->parentWidget() : nullptr);
    if (!designed)
        return button;
    button->SetBeingSetUp(true);
    button->AssignFrom(designed);
    button->SetBeingSetUp(false);
    delete designed;
    button->Invalidate();
    return button;
}

void kv_themed_button::AssignFrom(QWidget* source)
{
    if (!source || source == this)
        return;
    // A layout keeps giving the button the designed widget's size.
    design_size_ = source->size();
    Control_Copy_Props(source, this);
    SetCaption(Control_Text(source));
    // A font of its own only when the source had one; otherwise both follow
    // the parent's.
    if (source->testAttribute(Qt::WA_SetFont))
        setFont(source->font());
    if (auto* push = qobject_cast<QPushButton*>(source)) {
        if (!push->icon().isNull()) {
            // A push button's icon sits left of its text.
            SetLayout(kv_glyph_left);
            SetGlyph(IconImage(push->icon(), push->iconSize()));
        }
    } else if (auto* tool = qobject_cast<QToolButton*>(source)) {
        switch (tool->toolButtonStyle()) {
        case Qt::ToolButtonTextBesideIcon: SetLayout(kv_glyph_left); break;
        default: SetLayout(kv_glyph_above); break;
        }
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            SetCaption(QString());
        if (tool->toolButtonStyle() != Qt::ToolButtonTextOnly)
            SetGlyph(IconImage(tool->icon(), tool->iconSize()));
        if (tool->isCheckable()) {
            kind_ = kv_button_toggle;
            QButtonGroup* group = tool->group();
            group_index_ = group && group->exclusive() ? GroupIndexOf(group) : 0;
            down_ = tool->isChecked();
            DownChanged();
        }
    }
}

void kv_themed_button::ApplyStyle(int32_t scheme)
{
    scheme_ = std::clamp(scheme, 0, kv_scheme_count - 1);
    BeginUpdate();
    normal_.LoadColors(scheme_, kv_kind_button, kv_state_normal);
    hot_.LoadColors(scheme_, kv_kind_button, kv_state_hot);
    pressed_.LoadColors(scheme_, kv_kind_button, kv_state_pressed);
    disabled_.LoadColors(scheme_, kv_kind_button, kv_state_disabled);
    EndUpdate();
}

void kv_themed_button::SetKind(kv_button_kind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    in_zone_ = false;
    InvalidateUnlessHeld();
}

void kv_themed_button::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    Changed();
}

void kv_themed_button::Changed()
{
    for (measured& m : caption_metrics_)
        m.valid = false;
    kv_graphic_control::Changed();
}

QSize kv_themed_button::CaptionSize(kv_button_state state)
{
    measured& m = caption_metrics_[std::clamp(state, kv_state_normal, kv_state_disabled)];
    if (!m.valid) {
        const QFontMetrics metrics(StateStyle(state).PaintFont(), &Buffer());
        m.size = caption_.isEmpty() ? QSize() : QSize(metrics.horizontalAdvance(caption_), metrics.height());
        m.ascent = metrics.ascent();
        m.valid = true;
    }
    return m.size;
}

void kv_themed_button::SetGlyph(const QImage& glyph)
{
    const bool had_source = static_cast<bool>(glyph_source_);
    glyph_source_ = nullptr;
    if (glyph.isNull() || glyph.width() == 0 || glyph.height() == 0) {
        if (glyph_.isNull() && !had_source)
            return;
        glyph_ = QImage();
    } else {
        glyph_ = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    InvalidateUnlessHeld();
}

void kv_themed_button::SetGlyph(const QPixmap& glyph) { SetGlyph(glyph.toImage()); }

void kv_themed_button::SetGlyph(std::function<QImage()> source)
{
    if (!source) {
        SetGlyph(QImage());
        return;
    }
    glyph_ = QImage();
    glyph_source_ = std::move(source);
    InvalidateUnlessHeld();
}

void kv_themed_button::TakeGlyph() const
{
    if (!glyph_source_)
        return;
    const QImage glyph = glyph_source_();
    glyph_source_ = nullptr;
    if (!glyph.isNull() && glyph.width() > 0 && glyph.height() > 0)
        glyph_ = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& kv_themed_button::Glyph() const
{
    TakeGlyph();
    return glyph_;
}

void kv_themed_button::SetLayout(kv_button_layout layout)
{
    if (layout == layout_)
        return;
    layout_ = layout;
    InvalidateUnlessHeld();
}

void kv_themed_button::SetSpacing(int32_t spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    InvalidateUnlessHeld();
}

void kv_themed_button::SetMargins(const QMargins& margins)
{
    if (margins == margins_)
        return;
    margins_ = margins;
    InvalidateUnlessHeld();
}

void kv_themed_button::SetZoneWidth(int32_t width)
{
    width = std::max(width, 0);
    if (width == zone_width_)
        return;
    zone_width_ = width;
    arrow_ = QImage(); // its size follows the zone
    InvalidateUnlessHeld();
}

void kv_themed_button::SetGroupIndex(int32_t index) { group_index_ = index; }
void kv_themed_button::SetAllowAllUp(bool value) { all_up_ = value; }

void kv_themed_button::SetDown(bool value)
{
    if (kind_ != kv_button_toggle || value == down_)
        return;
    down_ = value;
    // A group that puts this button down again has told it so already:
    // one change, one Click.
    if (UpdateGroup())
        return;
    DownChanged();
}

bool kv_themed_button::UpdateGroup()
{
    QWidget* parent = parentWidget();
    if (kind_ != kv_button_toggle || !parent || group_index_ <= 0)
        return false;
    int count = down_ ? 1 : 0;
    // A copy: the handlers that the released buttons run are not to pull
    // the list from under the loop.
    const QObjectList siblings = parent->children();
    for (QObject* child : siblings) {
        auto* other = qobject_cast<kv_themed_button*>(child);
        if (!other || other == this || other->kind_ != kv_button_toggle || other->group_index_ != group_index_ ||
            !other->down_)
            continue;
        if (count < 1) {
            ++count;
        } else {
            other->down_ = false;
            other->DownChanged();
        }
    }
    const int required = all_up_ ? 0 : 1;
    if (required > count) {
        down_ = true;
        DownChanged();
        return true;
    }
    return false;
}

void kv_themed_button::DownChanged()
{
    if (kind_ != kv_button_toggle)
        return;
    Invalidate();
    if (BeingSetUp())
        return;
    emit toggled(down_);
    Click();
}

void kv_themed_button::Click()
{
    QPointer<kv_themed_button> alive(this);
    emit clicked();
    if (alive && action_)
        action_->trigger();
}

kv_style_def& kv_themed_button::StateStyle(kv_button_state state)
{
    switch (std::clamp(state, kv_state_normal, kv_state_disabled)) {
    case kv_state_hot: return hot_;
    case kv_state_pressed: return pressed_;
    case kv_state_disabled: return disabled_;
    default: return normal_;
    }
}

const kv_style_def& kv_themed_button::StateStyle(kv_button_state state) const
{
    return const_cast<kv_themed_button*>(this)->StateStyle(state);
}

void kv_themed_button::setAction(QAction* action)
{
    if (action == action_)
        return;
    if (action_link_)
        disconnect(action_link_);
    action_ = action;
    if (!action)
        return;
    action_link_ = connect(action, &QAction::changed, this, &kv_themed_button::SyncAction);
    // So that the first sync applies the caption, tool tip and visibility.
    action_caption_ = caption_;
    action_tool_tip_ = toolTip();
    action_visible_ = !action->isVisible();
    SyncAction();
}

void kv_themed_button::SyncAction()
{
    if (!action_)
        return;
    // Caption and tool tip follow the action while they show the action's:
    // one given to the button since (no caption on a glyph-only button, no
    // tool tip) stays through the action's other changes.
    if (caption_ == action_caption_)
        SetCaption(action_->text());
    action_caption_ = action_->text();
    if (toolTip() == action_tool_tip_)
        setToolTip(action_->toolTip());
    action_tool_tip_ = action_->toolTip();
    setEnabled(action_->isEnabled());
    // Visibility follows the action only when the action's changes, so a
    // button that the window hid stays hidden across other changes.
    if (action_->isVisible() != action_visible_) {
        action_visible_ = action_->isVisible();
        if (parentWidget())
            setVisible(action_visible_);
    }
}

QSize kv_themed_button::sizeHint() const { return design_size_; }

void kv_themed_button::MakeArrow(kv_color color)
{
    const int s = zone_width_ / 2;
    const int t = s * 70 / 100;
    arrow_color_ = color;
    if (s <= 0 || t <= 0) {
        arrow_ = QImage();
        return;
    }
    arrow_ = QImage(s, t, QImage::Format_ARGB32_Premultiplied);
    arrow_.fill(Qt::transparent);
    QPainter p(&arrow_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(color));
    // Corners on pixel centres.
    const QPolygonF triangle{QPointF(0.5, 0.5), QPointF(s + 0.5, 0.5), QPointF(s / 2 + 0.5, t + 0.5)};
    p.drawPolygon(triangle);
}

void kv_themed_button::DrawContent()
{
    QImage& image = Buffer();
    image.fill(Qt::transparent);
    const int32_t w = width(), h = height();
    kv_button_state v = isEnabled() ? state_ : kv_state_disabled;
    int32_t zone = 0;
    if (kind_ == kv_button_split)
        zone = std::min(zone_width_, w);
    else
        in_zone_ = false;
    const int32_t body = w - zone;
    if (down_ && isEnabled())
        v = kv_state_pressed;

    kv_button_state body_state = kv_state_normal, zone_state = kv_state_normal;
    if (v == kv_state_hot || v == kv_state_pressed)
        (in_zone_ ? zone_state : body_state) = v;
    else if (v == kv_state_disabled)
        body_state = zone_state = kv_state_disabled;

    const kv_style_def& body_style = StateStyle(body_state);
    const QRect whole(0, 0, w, h);
    Style_Paint(body_style, image, whole, kind_ == kv_button_split ? QRect(0, 0, body, h) : QRect());

    QPainter p(&image);
    TakeGlyph();
    const QSize caption_size = CaptionSize(body_state);
    const bool pressed = body_state == kv_state_pressed;
    const kv_button_places places =
        ButtonLayout(w, h, margins_, glyph_.size(), caption_size, layout_, spacing_, pressed, zone);
    if (kind_ == kv_button_split)
        p.setClipRect(QRect(0, 0, body, h));
    if (!caption_.isEmpty()) {
        body_style.ApplyFont(p);
        p.setPen(toQColor(body_style.colors.text | 0xFF000000u));
        p.drawText(QPoint(places.caption.x(), places.caption.y() + caption_metrics_[body_state].ascent), caption_);
    }
    if (!glyph_.isNull()) {
        p.setOpacity(v == kv_state_disabled ? 64 / 255.0 : 1.0);
        p.drawImage(places.glyph, glyph_);
        p.setOpacity(1.0);
    }
    p.setClipping(false);
    if (hasFocus()) {
        // A ring inside the body, clear of the border, two pixels wide in
        // the caption's colour: it reads on every band of every scheme.
        const QRect ring(focus_inset, focus_inset, body - 2 * focus_inset, h - 2 * focus_inset);
        if (ring.width() > 2 * focus_width && ring.height() > 2 * focus_width) {
            const QColor color = toQColor(body_style.colors.text | 0xFF000000u);
            p.fillRect(QRect(ring.left(), ring.top(), ring.width(), focus_width), color);
            p.fillRect(QRect(ring.left(), ring.bottom() - focus_width + 1, ring.width(), focus_width), color);
            p.fillRect(QRect(ring.left(), ring.top(), focus_width, ring.height()), color);
            p.fillRect(QRect(ring.right() - focus_width + 1, ring.top(), focus_width, ring.height()), color);
        }
    }
    if (kind_ != kv_button_split || zone <= 0)
        return;

    const kv_style_def& zone_style = StateStyle(zone_state);
    p.end();
    // The zone shows only the right end of the shape: a shape that begins a
    // corner and its smoothing left of the zone, and is wide enough to keep
    // its corner radius, looks the same there (the bands run top to bottom)
    // and costs a fraction of the whole one.
    const int32_t r = std::max(zone_style.radius, 0);
    const int32_t left = std::max(0, std::min(body + 1 - (r + 3), w - 2 * r - 6));
    Style_Paint(zone_style, image, QRect(left, 0, w - left, h), QRect(body + 1, 0, w - body - 1, h));
    p.begin(&image);
    p.fillRect(QRect(body, 0, 1, h), toQColor(zone_style.colors.border));
    if (arrow_.isNull() || arrow_color_ != zone_style.colors.text)
        MakeArrow(zone_style.colors.text);
    if (!arrow_.isNull())
        p.drawImage(QPoint(body + (zone - arrow_.width()) / 2, (h - arrow_.height()) / 2), arrow_);
}

// ---------------------------------------------------------------------------
// Mouse and state

void kv_themed_button::UpdateZone(int x)
{
    if (kind_ != kv_button_split)
        return;
    const bool in_zone = x >= width() - zone_width_;
    if (in_zone != in_zone_) {
        in_zone_ = in_zone;
        InvalidateUnlessHeld();
    }
}

void kv_themed_button::enterEvent(QEnterEvent* event)
{
    kv_graphic_control::enterEvent(event);
    // Space holds the pressed look whatever the mouse does.
    if (BeingSetUp() || !isEnabled() || space_down_)
        return;
    state_ = kv_state_hot;
    UpdateZone(static_cast<int>(event->position().x()));
    InvalidateUnlessHeld();
}

void kv_themed_button::leaveEvent(QEvent* event)
{
    kv_graphic_control::leaveEvent(event);
    if (BeingSetUp() || !isEnabled() || space_down_)
        return;
    state_ = kv_state_normal;
    InvalidateUnlessHeld();
}

void kv_themed_button::mouseMoveEvent(QMouseEvent* event)
{
    kv_graphic_control::mouseMoveEvent(event);
    if (BeingSetUp() || !isEnabled())
        return;
    UpdateZone(static_cast<int>(event->position().x()));
}

void kv_themed_button::mousePressEvent(QMouseEvent* event)
{
    kv_graphic_control::mousePressEvent(event);
    // While Space holds the button, its release is the one click.
    if (BeingSetUp() || !isEnabled() || space_down_ || state_ == kv_state_pressed ||
        event->button() != Qt::LeftButton)
        return;
    // A press where no move came before (a touch, a synthetic click) still
    // finds its zone.
    UpdateZone(static_cast<int>(event->position().x()));
    state_ = kv_state_pressed;
    InvalidateUnlessHeld();
}

void kv_themed_button::mouseReleaseEvent(QMouseEvent* event)
{
    kv_graphic_control::mouseReleaseEvent(event);
    if (BeingSetUp() || !isEnabled() || space_down_ || state_ != kv_state_pressed ||
        event->button() != Qt::LeftButton)
        return;
    // The mouse grab brings a release outside the button here too.
    if (!rect().contains(event->position().toPoint()))
        return;
    state_ = kv_state_hot;
    // The released look is on the screen before the handler runs, which may
    // take long (a batch) or open a menu.
    InvalidateUnlessHeld();
    RepaintNow();
    Activate(in_zone_);
}

void kv_themed_button::Activate(bool zone)
{
    if (zone && kind_ == kv_button_split) {
        if (OnDropDown)
            OnDropDown(this);
    } else if (kind_ == kv_button_toggle) {
        SetDown(!down_);
    } else {
        Click();
    }
}

void kv_themed_button::EndKeyPress()
{
    space_down_ = false;
    if (state_ == kv_state_pressed)
        state_ = underMouse() ? kv_state_hot : kv_state_normal;
    InvalidateUnlessHeld();
}

void kv_themed_button::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (BeingSetUp() || !isEnabled() || !plain) {
        kv_graphic_control::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Pressed while held, clicked on the release, as with the mouse.
        if (!event->isAutoRepeat() && state_ != kv_state_pressed) {
            space_down_ = true;
            in_zone_ = false;
            state_ = kv_state_pressed;
            InvalidateUnlessHeld();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key runs the command once.
        if (!event->isAutoRepeat())
            Activate(false);
        break;
    case Qt::Key_Down:
    case Qt::Key_F4:
        if (kind_ != kv_button_split) {
            kv_graphic_control::keyPressEvent(event);
            return;
        }
        if (!event->isAutoRepeat())
            Activate(true);
        break;
    default:
        kv_graphic_control::keyPressEvent(event);
        return;
    }
    event->accept();
}

void kv_themed_button::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !space_down_) {
        kv_graphic_control::keyReleaseEvent(event);
        return;
    }
    event->accept();
    EndKeyPress();
    if (BeingSetUp() || !isEnabled())
        return;
    // The released look is on the screen before the handler runs.
    RepaintNow();
    Activate(false);
}

void kv_themed_button::focusInEvent(QFocusEvent* event)
{
    kv_graphic_control::focusInEvent(event);
    InvalidateUnlessHeld();
}

void kv_themed_button::focusOutEvent(QFocusEvent* event)
{
    kv_graphic_control::focusOutEvent(event);
    // Space held while the focus left clicks nothing.
    if (space_down_)
        EndKeyPress();
    InvalidateUnlessHeld();
}

void kv_themed_button::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        state_ = isEnabled() ? kv_state_normal : kv_state_disabled;
    kv_graphic_control::changeEvent(event);
}
