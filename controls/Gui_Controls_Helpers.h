// Plain routines that drive standard Qt widgets for the windows and the
// themed controls: the cursor, sounds, enabling groups of controls with
// matching colours, screen scaling, placing a window on its monitor,
// filling a combo box from a row table, numbers and clock times in edits,
// and handing a designed widget over to its themed replacement. None keeps
// state of its own beyond the cursor; all run on the GUI thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

class QComboBox;
class QLabel;
class QSize;
class QWidget;
struct var_list;

// ---------------------------------------------------------------------------
// Pictures.

// The SVG file drawn to fill `size` pixels on a transparent image; the image
// stays transparent when the file cannot be read, and `valid` (if given)
// tells which.
QImage Svg_Image(const QString& file, const QSize& size, bool* valid = nullptr);

// ---------------------------------------------------------------------------
// Cursor. The busy cursor is one application override cursor that is never
// stacked: Cursor_Busy twice and Cursor_Default once leave no override.

// Back to the normal cursor; returns the cursor that was set before
// (Qt::ArrowCursor for the normal one).
Qt::CursorShape Cursor_Default();
// The hourglass; returns the cursor that was set before.
Qt::CursorShape Cursor_Busy();
// The mouse position in screen coordinates (on Wayland: the last one this
// program saw). Always true.
bool Cursor_Pos(QPoint& pos);

// ---------------------------------------------------------------------------
// Sounds, through the desktop entry point of os_utils, so tests record them.

// Plays the sound file and returns at once; a sound still playing from an
// earlier call stops. A missing file, or no player, sounds the system's
// default beep instead.
void Sound_Play(const QString& file);

enum class kv_beep { information, warning, error, question };
// The system's sound for a kind of message; the plain beep when the desktop
// has none.
void Sound_Beep(kv_beep kind);
// The desktop target text of a beep kind: "information", "warning", "error"
// or "question".
QString Beep_Name(kv_beep kind);

// Test seam: what sounds the plain beep (QApplication::beep by default; an
// empty function restores it).
void SetFallbackBeep(std::function<void()> beep);

// ---------------------------------------------------------------------------
// Enabling controls

// The background of an input control: the palette's Base colour when
// enabled, its Button colour when not.
QColor Enabled_Color(bool enabled);
// Enables or disables one control. Edits, spin boxes, combo boxes and list
// views also get Enabled_Color as their background; check boxes, radio
// buttons, labels, push and tool buttons and the themed controls are only
// enabled or disabled; any other widget (a plain panel, a group box) is left
// as it is, so that Qt does not disable its children with it.
void Control_Enable(QWidget* control, bool enabled);
// Control_Enable on the container and on every widget inside it, depth
// first, in the order of their creation.
void Controls_Enable(QWidget* container, bool enabled);

// The contrast of two colours as the readability rules measure it, from 1
// (the same brightness) to 21 (black on white); alpha is ignored.
double Contrast_Ratio(const QColor& a, const QColor& b);
// Text that can be read: `color` itself when it stands at least `least`
// against every one of `backgrounds`, else the first mix of it toward
// `toward` (in steps of a twentieth) that does; `toward` when none does.
QColor Readable_Color(const QColor& color, const QColor& toward, std::initializer_list<QColor> backgrounds,
                      double least = 4.5);

// The right edge of a control in its parent's coordinates.
int32_t Control_Right(const QWidget* control);

// ---------------------------------------------------------------------------
// Screen and windows

// size × ppi ÷ 96, truncated toward zero.
int32_t scale_dpi(int32_t size, int32_t ppi);
// scale_dpi at the primary screen's logical DPI (96 under Qt's own high-DPI
// scaling, so the size is kept there).
int32_t Scale_DPI(int32_t size);

// The work area of the monitor that holds the point, or else of the
// nearest one, or else of the primary one. Empty without any screen.
QRect Monitor_Workarea_At(const QPoint& point);
// Monitor_Workarea_At for the control's top-left corner (a window's frame
// corner; a child's corner on the screen).
QRect Monitor_Workarea_Of(const QWidget* control);
// Moves and sizes a window, frame included, and brings it to the front. A
// widget that is no window is only given the geometry in its parent.
void Window_Set_Pos(QWidget* window, int32_t x, int32_t y, int32_t width, int32_t height);
void Window_Set_Rect(QWidget* window, const QRect& rect);
// The wanted size shrunk to the work area and centred in it, each of width
// and height on its own.
QRect Window_Fit_Rect(const QRect& workarea, int32_t width, int32_t height);
// Gives the window (frame included) the wanted size, shrunk to its monitor's
// work area, centred there. A maximised or full-screen window is made
// normal first.
void Window_Fit_Center(QWidget* window, int32_t width, int32_t height);
// Shows where the keyboard focus is from the moment the window opens. The
// style draws focus frames only once a key has moved the focus, and a
// window forgets that each time it is shown. A push button of the window
// shows its focus as a ring inside it, apart from the default button's frame.
void Window_Show_Focus(QWidget* window);

// ---------------------------------------------------------------------------
// Values in controls

// Makes the combo box a drop-down list of the table's first column and
// selects the first row (no row: empty, no selection). No signal is sent.
void Combo_Fill(QComboBox* combo, const var_list& table);

// The text that a control shows: an edit's or combo box's text, a spin
// box's text, a label's or button's caption; a masked edit's text with its
// blanks. The empty text for a widget without one.
QString Control_Text(const QWidget* control);
void Control_Set_Text(QWidget* control, const QString& text);
// A label that shows `text` as it stands, never as markup (file names, say).
QLabel* Label_Plain(const QString& text, QWidget* parent);
// A one-line plain label that shows a text too long for it cut with "…"
// (at `mode`'s place) and the whole text as its tool tip.
QLabel* Label_Elided(const QString& text, Qt::TextElideMode mode, QWidget* parent);

// The value in plain decimal.
void Control_Set_Int(QWidget* control, int32_t value);
// The integer at the start of the text (a sign and ASCII digits, nothing
// before them), else the default: also for a lone sign and for a value
// outside 32 bits.
int32_t Control_Get_Int(const QWidget* control, int32_t def);

// Writes the seconds as clock text (SecondsToClock of the mode). A masked
// edit first gets the mask of that text's shape, so 100 hours and more
// widen the hour field instead of losing digits.
void Control_Set_Time(QWidget* control, int32_t mode, double seconds);
// Seconds from the text: clock text when it holds ":", else a plain number;
// the default for anything unreadable, a half-filled masked edit included.
double Control_Get_Time(const QWidget* control, double def);

// A line edit for clock times; Control_Set_Time gives it its mask.
class kv_mask_edit : public QLineEdit {
    Q_OBJECT
public:
    explicit kv_mask_edit(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------------------
// Replacing a designed widget by a themed one

// Hands the source's common properties to its replacement: geometry, its
// action (to a destination with an invokable setAction(QAction*)), its place
// in a layout with size policy and limits, tool tip, parent (the destination
// shows unless the source or the action it now follows was hidden), and its
// place in the tab order.
// Caption, font, colours and the enabled state are the caller's.
void Control_Copy_Props(QWidget* source, QWidget* destination);
// Moves every direct child widget of the source to the new parent, in
// order, keeping its geometry and visibility.
void Control_Move_Children(QWidget* source, QWidget* new_parent);
