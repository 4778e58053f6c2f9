/*
 * Runs a message box described by a msg_dlg_rec: caption, text, icon, a four-column button table,
 * an optional countdown, an optional "don't ask again" flag and a remembered answer. Msg_Dlg_Show
 * first returns the remembered answer when the user chose not to be asked. Otherwise it hands a
 * msg_question to an installed handler and maps the reply through Resolve and Apply, or it builds
 * a TfrmMsgDlg and runs it modally. Build measures the text with the same document settings the
 * box uses and lays out icon, text, buttons and check box through Msg_Layout. ButtonClick writes
 * the answer, the ask-again flag and the remembered answer back through the caller's record.
 * MsgScript installs a handler that answers from a queue and logs each question.
 */
#include "Gui_Msg_Form.h"

#include "Basic.h"
#include "Gui_Controls_Helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// Set to the running dialog and restored to the previous value when it ends, so after a nested
// dialog the outer one is current again.
TfrmMsgDlg* frmMsgDlg = nullptr;

namespace {

const char* const kDontAsk = "Don't ask this question again";
constexpr int kIconLeft = 20;
constexpr int kIconTop = 15;
constexpr int kGap = 20;
constexpr int kCountdownStep = 100; // ms

// While empty, Msg_Dlg_Show builds the real dialog.
msg_handler_func& Handler()
{
    static msg_handler_func handler;
    return handler;
}

QFont MessageFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

// What a reply comes to: whether a button was pressed (so the ask-again flag
// and the remembered answer are written), which id, and the box's state.
struct msg_outcome {
    bool pressed = false;
    int32_t id = 0;
    bool ticked = false;
};

// A reply without a tick state takes the box's initial state. A press counts only for an existing
// button, and a timeout only when the question had one and its default id is a button; anything
// else falls to the cancel rule below. Example: for Yes and No with No as cancel, Press(99)
// matches no button, so No is pressed.
msg_outcome Resolve(const msg_question& q, const msg_reply& reply)
{
    const auto has = [&](int32_t id) {
        return std::any_of(q.buttons.begin(), q.buttons.end(), [id](const msg_button& b) { return b.id == id; });
    };
    const bool ticked = reply.ticked.value_or(q.ask_again_ticked);
    switch (reply.kind) {
    case msg_reply::how::press:
        if (has(reply.id))
            return {true, reply.id, ticked};
        break;
    case msg_reply::how::timeout:
        if (q.timeout > 0 && has(q.default_id))
            return {true, q.default_id, ticked};
        break;
    case msg_reply::how::close:
        break;
    }
    // Closed without a button: as Esc, which presses the cancel button (the
    // last one flagged, as the last flag set wins in the dialog).
    for (auto it = q.buttons.rbegin(); it != q.buttons.rend(); ++it)
        if (it->is_cancel)
            return {true, it->id, ticked};
    // Without a cancel button nothing is pressed; Apply then writes nothing, so the record keeps
    // its preset result.
    return {false, q.default_id, ticked};
}

void Apply(msg_dlg_rec& rec, const msg_outcome& outcome)
{
    if (!outcome.pressed)
        return;
    rec.result = outcome.id;
    // A ticked box means "don't ask again", hence the negation.
    if (rec.ask_again)
        *rec.ask_again = !outcome.ticked;
    if (rec.remembered)
        *rec.remembered = rec.result;
}

const char* IconFile(int32_t icon)
{
    switch (icon) {
    case icon_check: return ":/icons/msg_check.svg";
    case icon_information: return ":/icons/msg_information.svg";
    case icon_warning: return ":/icons/msg_warning.svg";
    case icon_error: return ":/icons/msg_error.svg";
    case icon_question: return ":/icons/msg_question.svg";
    case icon_pause: return ":/icons/msg_pause.svg";
    default: return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Record

void msg_dlg_rec::Init()
{
    // AddButton writes rows of caption, id, default flag and cancel flag.
    buttons.Init(4);
}

void msg_dlg_rec::AddButton(const QString& caption, int32_t id, bool is_default, bool is_cancel)
{
    if (buttons.col_count != 4)
        buttons.Init(4);
    buttons.AddRow({caption.toStdString(), id, is_default, is_cancel});
}

namespace {

// The buttons of the record's table. A table narrower than four columns
// (filled without Init) reads its missing cells as empty.
std::vector<msg_button> Msg_Buttons(const var_list& table)
{
    std::vector<msg_button> buttons;
    // row_count is clamped at 0 and to the rows actually stored, so a negative or too large count
    // reads no missing rows.
    const size_t rows = std::min(static_cast<size_t>(std::max(table.row_count, 0)), table.rows.size());
    for (size_t i = 0; i < rows; ++i) {
        const var_list_row& row = table.rows[i];
        const auto cell = [&row](int32_t col) {
            return static_cast<size_t>(col) < row.size() ? row[static_cast<size_t>(col)] : Variant();
        };
        buttons.push_back({QString::fromStdString(cell(msg_dlg_rec::col_caption).ToText()),
                           static_cast<int32_t>(cell(msg_dlg_rec::col_id).ToInt()),
                           cell(msg_dlg_rec::col_default).ToBool(), cell(msg_dlg_rec::col_cancel).ToBool()});
    }
    return buttons;
}

} // namespace

msg_question Msg_Question(const msg_dlg_rec& rec)
{
    msg_question q;
    q.caption = rec.caption;
    q.text = rec.text;
    q.icon = rec.icon;
    q.buttons = Msg_Buttons(rec.buttons);
    // The preset result serves as the default id: it picks the focused button, it is what the
    // countdown presses, and it is returned unchanged when nothing is pressed.
    q.default_id = rec.result;
    q.timeout = rec.timeout;
    q.ask_again_shown = rec.ask_again != nullptr;
    // ask_again is true while the user still wants to be asked, so the box starts ticked only when
    // it is false.
    q.ask_again_ticked = rec.ask_again && !*rec.ask_again;
    q.has_remembered = rec.remembered != nullptr;
    return q;
}

// ---------------------------------------------------------------------------
// Helpers

void Msg_OK(const QString& caption, const QString& text, int32_t icon, bool* ask_again)
{
    // Returns here because Msg_Dlg_Show skips a dialog only when a remembered answer exists as
    // well, and this call has none.
    if (ask_again && !*ask_again)
        return;
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = caption;
    rec.text = text;
    rec.icon = icon;
    // The single OK button is both default and cancel, so Esc and closing the window also answer
    // OK.
    rec.AddButton(QStringLiteral("OK"), msg_ok, true, true);
    rec.ask_again = ask_again;
    rec.result = msg_ok;
    Msg_Dlg_Show(rec);
}

void Msg_Warning(const QString& text, bool* ask_again)
{
    Msg_OK(QStringLiteral("Warning"), text, icon_warning, ask_again);
}

void Msg_Error(const QString& text)
{
    Msg_OK(QStringLiteral("Error"), text, icon_error, nullptr);
}

int32_t Msg_YesNo(const QString& text, int32_t default_id, bool* ask_again, int32_t* remembered)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = QStringLiteral("Question");
    rec.text = text;
    rec.icon = icon_question;
    rec.AddButton(QStringLiteral("&Yes"), msg_yes, true, false);
    rec.AddButton(QStringLiteral("&No"), msg_no, false, true);
    rec.ask_again = ask_again;
    rec.remembered = remembered;
    // Example: default_id msg_no focuses No; since No is the cancel button, closing the dialog
    // also gives msg_no.
    rec.result = default_id;
    Msg_Dlg_Show(rec);
    return rec.result;
}

int32_t Msg_OkCancel(const QString& text, int32_t default_id, int32_t timeout)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = QStringLiteral("Question");
    rec.text = text;
    rec.icon = icon_question;
    rec.AddButton(QStringLiteral("OK"), msg_ok, true, false);
    rec.AddButton(QStringLiteral("Cancel"), msg_cancel, false, true);
    // When the countdown runs out it presses the button whose id is default_id; if no button has
    // that id, it ends with nothing pressed and default_id is returned.
    rec.timeout = timeout;
    rec.result = default_id;
    Msg_Dlg_Show(rec);
    return rec.result;
}

void Msg_Dlg_Show(msg_dlg_rec& rec)
{
    // Needs both pointers: the remembered answer is returned with no dialog and no beep.
    if (rec.ask_again && !*rec.ask_again && rec.remembered) {
        rec.result = *rec.remembered;
        return;
    }
    // A handler replaces the dialog entirely; the beep still sounds, as FormShow would make it.
    if (const msg_handler_func& handler = Handler()) {
        Msg_Beep(rec.icon);
        const msg_question q = Msg_Question(rec);
        Apply(rec, Resolve(q, handler(q)));
        return;
    }

    // The dialog sits over the window the user works in.
    QWidget* parent = QApplication::activeModalWidget();
    // Prefers an open modal dialog, then the active window; with neither, the dialog has no
    // parent.
    if (!parent)
        parent = QApplication::activeWindow();
    // Released in every case; the parent may also take the dialog with it
    // while it runs.
    struct release {
        QPointer<TfrmMsgDlg> dialog;
        TfrmMsgDlg* previous;
        ~release()
        {
            delete dialog.data();
            frmMsgDlg = previous;
        }
    } guard{new TfrmMsgDlg(rec, parent), frmMsgDlg};
    frmMsgDlg = guard.dialog;
    guard.dialog->Build();
    // Blocks until a button, the countdown or reject calls done(); answers reach the caller
    // through the record.
    guard.dialog->exec();
}

void Msg_Beep(int32_t icon)
{
    switch (icon) {
    case icon_information: Sound_Beep(kv_beep::information); break;
    case icon_warning: Sound_Beep(kv_beep::warning); break;
    case icon_error: Sound_Beep(kv_beep::error); break;
    case icon_question: Sound_Beep(kv_beep::question); break;
    default: break;
    }
}

QString Msg_Countdown_Caption(const QString& caption, int32_t remaining_ms)
{
    // The seconds are shown with one decimal, from milliseconds divided by 1000.
    return caption + QStringLiteral("  (") + QString::fromStdString(FixedToText(remaining_ms / 1000.0, 1)) +
           QStringLiteral(" seconds left)");
}

// ---------------------------------------------------------------------------
// Layout

int Msg_Text_Width(int screen_width)
{
    // A quarter of the screen, but never less than msg_min_text_width; a screen width of 0 gives
    // the minimum.
    return std::max(screen_width / 4, msg_min_text_width);
}

msg_layout_rec Msg_Layout(QSize measured, int buttons, bool ask_again, QSize check_size, QSize max_client,
                          int scroll_bar_width)
{
    msg_layout_rec l;
    l.icon = QRect(kIconLeft, kIconTop, msg_icon_size, msg_icon_size);
    // The 20 is the box's 10-pixel document margin on each side.
    int width = std::max(measured.width() + 20, msg_min_text_width);
    int height = measured.height() + 20;
    const int band = ask_again ? msg_line_height : 0;

    // A text taller than the screen scrolls, so that the buttons stay on it.
    const int below = kGap + msg_button_height + kGap + band;
    // The room for the text is the client height minus the icon's top offset and everything below
    // the text, but never less than the icon size. A taller text is cut to that height and
    // scrolls, and the width grows by the scroll bar so that the bar does not cover the text.
    const int max_height = std::max(max_client.height() - kIconTop - below, msg_icon_size);
    if (height > max_height) {
        height = max_height;
        width += scroll_bar_width;
        l.scroll = true;
    }

    const int left = l.icon.left() + msg_icon_size + kGap;
    int top = l.icon.top();
    // A text lower than the icon is centred on it vertically.
    if (height < msg_icon_size)
        top += (msg_icon_size - height) / 2;
    l.text = QRect(left, top, width, height);

    // The buttons sit a gap below the text, but never higher than the icon's bottom.
    l.button_top = std::max(top + height + kGap, l.icon.top() + msg_icon_size);
    const int step = msg_button_width + msg_button_space;
    const int total = buttons * step - msg_button_space;
    const int text_right = left + width;
    // The button row is centred between the icon's left edge and the text's right edge, but never
    // starts left of the text.
    int x = std::max(l.icon.left() + (text_right - l.icon.left() - total) / 2, left);
    for (int i = 0; i < buttons; ++i, x += step)
        l.button_left.push_back(x);

    // Wide enough for the text or for the button row plus 20, whichever is wider, plus a gap on
    // the right; the check box needs 10 pixels on each side.
    int client_width = left + std::max(width, total + 20) + kGap;
    if (ask_again)
        client_width = std::max(client_width, 10 + check_size.width() + 10);
    const int client_height = l.button_top + msg_button_height + kGap + band;
    l.client = QSize(client_width, client_height);
    // The check box is centred vertically in the bottom band, which is msg_line_height high.
    l.check = QPoint(10, client_height - msg_line_height + (msg_line_height - check_size.height()) / 2);
    return l;
}

QString Msg_Display_Text(const QString& text)
{
    QString shown = text;
    // CR LF must be replaced before a lone CR; otherwise each CR LF would become two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

namespace {

// A break opportunity of no width: a path in a list may break after any
// "/", also before a "." or between digits, where the line breaker would not.
constexpr QChar kBreakHere(0x200B);
// Wrapped lines of a list entry stand this many blanks further in than the
// entry itself, so that each entry stays apart from the next.
constexpr int kHangingBlanks = 4;

int LeadingBlanks(QStringView line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// An entry of a list: a line indented with blanks.
bool IsEntry(QStringView line)
{
    const int blanks = LeadingBlanks(line);
    // A line of blanks only is no entry, and neither is a line that starts without a blank.
    return blanks > 0 && blanks < line.size();
}

// The text as the box holds it: entries may break after every "/".
QString BoxText(const QString& text)
{
    QStringList lines = Msg_Display_Text(text).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (IsEntry(line))
            line.replace(QLatin1Char('/'), QStringLiteral("/") + kBreakHere);
    return lines.join(QLatin1Char('\n'));
}

// Fills a document with the text as the dialog shows it: wrapped at word
// boundaries (anywhere only inside a word wider than the box), each entry's
// wrapped lines indented further than the entry.
void FillDocument(QTextDocument& doc, const QString& text, const QFont& font)
{
    doc.setDefaultFont(font);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    // The text is set after the wrap option. Each entry block then gets a hanging indent.
    doc.setPlainText(BoxText(text));
    const QFontMetricsF metrics(font);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!IsEntry(block.text()))
            continue;
        // The left margin is the entry's own blanks plus four more, and the negative text indent
        // moves the first line back to the block's left. The first line therefore keeps its
        // blanks, and wrapped lines start four blanks further in.
        const qreal hang = metrics.horizontalAdvance(QString(LeadingBlanks(block.text()) + kHangingBlanks, ' '));
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(hang);
        format.setTextIndent(-hang);
        QTextCursor(block).setBlockFormat(format);
    }
}

// The box's text: plain, selectable, and copied without the break marks.
class MsgTextBox : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        // Break marks are removed, so copied text matches what was given.
        data->setText(textCursor().selection().toPlainText().remove(kBreakHere));
        return data;
    }
};

} // namespace

