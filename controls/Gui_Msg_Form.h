// The message dialog and the message helpers through which every error,
// warning and question reaches the user.
//
// A helper fills a msg_dlg_rec (caption, text, icon kind, buttons, an
// optional countdown, an optional "Don't ask this question again" flag with
// a remembered answer) and hands it to Msg_Dlg_Show, which builds the modal
// dialog around the text, shows it and releases it. The pressed button's id
// comes back in the record's `result`.
//
// Closing the dialog without a button (the window manager's close, Alt+F4)
// answers as Esc does: the cancel button's id, or the default id when no
// button cancels. So closing a question never picks its default answer when
// the question can be cancelled.
//
// Tests and window tests answer the dialogs through a handler (SetMsgHandler)
// or, most simply, a MsgScript; then no dialog is built and nothing blocks.
#pragma once

#include "Kalv_Var_List.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QFont;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

// Icon kind: the picture and the sound of a dialog. The helpers use 1 to 4;
// 0 and 5 show a picture without a sound.
enum msg_icon : int32_t {
    icon_check = 0,
    icon_information = 1,
    icon_warning = 2,
    icon_error = 3,
    icon_question = 4,
    icon_pause = 5,
};

// The id that a button carries; the dialog answers with the pressed one.
enum msg_button_id : int32_t {
    msg_yes = 1,
    msg_no = 2,
    msg_ok = 3,
    msg_cancel = 4,
};

struct msg_dlg_rec {
    // Columns of `buttons`.
    static constexpr int32_t col_caption = 0; // text (UTF-8)
    static constexpr int32_t col_id = 1;      // integer, msg_button_id
    static constexpr int32_t col_default = 2; // bool: the button answers Enter
    static constexpr int32_t col_cancel = 3;  // bool: the button answers Esc

    QString caption; // window title
    QString text;    // the message; "\n" or "\r\n" break lines
    int32_t icon = 0;
    // One row per button, in display order (see the columns above).
    var_list buttons;
    // Countdown in seconds that presses the button of the default id; 0: none.
    int32_t timeout = 0;
    // The caller's ask-this-question flag, or nullptr. When given, the dialog
    // shows "Don't ask this question again", ticked when the flag is false,
    // and a pressed button stores the box's state back (flag = not ticked).
    bool* ask_again = nullptr;
    // The caller's stored answer, or nullptr. Written on every button press;
    // with a false ask-again flag it answers the question without a dialog.
    int32_t* remembered = nullptr;
    // On input the default id (the button that gets the focus and that the
    // countdown presses); on output the id of the pressed button.
    int32_t result = 0;

    // Prepares the empty button table (4 columns, no rows).
    void Init();
    // Appends a button row.
    void AddButton(const QString& caption, int32_t id, bool is_default, bool is_cancel);
};

// ---------------------------------------------------------------------------
// The helpers

// One "OK" button under the caller's caption and icon. With an ask-again
// flag that is false nothing is shown.
void Msg_OK(const QString& caption, const QString& text, int32_t icon, bool* ask_again = nullptr);
// Msg_OK with the caption "Warning" and the warning icon.
void Msg_Warning(const QString& text, bool* ask_again = nullptr);
// Msg_OK with the caption "Error" and the error icon.
void Msg_Error(const QString& text);
// "Question" with "&Yes" (Enter) and "&No" (Esc); the focus starts on the
// button of `default_id`. Returns msg_yes or msg_no.
int32_t Msg_YesNo(const QString& text, int32_t default_id, bool* ask_again = nullptr, int32_t* remembered = nullptr);
// "Question" with "OK" (Enter) and "Cancel" (Esc) and a countdown of
// `timeout` seconds (0: none) that presses the button of `default_id`.
// Returns msg_ok or msg_cancel.
int32_t Msg_OkCancel(const QString& text, int32_t default_id, int32_t timeout);

// Shows the dialog for a filled record, or answers from the remembered
// answer when the ask-again flag is false. The answer is in `rec.result`.
void Msg_Dlg_Show(msg_dlg_rec& rec);

// Sounds the beep of an icon kind (1 to 4); other kinds are silent.
void Msg_Beep(int32_t icon);

// The caption shown during a countdown: "Question  (14.9 seconds left)".
QString Msg_Countdown_Caption(const QString& caption, int32_t remaining_ms);

// ---------------------------------------------------------------------------
// Layout, as pure arithmetic over the measured text so that it can be checked
// without fonts.

struct msg_layout_rec {
    QRect icon;
    QRect text;
    int button_top = 0;
    std::vector<int> button_left;
    QPoint check; // top left of "Don't ask this question again"
    QSize client;
    bool scroll = false; // the text box is shorter than its text and scrolls
};

constexpr int msg_icon_size = 64;
constexpr int msg_button_width = 80;
constexpr int msg_button_height = 25;
constexpr int msg_button_space = 10;
constexpr int msg_line_height = 29; // the band of the ask-again box
constexpr int msg_min_text_width = 150;

// `measured`: the text's size when wrapped at Msg_Text_Width. `check_size`:
// the ask-again box (ignored unless `ask_again`). `max_client`: the most the
// screen can hold; a taller text box then scrolls, its width growing by
// `scroll_bar_width`.
msg_layout_rec Msg_Layout(QSize measured, int buttons, bool ask_again, QSize check_size, QSize max_client,
                          int scroll_bar_width);

// The width at which a message wraps on a screen this wide: a quarter of it,
// at least 150 pixels.
int Msg_Text_Width(int screen_width);

// Whether the text holds a list: lines indented with blanks (a name on each,
// as the boxes of failed files have).
bool Msg_Is_List(const QString& text);

