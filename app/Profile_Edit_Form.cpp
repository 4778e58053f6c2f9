// The format editor's window, its set-up, the description and saving. The
// video and audio controls are in Profile_Edit_Form_Options.cpp.
#include "Profile_Edit_Form.h"

#include "Dialog_Window.h"
#include "Gui_Controls_Helpers.h"
#include "Gui_Controls_Pickers.h"
#include "Modal_Window.h"
#include "Profile_Edit_Form_Texts.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmEditFormat* frmEditFormat = nullptr;

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TfrmEditFormat::TfrmEditFormat(QWidget* parent) : QDialog(parent)
{
    BuildComponents();
    Window_Show_Focus(this);
}

TfrmEditFormat::~TfrmEditFormat() = default;

void TfrmEditFormat::BuildComponents()
{
    using namespace edit_format_layout;
    setWindowTitle(Text(edit_format_texts::kTitle));
    setAutoFillBackground(true);
    PaintDialogWindow(this);

    // Name.
    boxName = new QGroupBox(Text(edit_format_texts::kBoxName), this);
    boxName->setFixedSize(kBoxWidth, kNameBoxHeight);
    edName = new QLineEdit(boxName);
    edName->setFixedWidth(kNameWidth);
    // The 64-character limit is only the starting value: EditFormatSetup raises it for a longer
    // stored description.
    edName->setMaxLength(kDescriptionLength);
    labFormatBase = new QLabel(boxName);
    // Plain text, so a base-format caption holding markup characters shows as typed.
    labFormatBase->setTextFormat(Qt::PlainText);
    auto* name = new QVBoxLayout(boxName);
    name->setContentsMargins(kMargin, kLabelGap, kMargin, kLabelGap);
    name->setSpacing(kRowGap);
    // The stretches before and after keep the edit and the label centred in the box's fixed
    // height.
    name->addStretch(1);
    name->addWidget(edName);
    name->addWidget(labFormatBase);
    name->addStretch(1);

    // These create edResX, the lists and the other option controls, so they must run before the
    // tab order and the event filters below use those pointers.
    BuildVideoBox();
    BuildAudioBox();

    btnOK = new QPushButton(Text(edit_format_texts::kOK), this);
    // With OK as default, Enter in an edit presses OK, which goes through accept() and so commits
    // the focused editor first.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Text(edit_format_texts::kCancel), this);
    for (QPushButton* button : {btnOK, btnCancel})
        button->setFixedSize(kButtonWidth, kButtonHeight);
    // This reaches the overridden accept(), not QDialog's, so a click commits and saves before
    // closing.
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditFormat::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditFormat::reject);
    // Each keystroke copies the name into working_, so the name needs no exit rule; the setText in
    // EditFormatSetup is blocked and copies nothing.
    connect(edName, &QLineEdit::textChanged, this, [this] { edNameChange(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(kMargin, kRowGap, kMargin + 1, kMargin + 4);
    root->setSpacing(kBoxGap);
    root->addWidget(boxName);
    root->addWidget(boxVideo);
    root->addWidget(boxAudio);
    root->addStretch(1);
    root->addLayout(buttons);

    setTabOrder(edName, edResX);
    setTabOrder(edResX, edResY);
    setTabOrder(edResY, btnChooseVideoRes);
    setTabOrder(btnChooseVideoRes, lstVideoResizeMode);
    setTabOrder(lstVideoResizeMode, edVideoFPS);
    setTabOrder(edVideoFPS, edVideoBitRate);
    setTabOrder(edVideoBitRate, lstVideoEncodingSpeed);
    setTabOrder(lstVideoEncodingSpeed, lstAudioFormat);
    setTabOrder(lstAudioFormat, lstAudioBitRate);
    setTabOrder(lstAudioBitRate, btnOK);
    setTabOrder(btnOK, btnCancel);

    // Only these four free-text controls get the filter; the drop-down lists take their value
    // through `activated` instead.
    for (QWidget* control : std::initializer_list<QWidget*>{edResX, edResY, edVideoFPS, edVideoBitRate})
        control->installEventFilter(this);

    setFixedSize(kClientWidth, kClientHeight);
}

void TfrmEditFormat::SetHints()
{
    using namespace edit_format_texts;
    Control_Set_Hint(edResX, Text(kResXHint));
    Control_Set_Hint(edResY, Text(kResYHint));
    Control_Set_Hint(btnChooseVideoRes, Text(kChooseResolutionHint));
    Control_Set_Hint(edVideoBitRate, Text(kVideoBitRateHint));
    Control_Set_Hint(edVideoFPS, Text(kFrameRateHint));
    Control_Set_Hint(lstVideoResizeMode, Text(kResizeModeHint));
    Control_Set_Hint(lstAudioFormat, Text(kSampleFormatHint));
    Control_Set_Hint(lstAudioBitRate, Text(kAudioBitRateHint));
    Control_Set_Hint(lstVideoEncodingSpeed, Text(kEncodingSpeedHint));
}

void TfrmEditFormat::EditFormatSetup(int32_t index, profile_list& list)
{
    // The list is borrowed and read again by accept() to store into; `working_` is a copy, so
    // Cancel leaves the list untouched.
    list_ = &list;
    index_ = index;
    working_ = list.GetItem(index)->rec;
    // Cleared because done() set it, so the exit rules run again if this window object was closed
    // before.
    closing_ = false;

    resolutions_ = Resolution_Presets();
    resize_modes_ = Resize_Modes();
    speeds_ = EncodingSpeeds(working_.preset.speed_mask);
    // Without audio the sample-format table stays empty, and so do the audio lists filled from it.
    sample_formats_ = working_.has_audio ? SampleFormats(working_.preset.audio_codec) : var_list{};

    setWindowTitle(Text(edit_format_texts::kTitle));
    Controls_Enable(boxVideo, working_.has_video);
    Controls_Enable(boxAudio, working_.has_audio);

    // Runs before the description is read below, so the edit shows whatever this leaves in
    // working_.
    DefaultDescription(list, working_);
    {
        // A longer description from a hand-edited file keeps every
        // character: cut, it would name another format.
        const QString description = QString::fromStdString(working_.preset.desc);
        // Blocked so that filling the edit does not run edNameChange.
        const QSignalBlocker block(edName);
        edName->setMaxLength(std::max<int>(edit_format_layout::kDescriptionLength,
                                           static_cast<int>(description.size())));
        edName->setText(description);
        // Cursor at 0 shows the beginning of a description longer than the edit.
        edName->setCursorPosition(0);
    }
    labFormatBase->setText(BaseFormatText(list, working_));

    // Each Fill comes before its Show because Show picks a row in the list Fill built; the audio
    // bit rates come last because they depend on the sample format held in working_.
    ShowResolution();
    FillResizeModes();
    ShowResizeMode();
    FillVideoBitrates();
    ShowVideoBitrate();
    FillFrameRates();
    ShowFrameRate();
    FillSpeeds();
    ShowSpeed();
    FillSampleFormats();
    ShowSampleFormat();
    FillAudioBitrates();
    ShowAudioBitrate();

    SetHints();
    FocusFirst();
}

void TfrmEditFormat::FocusFirst()
{
    // The first enabled control gets the focus: the width for video formats, the sample format for
    // audio-only ones.
    if (edResX->isEnabled())
        edResX->setFocus(Qt::OtherFocusReason);
    else if (lstAudioFormat->isEnabled())
        lstAudioFormat->setFocus(Qt::OtherFocusReason);
}

void TfrmEditFormat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asked for repeats the focus choice; a show from the window system
    // keeps the user's focus where it was.
    if (!event->spontaneous())
        FocusFirst();
}

void TfrmEditFormat::edNameChange()
{
    working_.preset.desc = edName->text().toStdString();
}

bool TfrmEditFormat::RunExitRule(QObject* control)
{
    if (control == edResX)
        edResXExit();
    else if (control == edResY)
        edResYExit();
    else if (control == edVideoFPS)
        edVideoFPSExit();
    else if (control == edVideoBitRate)
        edVideoBitRateExit();
    else
        return false;
    return true;
}

bool TfrmEditFormat::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on below: the filter only reads the value, it never swallows the
    // event.
    if (!closing_ && UserLeftControl(event))
        RunExitRule(watched);
    return QDialog::eventFilter(watched, event);
}

