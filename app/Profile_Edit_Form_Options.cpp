// The format editor's video and audio controls: each shows one value of the
// working profile, offers the values that suit the format, and writes the
// user's choice back.
#include "Profile_Edit_Form.h"

#include "Gui_Controls_Helpers.h"
#include "Gui_Menu.h"
#include "Profile_Edit_Form_Texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

QComboBox* NewDropDownList(int width, QWidget* parent)
{
    // Not editable: the user can only pick one of the rows, which emits `activated`.
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setFixedWidth(width);
    combo->setMaxVisibleItems(edit_format_layout::kDropDownRows);
    return combo;
}

// An editable list that neither completes nor adds what is typed: a typed
// "100" stays "100" and the list keeps its rows.
QComboBox* NewEditableList(int width, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setFixedWidth(width);
    combo->setMaxVisibleItems(edit_format_layout::kDropDownRows);
    return combo;
}

// A caption with its control under it.
QVBoxLayout* Captioned(QLabel* label, QWidget* control)
{
    // No margins of its own, so the caption and the control line up with the box margin.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(edit_format_layout::kLabelGap);
    column->addWidget(label);
    // Left-aligned, the fixed-width control stays at the column's left edge instead of being
    // centred.
    column->addWidget(control, 0, Qt::AlignLeft);
    return column;
}

void FillNames(QComboBox* combo, const var_list& table)
{
    // Takes column 0 of each of the table's row_count rows; rows keep the table's order, so a
    // combo row number is a table row number.
    for (int32_t row = 0; row < table.row_count; ++row)
        combo->addItem(QString::fromStdString(table.rows[static_cast<size_t>(row)][0].ToText()));
}

void Select(QComboBox* combo, int32_t row)
{
    // Choosing a row from code emits no signal here, so it is never taken for a user's choice; a
    // row of -1 leaves the list with nothing chosen.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(row);
}

} // namespace

// ---------------------------------------------------------------------------
// The boxes

