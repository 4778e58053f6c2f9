// The options window: the two things done after a conversion (exploring
// the output folder, playing a sound), handed back only on OK.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

// Designed client size and the layout's numbers, in pixels.
namespace options_layout {
inline constexpr int kClientWidth = 416;
inline constexpr int kClientHeight = 191;
inline constexpr int kMargin = 10;
inline constexpr int kSpacing = 10;
inline constexpr int kButtonWidth = 80;
inline constexpr int kButtonHeight = 25;
} // namespace options_layout

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // The controls, for tests.
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkAutoExplore = nullptr;
    QCheckBox* chkPlaySound = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The window while EditOptions shows it; nullptr otherwise.
extern TfrmOptions* frmOptions;

// Shows the options window over `parent` (nullptr: the active window) with
// the two flags. True when the user confirmed with OK: the flags then hold
// the new values; otherwise they keep theirs.
bool EditOptions(bool& explore, bool& sound, QWidget* parent = nullptr);