// The width at which the dialog wraps `text`: Msg_Text_Width, or for a list
// as much more as its longest line needs, up to `room` (what the screen
// holds), so that each entry keeps to a line of its own where it can.
int Msg_Wrap_Width(const QString& text, const QFont& font, int screen_width, int room);

// The size of `text` in `font` wrapped at `width`: at word boundaries, and
// inside a word only where the word alone is wider than `width` (a long
// path). An entry of a list may also break after any "/" of its path, and
// its wrapped lines stand further in than the entry. The dialog draws the
// text with the same rules.
QSize Msg_Measure_Text(const QString& text, const QFont& font, int width);

// The text as the dialog shows it: "\r\n" and lone "\r" break lines.
QString Msg_Display_Text(const QString& text);

// ---------------------------------------------------------------------------
// The dialog

class TfrmMsgDlg : public QDialog {
    Q_OBJECT
public:
    // `rec` must outlive the dialog; the answer is written into it.
    TfrmMsgDlg(msg_dlg_rec& rec, QWidget* parent = nullptr);
    ~TfrmMsgDlg() override;

    // Lays the window out around the record's text; starts the countdown.
    void Build();
    QPushButton* AddButton(const QString& caption, int32_t id, bool is_default, bool is_cancel);
    // One step of the countdown (the timer calls it every 100 ms).
    void TimerTick();

    // What the window is made of, for tests.
    QLabel* icon_image() const { return icon_image_; }
    QTextEdit* text_box() const { return text_box_; }
    QCheckBox* check_dont_show() const { return chkDontShow_; }
    QFrame* line_bottom() const { return lineBottom_; }
    QPushButton* focus_button() const { return focus_button_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    QTimer* countdown_timer() const { return timer_; }
    int32_t remaining() const { return remaining_; }
    const msg_layout_rec& layout() const { return layout_; }

    // Answers as Esc does: the cancel button's id, or the default id when no
    // button cancels.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void ButtonClick(QPushButton* button);

    msg_dlg_rec& rec_;
    QFrame* lineBottom_ = nullptr;
    QCheckBox* chkDontShow_ = nullptr;
    QLabel* icon_image_ = nullptr;
    QTextEdit* text_box_ = nullptr;
    QPushButton* focus_button_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QTimer* timer_ = nullptr;
    int32_t remaining_ = 0;
    int button_top_ = 0;
    msg_layout_rec layout_;
};

// The dialog while Msg_Dlg_Show shows it; nullptr otherwise.
extern TfrmMsgDlg* frmMsgDlg;

// The text that the dialog's box shows, as a copy from it reads.
QString Msg_Box_Text(const TfrmMsgDlg& dialog);

// The picture of an icon kind (0 to 5), `size` pixels square; a null pixmap
// for any other kind.
QPixmap Msg_Icon_Pixmap(int32_t icon, int size);

// ---------------------------------------------------------------------------
// The seam: answering dialogs without showing them

// What a question looked like when it was asked.
struct msg_button {
    QString caption;
    int32_t id = 0;
    bool is_default = false;
    bool is_cancel = false;
    bool operator==(const msg_button&) const = default;
};

struct msg_question {
    QString caption;
    QString text;
    int32_t icon = 0;
    std::vector<msg_button> buttons;
    int32_t default_id = 0;
    int32_t timeout = 0;         // seconds; 0: no countdown
    bool ask_again_shown = false; // "Don't ask this question again" is offered
    bool ask_again_ticked = false; // ... and ticked when the dialog opens
    bool has_remembered = false;  // the caller keeps a remembered answer
};

msg_question Msg_Question(const msg_dlg_rec& rec);

// How the user ended a dialog.
struct msg_reply {
    enum class how {
        press,   // pressed the button of `id`
        close,   // closed the window without a button
        timeout, // let the countdown run out
    };
    how kind = how::close;
    int32_t id = 0;
    // For press and timeout: the state of "Don't ask this question again";
    // unset leaves it as the dialog opened.
    std::optional<bool> ticked;

    static msg_reply Press(int32_t id, std::optional<bool> ticked = std::nullopt) { return {how::press, id, ticked}; }
    static msg_reply Close() { return {how::close, 0, std::nullopt}; }
    static msg_reply Timeout(std::optional<bool> ticked = std::nullopt) { return {how::timeout, 0, ticked}; }
};

// Answers every dialog instead of showing it. The reply is applied by the
// rules of the real dialog: a press of an id that no button carries, or a
// timeout without a countdown or without a button of the default id, counts
// as a close. The beep still sounds. An empty handler restores the dialog.
using msg_handler_func = std::function<msg_reply(const msg_question&)>;
void SetMsgHandler(msg_handler_func handler);

// Answers the dialogs from a list of replies while it lives, and records
// every question asked with the answer it got. Questions beyond the list are
// answered as a close (the safe answer) and marked unscripted.
class MsgScript {
public:
    struct asked_rec : msg_question {
        int32_t answer = 0; // the record's result afterwards
        bool scripted = true;
    };

    MsgScript();
    ~MsgScript();
    MsgScript(const MsgScript&) = delete;
    MsgScript& operator=(const MsgScript&) = delete;

    MsgScript& Reply(const msg_reply& reply);
    MsgScript& Press(int32_t id, std::optional<bool> ticked = std::nullopt);
    MsgScript& Close();
    MsgScript& Timeout();

    // Replies not used yet.
    size_t Pending() const { return replies_.size(); }
    // Questions that found no reply.
    size_t Unscripted() const;

    std::vector<asked_rec> asked;

private:
    std::deque<msg_reply> replies_;
    msg_handler_func previous_;
};