void TfrmEditFormat::BuildVideoBox()
{
    using namespace edit_format_layout;
    boxVideo = new QGroupBox(Text(edit_format_texts::kBoxVideo), this);
    boxVideo->setFixedSize(kBoxWidth, kVideoBoxHeight);

    Label1 = Label_Plain(Text(edit_format_texts::kLabResolution), boxVideo);
    edResX = new QLineEdit(boxVideo);
    Label7 = Label_Plain(Text(edit_format_texts::kLabX), boxVideo);
    Label7->setAlignment(Qt::AlignCenter);
    edResY = new QLineEdit(boxVideo);
    for (QLineEdit* edit : {edResX, edResY})
        edit->setFixedWidth(kSizeEditWidth);
    btnChooseVideoRes = new QPushButton(Text(edit_format_texts::kChooseResolution), boxVideo);
    btnChooseVideoRes->setFixedSize(kChooseWidth, kChooseHeight);
    Label2 = Label_Plain(Text(edit_format_texts::kLabResizeMode), boxVideo);
    lstVideoResizeMode = NewDropDownList(kResizeModeWidth, boxVideo);
    Label4 = Label_Plain(Text(edit_format_texts::kLabFrameRate), boxVideo);
    edVideoFPS = NewEditableList(kRateWidth, boxVideo);
    Label3 = Label_Plain(Text(edit_format_texts::kLabVideoBitRate), boxVideo);
    edVideoBitRate = NewEditableList(kRateWidth, boxVideo);
    labVideoEncodingSpeed = Label_Plain(Text(edit_format_texts::kLabEncodingSpeed), boxVideo);
    lstVideoEncodingSpeed = NewDropDownList(kSpeedWidth, boxVideo);

    // The "X" fills the room between the two edits; the button stands above
    // the bit rate.
    const int x_width = kRateColumn - 2 * kSizeEditWidth - kRowGap - 2 * kLabelGap;
    Label7->setFixedWidth(x_width);
    auto* size = new QHBoxLayout;
    size->setContentsMargins(0, 0, 0, 0);
    size->setSpacing(kLabelGap);
    size->addWidget(edResX);
    size->addWidget(Label7);
    size->addWidget(edResY);
    size->addSpacing(kRowGap - kLabelGap);
    size->addWidget(btnChooseVideoRes);
    size->addStretch(1);

    auto* rates = new QGridLayout;
    rates->setContentsMargins(0, 0, 0, 0);
    rates->setHorizontalSpacing(0);
    rates->setVerticalSpacing(kLabelGap);
    // With no horizontal spacing, this minimum width puts the bit-rate column exactly 180 pixels
    // right of the frame rate's left edge.
    rates->setColumnMinimumWidth(0, kRateColumn);
    rates->addWidget(Label4, 0, 0);
    rates->addWidget(edVideoFPS, 1, 0, Qt::AlignLeft);
    rates->addWidget(Label3, 0, 1);
    rates->addWidget(edVideoBitRate, 1, 1, Qt::AlignLeft);
    // The empty third column takes the spare width, so the two rate columns keep their own widths.
    rates->setColumnStretch(2, 1);

    auto* column = new QVBoxLayout(boxVideo);
    column->setContentsMargins(kMargin, kLabelGap, kMargin, kMargin);
    column->setSpacing(0);
    column->addWidget(Label1);
    column->addSpacing(kLabelGap);
    column->addLayout(size);
    column->addSpacing(kRowGap);
    column->addLayout(Captioned(Label2, lstVideoResizeMode));
    column->addSpacing(kRowGap);
    column->addLayout(rates);
    column->addSpacing(kRowGap);
    column->addLayout(Captioned(labVideoEncodingSpeed, lstVideoEncodingSpeed));
    column->addStretch(1);

    // Only the user's choices count: filling and showing block the signals.
    connect(btnChooseVideoRes, &QPushButton::clicked, this, [this] { btnChooseVideoResClick(); });
    // `activated` also fires when the user picks the row already shown, and the handler simply
    // stores that value again.
    connect(lstVideoResizeMode, &QComboBox::activated, this, [this] { lstVideoResizeModeChange(); });
    connect(lstVideoEncodingSpeed, &QComboBox::activated, this, [this] { lstVideoEncodingSpeedChange(); });
}

