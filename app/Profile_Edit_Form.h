// The format editor ("Custom Output Format"): derives a custom output format
// from any format of the profile list. It edits a copy of the format and
// stores it as a custom format only when the user confirms with OK.
//
// The edits and editable lists take their value when the user leaves them
// (Tab, a click elsewhere, a shortcut) and when OK is pressed while they
// have the focus; never when the window merely loses the activation or a
// list drops down. The drop-down lists take the user's choice at once;
// values set while the window fills them change nothing.
#pragma once

#include "Kalv_Var_List.h"
#include "Output_Profile_List.h"
#include "Profile_Edit_Form_Rules.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Designed client size and the layout's numbers, in pixels.
namespace edit_format_layout {
inline constexpr int kClientWidth = 581;
inline constexpr int kClientHeight = 504;
inline constexpr int kMargin = 15;        // window edge to the boxes, box edge to its controls
inline constexpr int kBoxWidth = 550;
inline constexpr int kNameBoxHeight = 90;
inline constexpr int kVideoBoxHeight = 234;
inline constexpr int kAudioBoxHeight = 82;
inline constexpr int kBoxGap = 9;         // between the boxes
inline constexpr int kLabelGap = 3;       // a caption to its control
inline constexpr int kRowGap = 10;        // a control to the next caption
inline constexpr int kFieldHeight = 23;
inline constexpr int kNameWidth = 515;
inline constexpr int kSizeEditWidth = 75;
inline constexpr int kChooseWidth = 150;
inline constexpr int kChooseHeight = 26;
inline constexpr int kResizeModeWidth = 330;
inline constexpr int kRateWidth = 100;
inline constexpr int kRateColumn = 180;   // left edge of the bit-rate column, from the frame rate's
inline constexpr int kSpeedWidth = 280;
inline constexpr int kSampleFormatWidth = 280;
inline constexpr int kAudioBitRateWidth = 100;
inline constexpr int kAudioColumn = 300;  // left edge of the audio bit rate, from the sample format's
inline constexpr int kButtonWidth = 100;
inline constexpr int kButtonHeight = 30;
inline constexpr int kButtonGap = 5;
inline constexpr int kDropDownRows = 32;  // rows of the value lists when they drop down
inline constexpr int kDescriptionLength = 64;
} // namespace edit_format_layout

class TfrmEditFormat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditFormat(QWidget* parent = nullptr);
    ~TfrmEditFormat() override;

    // Takes a copy of the profile at `index` of `list` (0 <= index < Count)
    // and fills the window from it.
    void EditFormatSetup(int32_t index, profile_list& list);
    // The working profile: what OK stores.
    const profile_rec& Working() const { return working_; }
    // The list's index of the edited profile; after a save, of the saved one.
    int32_t Index() const { return index_; }

    // Stores new custom formats; the list's own by default. Tests replace it.
    custom_store_func Store;

    // The rules of the controls (also called by tests).
    void edNameChange();
    void edResXExit();
    void edResYExit();
    void btnChooseVideoResClick();
    void lstVideoResizeModeChange();
    void edVideoFPSExit();
    void edVideoBitRateExit();
    void lstVideoEncodingSpeedChange();
    void lstAudioFormatChange();
    void lstAudioBitRateChange();
    // Reads the control that has the focus, as leaving it would.
    void CommitFocusedEditor();

    // OK: the focused control's value is read, then the format is stored;
    // when that is refused the window stays open.
    void accept() override;
    void done(int result) override;

    // The components, for tests.
    QGroupBox* boxName = nullptr;
    QLineEdit* edName = nullptr;
    QLabel* labFormatBase = nullptr;
    QGroupBox* boxVideo = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edResX = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* edResY = nullptr;
    QPushButton* btnChooseVideoRes = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* lstVideoResizeMode = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* edVideoFPS = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* edVideoBitRate = nullptr;
    QLabel* labVideoEncodingSpeed = nullptr;
    QComboBox* lstVideoEncodingSpeed = nullptr;
    QGroupBox* boxAudio = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* lstAudioFormat = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* lstAudioBitRate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void BuildVideoBox();
    void BuildAudioBox();
    void SetHints();
    void FocusFirst();
    // The exit rule of an edit or editable list; false for any other widget.
    bool RunExitRule(QObject* control);

    // Fill and show of the option controls.
    void ShowResolution();
    void FillResizeModes();
    void ShowResizeMode();
    void FillVideoBitrates();
    void ShowVideoBitrate();
    void FillFrameRates();
    void ShowFrameRate();
    void FillSpeeds();
    void ShowSpeed();
    void FillSampleFormats();
    void ShowSampleFormat();
    void FillAudioBitrates();
    void ShowAudioBitrate();

    profile_list* list_ = nullptr;
    int32_t index_ = -1;
    profile_rec working_;
    var_list resolutions_;  // name, width, height
    var_list resize_modes_; // name, mode
    var_list speeds_;       // name, speed
    var_list sample_formats_; // name, sample rate, channels
    var_list audio_bitrates_; // name, bit rate
    // Set once the window is closing: the exit rules no longer run.
    bool closing_ = false;
};

// The window while EditFormat shows it; nullptr otherwise.
extern TfrmEditFormat* frmEditFormat;

// Shows the format editor on the profile at `index` of `list` over `parent`
// (nullptr: the active modal window, else the active window). True when the
// user confirmed and the format was stored: `index` then names the stored
// custom format. Otherwise `index` and the list are unchanged.
bool EditFormat(int32_t& index, profile_list& list, QWidget* parent = nullptr);