QSize Msg_Measure_Text(const QString& text, const QFont& font, int width)
{
    QTextDocument doc;
    // Margin 0 here; the box's 20 pixels are added by Msg_Layout and by Build.
    doc.setDocumentMargin(0);
    FillDocument(doc, text, font);
    doc.setTextWidth(width);
    // idealWidth is the widest laid-out line and can be narrower than the wrap width; both sizes
    // are rounded up to whole pixels.
    return QSize(static_cast<int>(std::ceil(doc.idealWidth())), static_cast<int>(std::ceil(doc.size().height())));
}

bool Msg_Is_List(const QString& text)
{
    const QStringList lines = Msg_Display_Text(text).split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return IsEntry(line); });
}

int Msg_Wrap_Width(const QString& text, const QFont& font, int screen_width, int room)
{
    const int quarter = Msg_Text_Width(screen_width);
    if (!Msg_Is_List(text))
        return quarter;
    // Each entry on a line of its own where the screen has the room.
    const int longest = Msg_Measure_Text(text, font, QWIDGETSIZE_MAX).width();
    // A list is as wide as its longest unwrapped entry, capped at the room and never narrower than
    // the quarter-screen width.
    return std::max(quarter, std::min(longest, room));
}

QString Msg_Box_Text(const TfrmMsgDlg& dialog)
{
    // Empty before Build makes the box.
    return dialog.text_box() ? dialog.text_box()->toPlainText().remove(kBreakHere) : QString();
}

