// A button drawn in four state styles (normal, hot, pressed, disabled) of
// one colour scheme, with an optional glyph above or beside its caption.
// Three kinds: a push button; a toggle button that stays down and can form a
// radio group with its siblings; a split button whose right part is a
// drop-down zone with an arrow and an event of its own.
//
// The button takes the focus from Tab only (a click leaves it where it was,
// as on a tool bar) and shows it with a dotted frame inside its body. Space
// (on release) and Return press the body as a click does; on a split button
// Down and F4 open the drop-down zone's event.
#pragma once

#include "Gui_Controls_Base.h"
#include "Gui_Controls_Theme.h"

#include <QImage>
#include <QMargins>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QPixmap;

using kv_button_kind = int32_t;
constexpr kv_button_kind kv_button_push = 0;
constexpr kv_button_kind kv_button_toggle = 1;
constexpr kv_button_kind kv_button_split = 2;

using kv_button_state = int32_t;
constexpr kv_button_state kv_state_normal = 0;
constexpr kv_button_state kv_state_hot = 1;
constexpr kv_button_state kv_state_pressed = 2;
constexpr kv_button_state kv_state_disabled = 3;

using kv_button_layout = int32_t;
constexpr kv_button_layout kv_glyph_above = 0;  // glyph centred above the caption
constexpr kv_button_layout kv_glyph_left = 1;   // glyph at the left edge, caption after it
constexpr kv_button_layout kv_glyph_centre = 2; // glyph and caption side by side, centred together
constexpr kv_button_layout kv_glyph_right = 3;  // glyph at the right edge, caption before it

// Where a button's parts go.
struct kv_button_places {
    int32_t body_width = 0; // the part left of the drop-down zone
    int32_t zone = 0;       // drop-down zone width (split buttons), else 0
    QPoint glyph;           // top-left corners
    QPoint caption;
};

// Places glyph and caption on a button of w x h. `zone`: the drop-down
// zone's width (0 for push and toggle buttons). An empty caption (0 x 0)
// counts as layout 0; the gap is 0 when the glyph or the caption has no
// size; an unknown layout places like kv_glyph_right. Pressed moves both one
// pixel right and down. Halves truncate toward zero.
kv_button_places ButtonLayout(int32_t w, int32_t h, const QMargins& margins, QSize glyph, QSize caption,
                              kv_button_layout layout, int32_t spacing, bool pressed, int32_t zone = 0);

class kv_themed_button : public kv_graphic_control {
    Q_OBJECT
    Q_PROPERTY(QString text READ Caption WRITE SetCaption)
public:
    // The focus ring: this far inside the body's edges, this wide.
    static constexpr int32_t focus_inset = 3;
    static constexpr int32_t focus_width = 2;

    // A 60 x 60 push button in the button sets of Theme_Default_Scheme,
    // spacing Theme_Glyph_Spacing, margins 0, 0, 0, 2, zone width 20.
    explicit kv_themed_button(QWidget* parent = nullptr);
    ~kv_themed_button() override;

    // A themed button in the designed widget's place, with its geometry,
    // layout place, tool tip, action, caption, font and glyph (and for a
    // checkable tool button its toggle state and group); the designed widget
    // is deleted.
    static kv_themed_button* Replace(QWidget* designed);
    virtual void AssignFrom(QWidget* source);

    // The four state styles load the button sets of the scheme (clamped to
    // 0..5); the button is redrawn once.
    void ApplyStyle(int32_t scheme) override;
    int32_t Scheme() const { return scheme_; }

    kv_button_kind Kind() const { return kind_; }
    void SetKind(kv_button_kind kind);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // A null or empty picture removes the glyph.
    void SetGlyph(const QImage& glyph);
    void SetGlyph(const QPixmap& glyph);
    // A glyph drawn when the button first needs it: `source` is called once,
    // then, so a button never shown costs no drawing.
    void SetGlyph(std::function<QImage()> source);
    const QImage& Glyph() const;

