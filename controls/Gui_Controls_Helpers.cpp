/*
 * Free helpers for the kit's windows and controls: one application override cursor tracked by
 * shape, sounds through Desktop_Action with a beep fallback, colour contrast, enabling controls by
 * kind, DPI scaling, work areas and window placement, a keyboard focus ring for push buttons, and
 * reading and writing text, integers and times in several control types. Further helpers move a
 * designed widget's properties and children to its replacement, render SVG files and make plain or
 * elided labels. The public functions that take a widget accept null and then do nothing or return
 * an empty or default result.
 */
#include "Gui_Controls_Helpers.h"

#include "Gui_Controls_Base.h"
#include "Kalv_Var_List.h"
#include "graph_utils.h"
#include "os_utils.h"
#include "string_utils.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMetaMethod>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSize>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// The logical cursor: whether our one override cursor is set, and its shape.
bool g_cursor_set = false;
// The shape last asked for; ArrowCursor stands for no override set.
Qt::CursorShape g_cursor = Qt::ArrowCursor;

// Set through SetFallbackBeep; while empty, FallbackBeep uses QApplication::beep.
std::function<void()> g_fallback_beep;

void FallbackBeep()
{
    if (g_fallback_beep)
        g_fallback_beep();
    else
        QApplication::beep();
}

// Keeps at most one entry of ours on Qt's override cursor stack: the first non-arrow shape pushes
// one, later shapes change it, the arrow pops it. Returns the shape in force before the call.
Qt::CursorShape SetCursorShape(Qt::CursorShape shape)
{
    const Qt::CursorShape before = g_cursor;
    if (shape == Qt::ArrowCursor) {
        if (g_cursor_set)
            QGuiApplication::restoreOverrideCursor();
        g_cursor_set = false;
    } else if (g_cursor_set) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        g_cursor_set = true;
    }
    g_cursor = shape;
    return before;
}

// How Control_Enable treats a widget.
enum class enable_kind {
    input,  // enabled state and background colour
    simple, // enabled state only
    themed, // enabled state only; a themed panel's children are visited
    other,  // left alone; its children are visited
};

// Tested by class with qobject_cast, so a subclass takes its base's kind (a kv_mask_edit is a
// QLineEdit, hence input); a widget of any unlisted class is other.
enable_kind EnableKind(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QListView*>(w))
        return enable_kind::input;
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QLabel*>(w) ||
        qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
        return enable_kind::simple;
    if (qobject_cast<const kv_custom_control*>(w) || qobject_cast<const kv_graphic_control*>(w))
        return enable_kind::themed;
    return enable_kind::other;
}

// Direct children only, and top-level windows parented here are skipped, so a walk stays inside
// one window.
QList<QWidget*> ChildWidgets(const QWidget* parent)
{
    QList<QWidget*> list;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            list << w;
    return list;
}

// The mask that fits a text's shape: a digit place for every digit, the
// other characters as literals.
QString MaskFor(const QString& text)
{
    // Characters that have a meaning in a QLineEdit input mask; each is escaped with a backslash
    // so that it appears literally.
    static const QString kMeta = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    QString mask;
    // Example: "12:30" gives "00:00;_": digit places for the digits and ':' as a literal, and ";_"
    // makes the underscore the blank character.
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            mask += QLatin1Char('0');
        } else {
            if (kMeta.contains(c))
                mask += QLatin1Char('\\');
            mask += c;
        }
    }
    return mask + QStringLiteral(";_");
}

