/*
 * Runs the adjust dialog on a copy of one file's record. Load copies and normalizes the record and
 * fills the controls, and EditFile runs the dialog and writes the copy back only on OK. The
 * dialog's event filter watches both time edits and runs the start or end rule when the user
 * leaves one. Each rule reads the text into the copy through the Adjust_Form_Rules functions and
 * redraws the edits. loading_ keeps the slider handler idle while code sets the slider, and
 * closing_ stops the edit rules once done has begun.
 */
#include "Adjust_Form.h"

#include "Adjust_Form_Rules.h"
#include "Adjust_Form_Texts.h"
#include "Dialog_Window.h"
#include "Gui_Controls_Helpers.h"
#include "Gui_Controls_Theme.h"
#include "Gui_Msg_Form.h"
#include "Modal_Window.h"
#include "string_utils.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

TfrmAdjust* frmAdjust = nullptr;

namespace {

constexpr kv_color kMarkedColor = 0xFFFF0000; // pure blue
constexpr kv_color kGreyColor = 0xFF808080;

// Clock text with hours, minutes and seconds.
constexpr int32_t kClockMode = 1;

QPushButton* MakeButton(const char* caption, int width, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setFixedSize(width, adjust_layout::kButtonHeight);
    // A click does not take the focus from a time edit: the edit's rule then
    // runs only where the button asks for it (OK), never on Cancel.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TfrmAdjust::TfrmAdjust(QWidget* parent) : QDialog(parent)
{
    using namespace adjust_layout;
    setWindowTitle(QString::fromUtf8(adjust_texts::kTitle));
    setAutoFillBackground(true);
    PaintDialogWindow(this);
    Window_Show_Focus(this);

    // Start and end.
    boxStartEnd = new QGroupBox(QString::fromUtf8(adjust_texts::kBoxStartEnd), this);
    boxStartEnd->setFixedWidth(kBoxStartEndWidth);
    Label1 = new QLabel(QString::fromUtf8(adjust_texts::kLabStart), boxStartEnd);
    edStart = new kv_mask_edit(boxStartEnd);
    btnResetStart = MakeButton(adjust_texts::kReset, kButtonWidth, boxStartEnd);
    Label2 = new QLabel(QString::fromUtf8(adjust_texts::kLabEnd), boxStartEnd);
    edEnd = new kv_mask_edit(boxStartEnd);
    btnResetEnd = MakeButton(adjust_texts::kReset, kButtonWidth, boxStartEnd);
    for (kv_mask_edit* edit : {edStart, edEnd}) {
        edit->setFixedWidth(kEditWidth);
        // The dialog filters the edits' events, so that leaving an edit runs its rule in
        // eventFilter.
        edit->installEventFilter(this);
    }
    auto* times = new QGridLayout(boxStartEnd);
    times->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    times->setHorizontalSpacing(kSpacing);
    times->setVerticalSpacing(kSpacing);
    times->setRowStretch(0, 1);
    times->addWidget(Label1, 1, 0);
    times->addWidget(edStart, 1, 1);
    times->addWidget(btnResetStart, 1, 2);
    times->addWidget(Label2, 2, 0);
    times->addWidget(edEnd, 2, 1);
    times->addWidget(btnResetEnd, 2, 2);
    times->setRowStretch(3, 1);
    times->setColumnStretch(0, 1);

    // Volume.
    boxVolume = new QGroupBox(QString::fromUtf8(adjust_texts::kBoxVolume), this);
    trkVolume = new QSlider(Qt::Horizontal, boxVolume);
    lab100 = new QLabel(QString::fromUtf8(adjust_texts::kLab100), boxVolume);
    QPalette grey = lab100->palette();
    grey.setColor(QPalette::WindowText, toQColor(kGreyColor));
    lab100->setPalette(grey);
    labVolume = new QLabel(boxVolume);
    labVolume->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* volume = new QVBoxLayout(boxVolume);
    volume->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    volume->setSpacing(kSpacing);
    volume->addStretch(1);
    volume->addWidget(trkVolume);
    auto* volume_texts = new QHBoxLayout;
    volume_texts->addWidget(lab100);
    volume_texts->addStretch(1);
    volume_texts->addWidget(labVolume);
    volume->addLayout(volume_texts);
    volume->addStretch(1);

    // File name and the buttons.
    // Cut in the middle, so that the start of the name and its extension stay visible.
    labFileName = Label_Elided(QString(), Qt::ElideMiddle, this);
    btnOK = MakeButton(adjust_texts::kOK, kButtonWidth, this);
    btnOK->setDefault(true);
    btnCancel = MakeButton(adjust_texts::kCancel, kButtonWidth, this);

    auto* top = new QHBoxLayout;
    top->setSpacing(kSpacing);
    top->addWidget(boxStartEnd);
    top->addWidget(boxVolume, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kSpacing);
    bottom->addWidget(labFileName, 1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    root->setSpacing(kSpacing);
    root->addLayout(top, 1);
    root->addLayout(bottom);

    setTabOrder(edStart, btnResetStart);
    setTabOrder(btnResetStart, edEnd);
    setTabOrder(edEnd, btnResetEnd);
    setTabOrder(btnResetEnd, trkVolume);
    setTabOrder(trkVolume, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnResetStart, &QPushButton::clicked, this, &TfrmAdjust::btnResetStartClick);
    connect(btnResetEnd, &QPushButton::clicked, this, &TfrmAdjust::btnResetEndClick);
    connect(trkVolume, &QSlider::valueChanged, this, &TfrmAdjust::trkVolumeChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAdjust::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAdjust::reject);

    SetupVolume();
    setFixedSize(kClientWidth, kClientHeight);
}

TfrmAdjust::~TfrmAdjust() = default;

void TfrmAdjust::Load(file_rec& file)
{
    // The caller's record itself is limited first, so even a cancelled edit leaves its trim within
    // the file; the normalization after the copy changes only the copy.
    file.ReclampTrim();
    file_ = file;
    // Never an empty clip from this window, also when the user changes
    // nothing.
    NormalizeTrim(file_);
    // While loading_ is set, setting the slider below makes trkVolumeChange return at once.
    loading_ = true;
    ShowStart();
    ShowEnd();
    SetupVolume();
    ShowVolume();
    ShowFileName();
    loading_ = false;
    // Reset on each Load, because done sets it when the dialog closes and the same window may be
    // loaded again.
    closing_ = false;
}

bool TfrmAdjust::EditFile(file_rec& file)
{
    Load(file);
    // On anything but Accepted, the caller's record keeps what Load left in it.
    if (exec() != QDialog::Accepted)
        return false;
    file = file_;
    return true;
}

// ---------------------------------------------------------------------------
// Times

void TfrmAdjust::ShowTime(kv_mask_edit* edit, double seconds, bool marked)
{
    Control_Set_Time(edit, kClockMode, seconds);
    // Both edits keep room for the hours of a long file, so that a time
    // beyond 99 hours can be typed into either.
    const QString longest = QString::fromStdString(SecondsToClock(kClockMode, file_.duration));
    const QString text = edit->text();
    // The gap between the first colon positions is the number of missing hour digits. If the
    // duration's clock text has its first colon at index 3 and the edit's at index 2, missing is
    // 1, so one '0' is put in front and the mask becomes '000:00:00;_'.
    const qsizetype missing = longest.indexOf(QLatin1Char(':')) - text.indexOf(QLatin1Char(':'));
    if (missing > 0 && text.indexOf(QLatin1Char(':')) > 0) {
        const QString wide = QString(missing, QLatin1Char('0')) + text;
        edit->setInputMask(QString(wide.indexOf(QLatin1Char(':')), QLatin1Char('0')) + QStringLiteral(":00:00;_"));
        edit->setText(wide);
    }
    QPalette colors = edit->palette();
    // A marked time takes kMarkedColor, and an unmarked one takes the dialog's own text colour,
    // which clears an earlier mark.
    colors.setColor(QPalette::Text, marked ? toQColor(kMarkedColor) : palette().color(QPalette::Text));
    edit->setPalette(colors);
}

void TfrmAdjust::ShowStart()
{
    ShowTime(edStart, file_.trim_start, StartMarked(file_));
}

void TfrmAdjust::ShowEnd()
{
    ShowTime(edEnd, file_.trim_end, EndMarked(file_));
}

void TfrmAdjust::edStartExit()
{
    // The default handed to Control_Get_Time is 0. Both edits are redrawn because the start rule
    // may move the end.
    ReadStartTime(file_, Control_Get_Time(edStart, 0));
    ShowStart();
    ShowEnd();
}

void TfrmAdjust::edEndExit()
{
    EndExit(false);
}

void TfrmAdjust::EndExit(bool later)
{
    // Here the default is the file's duration, and the corrected end is shown before any message
    // box opens.
    const bool message = ReadEndTime(file_, Control_Get_Time(edEnd, file_.duration));
    ShowEnd();
    if (!message)
        return;
    const QString text = QString::fromUtf8(adjust_texts::kEndBeforeStart);
    // For a mouse exit, a zero-delay timer shows the box from the event loop; the text is captured
    // by value because the box opens after this call has returned.
    if (later)
        QTimer::singleShot(0, this, [text] { Msg_Error(text); });
    else
        Msg_Error(text);
}

void TfrmAdjust::btnResetStartClick()
{
    // A click leaves the focus in the edit: a time typed into the other edit
    // is read first, as leaving that edit would, and is not drawn over.
    if (focusWidget() == edEnd)
        edEndExit();
    // Resetting the start can move the end through NormalizeTrim, so both edits are redrawn.
    ReadStartTime(file_, 0);
    ShowStart();
    ShowEnd();
}

void TfrmAdjust::btnResetEndClick()
{
    if (focusWidget() == edStart)
        edStartExit();
    // Only the end is set here, so only the end edit is redrawn.
    file_.SetEnd(file_.duration);
    ShowEnd();
}

bool TfrmAdjust::eventFilter(QObject* watched, QEvent* event)
{
    // Once done has begun, focus leaving an edit as the window closes runs no rule, so Cancel or
    // Esc never reads a half-typed time. The event always goes on to the base filter afterwards,
    // so the edit still receives it.
    if (!closing_ && (watched == edStart || watched == edEnd) && UserLeftControl(event)) {
        if (watched == edStart)
            edStartExit();
        else
            EndExit(static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason);
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Volume

void TfrmAdjust::SetupVolume()
{
    // Blocking signals keeps these setters from emitting valueChanged into trkVolumeChange.
    const QSignalBlocker blocker(trkVolume);
    trkVolume->setRange(0, kVolumeMax);
    trkVolume->setTickPosition(QSlider::TicksAbove);
    trkVolume->setTickInterval(kVolumeStep);
    trkVolume->setSingleStep(kVolumeStep);
    trkVolume->setPageStep(kVolumeStep);
}

void TfrmAdjust::ShowVolume()
{
    file_.SetVolume(file_.volume);
    trkVolume->setValue(file_.volume);
    labVolume->setText(QString::number(file_.volume) + QString::fromUtf8(adjust_texts::kPercent));
}

void TfrmAdjust::trkVolumeChange(int position)
{
    if (loading_)
        return;
    // A position below 25 stores 0, and dragging to 38 stores 50.
    file_.volume = SnapVolume(position);
    // loading_ is set for the redraw, so when ShowVolume's setValue emits valueChanged again the
    // handler returns at once; the rollback restores the old value on exit.
    const QScopedValueRollback<bool> loading(loading_, true);
    ShowVolume();
}

// ---------------------------------------------------------------------------
// File name, OK, closing

void TfrmAdjust::ShowFileName()
{
    labFileName->setText(FileNameText(file_.input_path));
}

void TfrmAdjust::btnOKClick()
{
    // The edit being typed into is read (and checked) before the copy is
    // handed back.
    QWidget* focused = focusWidget();
    if (focused == edStart)
        edStartExit();
    else if (focused == edEnd)
        edEndExit();
    accept();
}

void TfrmAdjust::done(int result)
{
    // This is set before the base class closes the dialog, so eventFilter ignores focus losses
    // caused by closing; accept and reject both end up here.
    closing_ = true;
    QDialog::done(result);
}

bool AdjustFile(file_rec& file, QWidget* parent)
{
    return RunModalWindow(frmAdjust, parent, [&](TfrmAdjust& window) { return window.EditFile(file); });
}