void TfrmEditFormat::BuildAudioBox()
{
    using namespace edit_format_layout;
    boxAudio = new QGroupBox(Text(edit_format_texts::kBoxAudio), this);
    boxAudio->setFixedSize(kBoxWidth, kAudioBoxHeight);
    Label5 = Label_Plain(Text(edit_format_texts::kLabSampleFormat), boxAudio);
    lstAudioFormat = NewDropDownList(kSampleFormatWidth, boxAudio);
    Label6 = Label_Plain(Text(edit_format_texts::kLabAudioBitRate), boxAudio);
    lstAudioBitRate = NewDropDownList(kAudioBitRateWidth, boxAudio);

    auto* grid = new QGridLayout(boxAudio);
    grid->setContentsMargins(kMargin, kLabelGap, kMargin, kMargin);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(kLabelGap);
    // Same scheme as the rate grid: the bit rate starts 300 pixels right of the sample format's
    // left edge.
    grid->setColumnMinimumWidth(0, kAudioColumn);
    grid->addWidget(Label5, 0, 0);
    grid->addWidget(lstAudioFormat, 1, 0, Qt::AlignLeft);
    grid->addWidget(Label6, 0, 1);
    grid->addWidget(lstAudioBitRate, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    // The stretching third row keeps the two lists at the top of the box.
    grid->setRowStretch(2, 1);

    connect(lstAudioFormat, &QComboBox::activated, this, [this] { lstAudioFormatChange(); });
    connect(lstAudioBitRate, &QComboBox::activated, this, [this] { lstAudioBitRateChange(); });
}

// ---------------------------------------------------------------------------
// Width and height

void TfrmEditFormat::ShowResolution()
{
    // Both edits are rewritten from working_, so after a read they show the stored values, not
    // what was typed; without video they are cleared and disabled.
    for (QLineEdit* edit : {edResX, edResY}) {
        if (working_.has_video) {
            const int32_t value = edit == edResX ? working_.preset.width : working_.preset.height;
            edit->setText(AutoIntText(value));
        } else {
            edit->clear();
        }
        Control_Enable(edit, working_.has_video);
    }
}

void TfrmEditFormat::edResXExit()
{
    // Guarded because the exit rule can also be called directly (tests do), and a format without
    // video has no width to change.
    if (!working_.has_video)
        return;
    ReadWidth(working_, edResX->text().toStdString());
    ShowResolution();
}

void TfrmEditFormat::edResYExit()
{
    if (!working_.has_video)
        return;
    ReadHeight(working_, edResY->text().toStdString());
    ShowResolution();
}

void TfrmEditFormat::btnChooseVideoResClick()
{
    if (!working_.has_video)
        return;
    // Each item carries its row in resolutions_, so the returned number indexes that table
    // directly.
    auto* menu = new kv_menu;
    // Only the table rows that ResolutionChoices offers for this preset become menu items.
    for (int32_t row : ResolutionChoices(working_.preset, resolutions_))
        menu->AddItem(QString::fromStdString(resolutions_.rows[static_cast<size_t>(row)][0].ToText()),
                      QKeySequence(), row);
    // The menu frees itself.
    const int32_t chosen = menu->ShowUnder(btnChooseVideoRes);
    // A negative result means the menu closed without a choice: the resolution stays as it was.
    if (chosen < 0)
        return;
    ChooseResolution(working_, resolutions_, chosen);
    ShowResolution();
}

// ---------------------------------------------------------------------------
// Resize mode

void TfrmEditFormat::FillResizeModes()
{
    {
        // The blocker covers only the clearing; without video the list stays empty and disabled.
        const QSignalBlocker block(lstVideoResizeMode);
        lstVideoResizeMode->clear();
    }
    if (working_.has_video)
        Combo_Fill(lstVideoResizeMode, resize_modes_);
}

void TfrmEditFormat::ShowResizeMode()
{
    // Without video the list was left empty, so there is no row to choose.
    if (working_.has_video)
        Select(lstVideoResizeMode, ResizeModeRow(resize_modes_, working_.preset.resize_mode));
}

void TfrmEditFormat::lstVideoResizeModeChange()
{
    // The row the user activated goes to ChooseResizeMode together with the table the list was
    // filled from.
    ChooseResizeMode(working_, resize_modes_, lstVideoResizeMode->currentIndex());
}

// ---------------------------------------------------------------------------
// Video bit rate and frame rate

void TfrmEditFormat::FillVideoBitrates()
{
    const QSignalBlocker block(edVideoBitRate);
    edVideoBitRate->clear();
    // Filled even without video; ShowVideoBitrate then leaves the text alone.
    for (const QString& choice : VideoBitrateChoices(working_.preset))
        edVideoBitRate->addItem(choice);
}

void TfrmEditFormat::ShowVideoBitrate()
{
    if (!working_.has_video)
        return;
    const QSignalBlocker block(edVideoBitRate);
    // Sets only the edit text of the editable list; no row becomes current, so a value missing
    // from the choices still shows.
    edVideoBitRate->setEditText(AutoIntText(working_.preset.video_bitrate));
}

void TfrmEditFormat::edVideoBitRateExit()
{
    if (!working_.has_video)
        return;
    // currentText() of an editable list is the typed text, so a value not in the list is read as
    // well.
    ReadVideoBitrate(working_, edVideoBitRate->currentText().toStdString());
    ShowVideoBitrate();
}

void TfrmEditFormat::FillFrameRates()
{
    const QSignalBlocker block(edVideoFPS);
    edVideoFPS->clear();
    for (const QString& choice : FrameRateChoices(working_.preset))
        edVideoFPS->addItem(choice);
}

void TfrmEditFormat::ShowFrameRate()
{
    if (!working_.has_video)
        return;
    const QSignalBlocker block(edVideoFPS);
    // FrameRateText gives the shown form of the stored frame rate; reading and showing again after
    // exit replaces the typed text with it.
    edVideoFPS->setEditText(FrameRateText(working_.preset.frame_rate));
}

void TfrmEditFormat::edVideoFPSExit()
{
    if (!working_.has_video)
        return;
    ReadFrameRate(working_, edVideoFPS->currentText().toStdString());
    ShowFrameRate();
}

// ---------------------------------------------------------------------------
// Encoding speed

void TfrmEditFormat::FillSpeeds()
{
    {
        const QSignalBlocker block(lstVideoEncodingSpeed);
        lstVideoEncodingSpeed->clear();
    }
    // A zero speed mask means the format has no encoding speeds: the list and its caption are
    // disabled and stay empty.
    const bool offered = working_.has_video && working_.preset.speed_mask != 0;
    Control_Enable(lstVideoEncodingSpeed, offered);
    Control_Enable(labVideoEncodingSpeed, offered);
    if (offered)
        Combo_Fill(lstVideoEncodingSpeed, speeds_);
}

void TfrmEditFormat::ShowSpeed()
{
    if (working_.has_video && working_.preset.speed_mask != 0)
        Select(lstVideoEncodingSpeed, SpeedRow(speeds_, working_.preset.speed));
}

void TfrmEditFormat::lstVideoEncodingSpeedChange()
{
    ChooseSpeed(working_, speeds_, lstVideoEncodingSpeed->currentIndex());
}

// ---------------------------------------------------------------------------
// Sample format and audio bit rate

void TfrmEditFormat::FillSampleFormats()
{
    const QSignalBlocker block(lstAudioFormat);
    lstAudioFormat->clear();
    if (!working_.has_audio)
        return;
    FillNames(lstAudioFormat, sample_formats_);
    // Adding the first row to an empty list makes it current; reset to none so only
    // ShowSampleFormat's nearest row is shown.
    lstAudioFormat->setCurrentIndex(-1);
}

void TfrmEditFormat::ShowSampleFormat()
{
    if (working_.has_audio)
        Select(lstAudioFormat,
               NearestSampleFormatRow(sample_formats_, working_.preset.sample_rate, working_.preset.channels));
}

void TfrmEditFormat::lstAudioFormatChange()
{
    // A list with no current row (-1) cannot give a sample format, so nothing is changed.
    if (!working_.has_audio || lstAudioFormat->currentIndex() < 0)
        return;
    ChooseSampleFormat(working_, sample_formats_, lstAudioFormat->currentIndex());
    // The bit-rate choices depend on the new sample rate and channels, so the list is rebuilt and
    // the row nearest to the stored bit rate selected again.
    FillAudioBitrates();
    ShowAudioBitrate();
}

void TfrmEditFormat::FillAudioBitrates()
{
    const QSignalBlocker block(lstAudioBitRate);
    lstAudioBitRate->clear();
    if (!working_.has_audio) {
        // Emptied so that no bit-rate row left from an earlier format can be chosen.
        audio_bitrates_ = var_list{};
        return;
    }
    // Built from the preset's current sample rate and channels; ChooseSampleFormat has already
    // stored them.
    audio_bitrates_ = AudioBitrates(working_.preset, working_.preset.sample_rate, working_.preset.channels);
    FillNames(lstAudioBitRate, audio_bitrates_);
}

void TfrmEditFormat::ShowAudioBitrate()
{
    if (working_.has_audio)
        Select(lstAudioBitRate, NearestAudioBitrateRow(audio_bitrates_, working_.preset.audio_bitrate));
}

void TfrmEditFormat::lstAudioBitRateChange()
{
    if (!working_.has_audio || lstAudioBitRate->currentIndex() < 0)
        return;
    ChooseAudioBitrate(working_, audio_bitrates_, lstAudioBitRate->currentIndex());
    // Selects the row nearest to the value just stored, so the list shows what ChooseAudioBitrate
    // kept.
    ShowAudioBitrate();
}