// Only a QToolButton's default action is carried over to a replacement.
QAction* SourceAction(const QWidget* w)
{
    if (auto* tool = qobject_cast<const QToolButton*>(w))
        return tool->defaultAction();
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Cursor

Qt::CursorShape Cursor_Default() { return SetCursorShape(Qt::ArrowCursor); }
Qt::CursorShape Cursor_Busy() { return SetCursorShape(Qt::WaitCursor); }

bool Cursor_Pos(QPoint& pos)
{
    // Global screen coordinates; this never fails.
    pos = QCursor::pos();
    return true;
}

// ---------------------------------------------------------------------------
// Sounds

void Sound_Play(const QString& file)
{
    desktop_action action;
    action.verb = desktop_verb::play_sound;
    action.target = file.toStdString();
    // The desktop action is always tried first. The fallback beep also sounds when the path is not
    // an existing regular file, even though the action reported success.
    const bool played = Desktop_Action(action);
    if (!played || !QFileInfo(file).isFile())
        FallbackBeep();
}

QString Beep_Name(kv_beep kind)
{
    // The names passed as the beep target; a value outside the four cases falls back to
    // "information".
    switch (kind) {
    case kv_beep::information: return QStringLiteral("information");
    case kv_beep::warning: return QStringLiteral("warning");
    case kv_beep::error: return QStringLiteral("error");
    case kv_beep::question: return QStringLiteral("question");
    }
    return QStringLiteral("information");
}

void Sound_Beep(kv_beep kind)
{
    desktop_action action;
    action.verb = desktop_verb::beep;
    action.target = Beep_Name(kind).toStdString();
    if (!Desktop_Action(action))
        FallbackBeep();
}

void SetFallbackBeep(std::function<void()> beep) { g_fallback_beep = std::move(beep); }

// ---------------------------------------------------------------------------
// Enabling controls

QColor Enabled_Color(bool enabled)
{
    // Colours come from the application palette: Base for an enabled input and Button for a
    // disabled one.
    return QGuiApplication::palette().color(enabled ? QPalette::Base : QPalette::Button);
}

namespace {

double RelativeLuminance(const QColor& color)
{
    // Channels are turned from sRGB gamma into linear light before the weighted sum, so white
    // gives 1 and black gives 0.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double Contrast_Ratio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Ranges from 1 (equal luminance) to 21 (black on white: 1.05 / 0.05); the order of a and b
    // does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tries the colour blended toward `toward` in 20 steps (0%, 5%, … 95%) and returns the first blend
// that reaches `least` against every background; when none does, returns `toward` itself. With no
// backgrounds, all_of holds at once and the colour comes back unchanged.
QColor Readable_Color(const QColor& color, const QColor& toward, std::initializer_list<QColor> backgrounds,
                      double least)
{
    constexpr int kSteps = 20;
    const QColor from = color.toRgb();
    const QColor to = toward.toRgb();
    for (int step = 0; step < kSteps; ++step) {
        // Rounded integer blend: with a = 0, b = 255 and step 4, (0·16 + 255·4 + 10) / 20 = 51.
        const auto mix = [step](int a, int b) { return (a * (kSteps - step) + b * step + kSteps / 2) / kSteps; };
        // Built from red, green and blue only, so the result is opaque whatever the input's alpha.
        const QColor mixed(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
        if (std::all_of(backgrounds.begin(), backgrounds.end(),
                        [&](const QColor& back) { return Contrast_Ratio(mixed, back) >= least; }))
            return mixed;
    }
    return to;
}

void Control_Enable(QWidget* control, bool enabled)
{
    if (!control)
        return;
    // Input controls also get the Base colour matching their state; widgets of kind other are left
    // as they are.
    switch (EnableKind(control)) {
    case enable_kind::input: {
        control->setEnabled(enabled);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, Enabled_Color(enabled));
        control->setPalette(palette);
        break;
    }
    case enable_kind::simple:
    case enable_kind::themed:
        control->setEnabled(enabled);
        break;
    case enable_kind::other:
        break;
    }
}

void Controls_Enable(QWidget* container, bool enabled)
{
    if (!container)
        return;
    Control_Enable(container, enabled);
    // The parts inside a standard control (a combo box's edit, a list's
    // scroll bars) follow it; only containers are walked.
    const enable_kind kind = EnableKind(container);
    // Only containers (kind other) and themed panels are walked; inputs and simple controls stop
    // the recursion.
    if (kind != enable_kind::other && kind != enable_kind::themed)
        return;
    for (QWidget* child : ChildWidgets(container))
        Controls_Enable(child, enabled);
}

int32_t Control_Right(const QWidget* control) { return control ? control->x() + control->width() : 0; }

// ---------------------------------------------------------------------------
// Screen and windows

int32_t scale_dpi(int32_t size, int32_t ppi)
{
    // 96 ppi counts as unscaled: 16 at 144 ppi gives 24. Integer division truncates: 10 at 120 ppi
    // gives 1200 / 96 = 12. The 64-bit product is clamped back into the int32 range.
    const int64_t scaled = int64_t(size) * ppi / 96;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

int32_t Scale_DPI(int32_t size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The logical DPI is truncated to an integer; without a screen, 96 leaves the size unchanged.
    const int32_t ppi = screen ? static_cast<int32_t>(screen->logicalDotsPerInch()) : 96;
    return scale_dpi(size, ppi);
}

QRect Monitor_Workarea_At(const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    // For a point on no screen, the screen whose rectangle is nearest by squared distance wins; dx
    // and dy are 0 along an axis where the point lies within the rectangle.
    if (!screen) {
        // The nearest screen: the least distance from the point to its area.
        int64_t best = INT64_MAX;
        for (const QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            // Example: a point at x = -50 next to a screen with left 0 gives dx = 50.
            const int64_t dx = std::max({int64_t(g.left()) - point.x(), int64_t(0), int64_t(point.x()) - g.right()});
            const int64_t dy = std::max({int64_t(g.top()) - point.y(), int64_t(0), int64_t(point.y()) - g.bottom()});
            const int64_t d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                screen = s;
            }
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The screen's available geometry; an empty rect when there is no screen at all.
    return screen ? screen->availableGeometry() : QRect();
}

QRect Monitor_Workarea_Of(const QWidget* control)
{
    if (!control)
        return Monitor_Workarea_At(QPoint());
    // A window's pos() is already in screen coordinates; a child widget's origin is mapped to
    // global ones.
    return Monitor_Workarea_At(control->isWindow() ? control->pos() : control->mapToGlobal(QPoint(0, 0)));
}

void Window_Set_Pos(QWidget* window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!window)
        return;
    // A child widget takes the values as its geometry directly; a top-level window takes them as
    // outer size including the frame.
    if (!window->isWindow()) {
        window->setGeometry(x, y, std::max(0, width), std::max(0, height));
        window->raise();
        return;
    }
    // The frame's share, 0 before the window was first shown.
    const QRect frame = window->frameGeometry();
    // The frame's share is subtracted from the wanted outer size; before the first show it is 0,
    // so the whole size goes to the client area.
    const int32_t fw = frame.width() - window->width();
    const int32_t fh = frame.height() - window->height();
    window->move(x, y);
    window->resize(std::max(0, width - fw), std::max(0, height - fh));
    window->raise();
    window->activateWindow();
}

void Window_Set_Rect(QWidget* window, const QRect& rect)
{
    Window_Set_Pos(window, rect.x(), rect.y(), rect.width(), rect.height());
}

QRect Window_Fit_Rect(const QRect& workarea, int32_t width, int32_t height)
{
    // rect_rec holds left, top, right and bottom, with right = left + width.
    const rect_rec target{workarea.left(), workarea.top(), workarea.left() + workarea.width(),
                          workarea.top() + workarea.height()};
    const rect_rec r = Fit_Rect(rect_rec{0, 0, width, height}, target, true, false);
    return QRect(r.left, r.top, Rect_Width(r), Rect_Height(r));
}

void Window_Fit_Center(QWidget* window, int32_t width, int32_t height)
{
    if (!window)
        return;
    // Restored to normal first so that the geometry set next applies to the normal window.
    if (window->isMaximized() || window->isFullScreen())
        window->showNormal();
    Window_Set_Rect(window, Window_Fit_Rect(Monitor_Workarea_Of(window), width, height));
}

namespace {

// Draws a push button's focus as a ring inside it. The style frames the
// focused button as it frames the default one, and the focused button is
// the default one (Return presses it): without the ring, a default button
// would look the same with the focus and without it.
class ButtonFocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // The ring is drawn only for a focused button whose focus came from the keyboard
        // (State_KeyboardFocusChange).
        if (element != CE_PushButton || !(option->state & State_HasFocus) ||
            !(option->state & State_KeyboardFocusChange))
            return;
        // Clear of the frame; the pen's middle on whole pixels keeps it sharp.
        constexpr int inset = 3;
        constexpr int width = 2;
        // Example: an 80×24 button, inset 4 on each side, gives a 72×16 ring.
        const QRect ring = option->rect.adjusted(inset + width / 2, inset + width / 2, -inset - width / 2,
                                                 -inset - width / 2);
        // A button too small for the ring gets none.
        if (ring.width() <= width || ring.height() <= width)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(ring), 2, 2);
        painter->restore();
    }
};

// One for the program, over the style that the application draws with.
QStyle* Button_Focus_Style()
{
    // Shared by every window. The QPointer becomes null if the style is deleted, and a new one is
    // then made from the application style's name; the qApp parent owns it.
    static QPointer<QStyle> style;
    if (!style) {
        style = new ButtonFocusStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

void Show_Focus_Now(QWidget* window)
{
    // The window then shows the focus as keyboard focus even before any key is pressed.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    // Only buttons of this very window (not of child windows) that have no style set on them get
    // the proxy style.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->window() == window && !button->testAttribute(Qt::WA_SetStyle))
            button->setStyle(Button_Focus_Style());
}

// Marks its window as worked from the keyboard whenever it is shown.
class FocusShower : public QObject {
public:
    explicit FocusShower(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Re-applied on each Show, so buttons added since the last show get the style too.
        if (event->type() == QEvent::Show && watched == parent())
            Show_Focus_Now(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void Window_Show_Focus(QWidget* window)
{
    if (!window)
        return;
    // At most one FocusShower per window; it is a child of the window and is deleted with it.
    for (QObject* child : window->children())
        if (dynamic_cast<FocusShower*>(child))
            return;
    new FocusShower(window);
    // An already visible window gets no Show event, so it is handled now.
    if (window->isVisible())
        Show_Focus_Now(window);
}

// ---------------------------------------------------------------------------
// Values in controls

void Combo_Fill(QComboBox* combo, const var_list& table)
{
    if (!combo)
        return;
    // Signals stay blocked throughout, so clearing, filling and selecting index 0 emit nothing.
    const QSignalBlocker block(combo);
    combo->setEditable(false);
    // The drop-down shows every row without scrolling; with no rows the old limit stays.
    if (table.row_count > 0)
        combo->setMaxVisibleItems(table.row_count);
    combo->clear();
    // Bounded by both row_count and the rows actually present; each item is the first cell's text,
    // or empty for an empty row.
    for (int32_t row = 0; row < table.row_count && row < static_cast<int32_t>(table.rows.size()); ++row) {
        const var_list_row& cells = table.rows[static_cast<size_t>(row)];
        combo->addItem(cells.empty() ? QString() : QString::fromStdString(cells[0].ToText()));
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

QString Control_Text(const QWidget* control)
{
    if (!control)
        return {};
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    // Any other widget gives its "text" property when it has one that converts to a string, else
    // an empty string.
    const QVariant text = control->property("text");
    return text.canConvert<QString>() ? text.toString() : QString();
}

void Control_Set_Text(QWidget* control, const QString& text)
{
    if (!control)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentText(text);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        // The spin box's inner line edit gets the text and interpretText makes the box take it as
        // its value; a box without such an edit is left unchanged.
        if (auto* inner = spin->findChild<QLineEdit*>()) {
            inner->setText(text);
            spin->interpretText();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(text);
    } else if (control->property("text").isValid()) {
        control->setProperty("text", text);
    }
}

void Control_Set_Int(QWidget* control, int32_t value) { Control_Set_Text(control, QString::number(value)); }

int32_t Control_Get_Int(const QWidget* control, int32_t def)
{
    // The text goes through IntPrefix and then ParseInt32; def is returned when that yields no
    // value.
    return ParseInt32(IntPrefix(Control_Text(control).toStdString())).value_or(def);
}

void Control_Set_Time(QWidget* control, int32_t mode, double seconds)
{
    const QString text = QString::fromStdString(SecondsToClock(mode, seconds));
    // A kv_mask_edit gets a mask shaped like the new text before the text itself, so the text fits
    // the mask and its digits can be edited while the separators stay fixed.
    if (auto* masked = qobject_cast<kv_mask_edit*>(control)) {
        masked->setInputMask(MaskFor(text));
        masked->setText(text);
        return;
    }
    Control_Set_Text(control, text);
}

double Control_Get_Time(const QWidget* control, double def)
{
    const std::string text = Control_Text(control).toStdString();
    // Text containing ':' is read as a clock time, any other text as a plain number.
    if (text.find(':') != std::string::npos)
        return ClockToSeconds(text, def);
    return TextToReal(text, def);
}

kv_mask_edit::kv_mask_edit(QWidget* parent) : QLineEdit(parent) {}

// ---------------------------------------------------------------------------
// Replacing a designed widget

void Control_Copy_Props(QWidget* source, QWidget* destination)
{
    if (!source || !destination || source == destination)
        return;
    // Set again after reparenting below, then relative to the new parent.
    destination->setGeometry(source->geometry());
    // The action, when the destination can follow one.
    QAction* action = SourceAction(source);
    if (action) {
        // The slot is found through the meta-object, so any destination that declares
        // setAction(QAction*) takes the action; otherwise the action is dropped and the visibility
        // below ignores it.
        const int index = destination->metaObject()->indexOfMethod("setAction(QAction*)");
        if (index >= 0)
            destination->metaObject()->method(index).invoke(destination, Q_ARG(QAction*, action));
        else
            action = nullptr;
    }
    // A place in a layout stands for the alignment and anchors.
    destination->setSizePolicy(source->sizePolicy());
    destination->setMinimumSize(source->minimumSize());
    destination->setMaximumSize(source->maximumSize());
    QWidget* parent = source->parentWidget();
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(source, destination);
    destination->setToolTip(source->toolTip());
    // When the destination is not yet under the source's parent, it is reparented here and placed
    // where the source was.
    if (destination->parentWidget() != parent) {
        destination->setParent(parent);
        destination->setGeometry(source->geometry());
    }
    // A destination that follows a hidden action stays hidden with it.
    if (parent)
        destination->setVisible(!source->isHidden() && (!action || action->isVisible()));
    // The destination follows the source in tab order, when both are in one window and both take
    // focus.
    if (parent && source->window() == destination->window() && source->focusPolicy() != Qt::NoFocus &&
        destination->focusPolicy() != Qt::NoFocus)
        QWidget::setTabOrder(source, destination);
}

void Control_Move_Children(QWidget* source, QWidget* new_parent)
{
    if (!source || !new_parent || source == new_parent)
        return;
    for (QWidget* child : ChildWidgets(source)) {
        // Reparenting hides a widget, so its hidden state and geometry are saved first and
        // restored afterwards.
        const bool hidden = child->isHidden();
        const QRect bounds = child->geometry();
        child->setParent(new_parent);
        child->setGeometry(bounds);
        child->setVisible(!hidden);
    }
}

QImage Svg_Image(const QString& file, const QSize& size, bool* valid)
{
    // Always an image of the requested size, transparent to start; an unreadable file leaves it
    // transparent, with *valid false.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    if (valid)
        *valid = renderer.isValid();
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    return image;
}

QLabel* Label_Plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so markup in the text is shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

namespace {

class elided_label : public QLabel {
public:
    elided_label(const QString& text, Qt::TextElideMode mode, QWidget* parent) : QLabel(text, parent), mode_(mode)
    {
        setTextFormat(Qt::PlainText);
        // It asks for no width of its own: it fits whatever it is given.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    QString Shown() const { return fontMetrics().elidedText(text(), mode_, contentsRect().width()); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Drawn through the style, so the alignment, enabled state and foreground role of the
        // label apply.
        style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), Shown(),
                              foregroundRole());
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            // Only a cut text needs telling whole.
            if (Shown() != text())
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
            else
                QToolTip::hideText();
            // The event is always consumed, so a tool tip set on the label itself never shows.
            return true;
        }
        return QLabel::event(e);
    }

private:
    Qt::TextElideMode mode_;
};

} // namespace

QLabel* Label_Elided(const QString& text, Qt::TextElideMode mode, QWidget* parent)
{
    return new elided_label(text, mode, parent);
}