QPixmap Msg_Icon_Pixmap(int32_t icon, int size)
{
    const char* file = IconFile(icon);
    if (!file)
        return {};
    bool valid = false;
    // An unknown icon or a failed render gives an empty pixmap, and the label then shows nothing.
    const QImage image = Svg_Image(QString::fromLatin1(file), QSize(size, size), &valid);
    if (!valid)
        return {};
    return QPixmap::fromImage(image);
}

// ---------------------------------------------------------------------------
// The dialog

TfrmMsgDlg::TfrmMsgDlg(msg_dlg_rec& rec, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), rec_(rec)
{
    lineBottom_ = new QFrame(this);
    lineBottom_->setFrameShape(QFrame::HLine);
    lineBottom_->setFrameShadow(QFrame::Sunken);
    lineBottom_->hide();
    chkDontShow_ = new QCheckBox(QString::fromLatin1(kDontAsk), this);
    chkDontShow_->hide();
    Window_Show_Focus(this);
}

TfrmMsgDlg::~TfrmMsgDlg() = default;

void TfrmMsgDlg::Build()
{
    setWindowTitle(rec_.caption);

    // Without a parent the primary screen is used. Without any screen the width is 0, which gives
    // the minimum text width, and the client size is unbounded.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int screen_width = screen ? screen->geometry().width() : 0;
    // Room for the window frame and title on the screen's work area.
    const QSize max_client = screen ? screen->availableGeometry().size() - QSize(40, 80) : QSize(INT_MAX, INT_MAX);

    const QFont font = MessageFont();
    // A list may be as wide as the screen holds, with room for a scroll bar:
    // the icon's column, the box's margins and the window's own on the right.
    const int scroll_width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A list's room is the client width less the icon column, the box's 20 pixels of margin, the
    // right gap and a scroll bar.
    const int room = max_client.width() - (kIconLeft + msg_icon_size + kGap) - 20 - kGap - scroll_width;
    const int wrap_width = Msg_Wrap_Width(rec_.text, font, screen_width, room);
    const QSize measured = Msg_Measure_Text(rec_.text, font, wrap_width);

    // The text box: plain text, never rich text, selectable, on the dialog's
    // own colour, drawn by the rules it was measured with.
    text_box_ = new MsgTextBox(this);
    text_box_->setReadOnly(true);
    text_box_->setAcceptRichText(false);
    text_box_->setFrameShape(QFrame::NoFrame);
    text_box_->setFocusPolicy(Qt::ClickFocus);
    text_box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_box_->setFont(font);
    text_box_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The document's margin is the 10 pixels around the text in its box.
    text_box_->document()->setDocumentMargin(10);
    text_box_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The box wraps at the measured width plus its margins, with the font and document options
    // Msg_Measure_Text used, so lines break at the same points.
    text_box_->setLineWrapColumnOrWidth(measured.width() + 20);
    QPalette palette = text_box_->palette();
    // Base takes the Window colour in every group, so the box matches the dialog's background.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    text_box_->setPalette(palette);
    FillDocument(*text_box_->document(), rec_.text, font);

    const std::vector<msg_button> buttons = Msg_Buttons(rec_.buttons);
    const int rows = static_cast<int>(buttons.size());
    const bool ask_again = rec_.ask_again != nullptr;
    layout_ = Msg_Layout(measured, rows, ask_again, chkDontShow_->sizeHint(), max_client, scroll_width);
    if (layout_.scroll)
        text_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_box_->setGeometry(layout_.text);

    icon_image_ = new QLabel(this);
    icon_image_->setPixmap(Msg_Icon_Pixmap(rec_.icon, msg_icon_size));
    icon_image_->setGeometry(layout_.icon);

    // Reset so that AddButton picks the first button whose id equals the preset result.
    focus_button_ = nullptr;
    button_top_ = layout_.button_top;
    for (const msg_button& button : buttons)
        AddButton(button.caption, button.id, button.is_default, button.is_cancel);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->move(layout_.button_left[i], button_top_);

    if (ask_again) {
        chkDontShow_->setChecked(!*rec_.ask_again);
        chkDontShow_->setGeometry(QRect(layout_.check, chkDontShow_->sizeHint()));
        lineBottom_->setGeometry(0, layout_.client.height() - msg_line_height, layout_.client.width(), 2);
    }
    lineBottom_->setVisible(ask_again);
    chkDontShow_->setVisible(ask_again);
    // Tab goes from the buttons on to the box.
    if (!buttons_.empty())
        QWidget::setTabOrder(buttons_.back(), chkDontShow_);

    setFixedSize(layout_.client);

    if (rec_.timeout > 0) {
        // Converted to milliseconds in 64 bits and capped at INT32_MAX, about 24.8 days. Example:
        // 3000000 seconds would overflow 32 bits and is capped.
        remaining_ = static_cast<int32_t>(std::min<int64_t>(int64_t(rec_.timeout) * 1000, INT32_MAX));
        timer_ = new QTimer(this);
        timer_->setInterval(kCountdownStep);
        connect(timer_, &QTimer::timeout, this, &TfrmMsgDlg::TimerTick);
        timer_->start();
    }
}

