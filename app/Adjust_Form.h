// The adjust window: converts only a part of one input file (a start and an
// end time) and changes its audio volume. It edits a copy of the file's
// record and hands it back only when the user confirms with OK.
//
// A time edit's rule runs when the edit is left (Tab, Backtab, a click
// elsewhere, a shortcut) and when OK is pressed while the edit has the
// focus; never when the window merely loses the activation (a message box
// opening over it) and never on Cancel, Esc or the close box.
#pragma once

#include "Input_File_List.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class kv_mask_edit;

// Designed client size and the layout's numbers, in pixels.
namespace adjust_layout {
inline constexpr int kClientWidth = 722;
inline constexpr int kClientHeight = 229;
inline constexpr int kMargin = 10;
inline constexpr int kSpacing = 10;
inline constexpr int kBoxStartEndWidth = 420;
inline constexpr int kEditWidth = 100;
inline constexpr int kButtonWidth = 80;
inline constexpr int kButtonHeight = 25;
} // namespace adjust_layout

class TfrmAdjust : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdjust(QWidget* parent = nullptr);
    ~TfrmAdjust() override;

    // Limits the caller's trim to the file, takes a copy and fills the
    // window from it.
    void Load(file_rec& file);
    // The window's copy: what OK hands back.
    const file_rec& File() const { return file_; }

    // Load, then the window runs modally. True when the user confirmed with
    // OK: the record then holds the edited values; otherwise its trim and
    // volume stay (apart from the limiting of Load).
    bool EditFile(file_rec& file);

    // The rules of the controls.
    void edStartExit();
    void btnResetStartClick();
    void edEndExit();
    void btnResetEndClick();
    void trkVolumeChange(int position);
    void btnOKClick();

    void done(int result) override;

    // The controls, for tests.
    QGroupBox* boxStartEnd = nullptr;
    QLabel* Label1 = nullptr;
    kv_mask_edit* edStart = nullptr;
    QPushButton* btnResetStart = nullptr;
    QLabel* Label2 = nullptr;
    kv_mask_edit* edEnd = nullptr;
    QPushButton* btnResetEnd = nullptr;
    QGroupBox* boxVolume = nullptr;
    QSlider* trkVolume = nullptr;
    QLabel* lab100 = nullptr;
    QLabel* labVolume = nullptr;
    QLabel* labFileName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStart();
    void ShowEnd();
    void SetupVolume();
    void ShowVolume();
    void ShowFileName();
    // The end rule; the message waits for the event loop when the edit was
    // left by a click, so that no box opens inside another control's mouse
    // press.
    void EndExit(bool later);
    void ShowTime(kv_mask_edit* edit, double seconds, bool marked);

    file_rec file_;
    bool loading_ = false;
    // Set once the window is closing: the edits' rules no longer run.
    bool closing_ = false;
};

// The window while AdjustFile shows it; nullptr otherwise.
extern TfrmAdjust* frmAdjust;

// Shows the adjust window for the record over `parent` (nullptr: the
// active window). True when the user confirmed with OK.
bool AdjustFile(file_rec& file, QWidget* parent = nullptr);