    kv_button_layout Layout() const { return layout_; }
    void SetLayout(kv_button_layout layout);
    int32_t Spacing() const { return spacing_; }
    void SetSpacing(int32_t spacing);
    QMargins Margins() const { return margins_; }
    void SetMargins(const QMargins& margins);
    int32_t ZoneWidth() const { return zone_width_; }
    void SetZoneWidth(int32_t width);

    // Toggle buttons of the same parent and the same group index above 0
    // form a radio group: pressing one releases the others; without all-up
    // one of them always stays down. Group 0 is a toggle button on its own,
    // which the user may always release.
    int32_t GroupIndex() const { return group_index_; }
    void SetGroupIndex(int32_t index);
    bool AllowAllUp() const { return all_up_; }
    void SetAllowAllUp(bool value);
    bool Down() const { return down_; }
    // Toggle buttons only; a change runs the group rules and then Click.
    void SetDown(bool value);

    kv_button_state State() const { return state_; }
    // Whether the mouse is over a split button's drop-down zone.
    bool InZone() const { return in_zone_; }

    // The style of a state (0 normal, 1 hot, 2 pressed, 3 disabled; clamped).
    kv_style_def& StateStyle(kv_button_state state);
    const kv_style_def& StateStyle(kv_button_state state) const;

    // The action that the button follows (text, enabled state, visibility,
    // tool tip) and triggers on a click. nullptr removes the link.
    Q_INVOKABLE void setAction(QAction* action);
    QAction* action() const { return action_; }

    // Emits clicked(), then triggers the action.
    void Click();

    // Fired when a split button is released over its drop-down zone.
    std::function<void(QWidget*)> OnDropDown;

    // The size it was made with: 60 x 60, or the designed widget's.
    QSize sizeHint() const override;

    // A style or the caption changed: measure the caption anew.
    void Changed() override;

signals:
    void clicked();
    // A toggle button went down or up (a group's other buttons too).
    void toggled(bool down);

protected:
    void DrawContent() override;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Releases the other down buttons of the group, keeps one down when the
    // group needs it. True when it put this button down again (and ran its
    // DownChanged).
    bool UpdateGroup();
    void DownChanged();
    void MakeArrow(kv_color color);
    void UpdateZone(int x);
    // What a release over the zone (`zone`) or over the body does.
    void Activate(bool zone);
    // Leaves the pressed look that Space gave, hot under the mouse.
    void EndKeyPress();
    void SyncAction();
    // The caption's width and height in the state's style font, measured
    // once per caption and style.
    QSize CaptionSize(kv_button_state state);

    kv_button_kind kind_ = kv_button_push;
    kv_style_def normal_, hot_, pressed_, disabled_;
    // Takes the glyph from its source, if one is waiting.
    void TakeGlyph() const;

    mutable QImage glyph_;
    mutable std::function<QImage()> glyph_source_;
    kv_button_layout layout_ = kv_glyph_above;
    int32_t spacing_ = 10;
    QMargins margins_{0, 0, 0, 2};
    int32_t zone_width_ = 20;
    int32_t group_index_ = 0;
    bool all_up_ = false;
    bool down_ = false;
    kv_button_state state_ = kv_state_normal;
    bool in_zone_ = false;
    bool space_down_ = false; // Space pressed the button; its release clicks
    QImage arrow_;
    kv_color arrow_color_ = 0xFF000000;
    int32_t scheme_ = 0;
    QString caption_;
    QPointer<QAction> action_;
    QMetaObject::Connection action_link_;
    QString action_caption_;  // the action's text at the last sync
    QString action_tool_tip_; // the action's tool tip at the last sync
    bool action_visible_ = true;
    QSize design_size_{60, 60};
    struct measured {
        bool valid = false;
        QSize size;
        int ascent = 0;
    } caption_metrics_[4];
};