void TfrmEditFormat::CommitFocusedEditor()
{
    // focusWidget() may be null or a control without an exit rule; RunExitRule then does nothing.
    RunExitRule(focusWidget());
}

void TfrmEditFormat::accept()
{
    // Ignored after done() has started and before EditFormatSetup has given the window a list.
    if (closing_ || !list_)
        return;
    CommitFocusedEditor();
    // A refused save returns before QDialog::accept(), which keeps the window open with the user's
    // edits; after a save Index() names the stored format, which EditFormat reads.
    if (!SaveFormat(*list_, index_, working_, Store))
        return;
    QDialog::accept();
}

void TfrmEditFormat::done(int result)
{
    // Set before the dialog hides, so focus leaving a control during OK, Cancel, Esc or closing
    // runs no exit rule.
    closing_ = true;
    QDialog::done(result);
}

bool EditFormat(int32_t& index, profile_list& list, QWidget* parent)
{
    // Checked here because EditFormatSetup dereferences GetItem(index) without a check.
    if (index < 0 || index >= list.Count())
        return false;
    // `index` is captured by reference and written only on an accepted close, so cancel leaves it
    // unchanged.
    return RunModalWindow(frmEditFormat, parent, [&](TfrmEditFormat& window) {
        window.EditFormatSetup(index, list);
        // A window that its parent took along ends rejected.
        if (window.exec() != QDialog::Accepted)
            return false;
        index = window.Index();
        return true;
    });
}