QPushButton* TfrmMsgDlg::AddButton(const QString& caption, int32_t id, bool is_default, bool is_cancel)
{
    auto* button = new QPushButton(caption, this);
    button->setGeometry(0, button_top_, msg_button_width, msg_button_height);
    button->setProperty("msg_id", id);
    button->setProperty("msg_cancel", is_cancel);
    button->setDefault(is_default);
    connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
    buttons_.push_back(button);
    // Only the first button with the preset id gets focus.
    if (!focus_button_ && rec_.result == id)
        focus_button_ = button;
    return button;
}

void TfrmMsgDlg::ButtonClick(QPushButton* button)
{
    // The timer is stopped first, so no later tick presses another button.
    if (timer_)
        timer_->stop();
    rec_.result = button->property("msg_id").toInt();
    if (rec_.ask_again)
        *rec_.ask_again = !chkDontShow_->isChecked();
    if (rec_.remembered)
        *rec_.remembered = rec_.result;
    done(QDialog::Accepted);
}

void TfrmMsgDlg::TimerTick()
{
    if (!timer_)
        return;
    if (remaining_ <= 0) {
        timer_->stop();
        return;
    }
    // 100 ms per tick: a 5-second countdown takes 50 ticks, and the title is updated each time. At
    // zero with no focus button nothing is pressed, and the next tick stops the timer.
    remaining_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t(remaining_) - timer_->interval(), 0, INT32_MAX));
    setWindowTitle(Msg_Countdown_Caption(rec_.caption, remaining_));
    if (remaining_ <= 0 && focus_button_)
        ButtonClick(focus_button_);
}

void TfrmMsgDlg::reject()
{
    // Esc with a cancel button and closing the window end here. The last button flagged cancel is
    // pressed, matching Resolve; without one the dialog is rejected and the preset result stays.
    QPushButton* cancel = nullptr;
    for (QPushButton* button : buttons_)
        if (button->property("msg_cancel").toBool())
            cancel = button;
    if (cancel) {
        ButtonClick(cancel);
        return;
    }
    if (timer_)
        timer_->stop();
    done(QDialog::Rejected);
}

void TfrmMsgDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc answers only through a cancel button; without one it does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        const bool can_cancel = std::any_of(buttons_.begin(), buttons_.end(),
                                            [](QPushButton* b) { return b->property("msg_cancel").toBool(); });
        if (can_cancel)
            reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMsgDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore. Only a show
    // made by the program beeps and sets focus.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMsgDlg::FormShow()
{
    Msg_Beep(rec_.icon);
    // Focus goes to the preset answer's button, but only while it is enabled.
    if (focus_button_ && focus_button_->isEnabled())
        focus_button_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------
// The seam

void SetMsgHandler(msg_handler_func handler)
{
    Handler() = std::move(handler);
}

MsgScript::MsgScript() : previous_(Handler())
{
    // The handler captures this, so the MsgScript must stay alive at that address while questions
    // are asked. With an empty queue the reply is Close and the log entry is marked unscripted;
    // each entry records the id Resolve gives for the reply.
    SetMsgHandler([this](const msg_question& q) {
        asked_rec rec;
        static_cast<msg_question&>(rec) = q;
        msg_reply reply = msg_reply::Close();
        if (replies_.empty()) {
            rec.scripted = false;
        } else {
            reply = replies_.front();
            replies_.pop_front();
        }
        rec.answer = Resolve(q, reply).id;
        asked.push_back(rec);
        return reply;
    });
}

MsgScript::~MsgScript()
{
    // Restores the handler found at construction, so scripts can nest.
    SetMsgHandler(std::move(previous_));
}

MsgScript& MsgScript::Reply(const msg_reply& reply)
{
    replies_.push_back(reply);
    return *this;
}

MsgScript& MsgScript::Press(int32_t id, std::optional<bool> ticked)
{
    return Reply(msg_reply::Press(id, ticked));
}

MsgScript& MsgScript::Close()
{
    return Reply(msg_reply::Close());
}

MsgScript& MsgScript::Timeout()
{
    return Reply(msg_reply::Timeout());
}

size_t MsgScript::Unscripted() const
{
    // Questions answered by the fallback Close because the queue was empty.
    return static_cast<size_t>(std::count_if(asked.begin(), asked.end(), [](const asked_rec& r) { return !r.scripted; }));
}
