// The about window: the product's name and version, a note on the
// converter, and a button that opens the product's web page.
#pragma once

#include <QDialog>

class QLabel;
class QPixmap;
class QPushButton;

// Designed client size and the layout's numbers, in pixels.
namespace about_layout {
inline constexpr int kClientWidth = 601;
inline constexpr int kClientHeight = 293;
inline constexpr int kPictureWidth = 170;
inline constexpr int kPictureHeight = 256;
inline constexpr int kMargin = 18; // centres the picture in the window's height
inline constexpr int kSpacing = 10;
inline constexpr int kTitlePixels = 31; // characters of a 36-pixel cell
inline constexpr int kTextPixels = 13;
inline constexpr int kWebSiteWidth = 110;
inline constexpr int kButtonWidth = 80;
inline constexpr int kButtonHeight = 25;
} // namespace about_layout

// The window's opacity, of 255.
inline constexpr int kAboutOpacity = 240;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    // Opens the product's web page; the window stays open.
    void btnWebSiteClick();

    // The controls, for tests.
    QLabel* Image1 = nullptr;
    QLabel* labTitle = nullptr;
    QLabel* labCopr = nullptr;
    QLabel* labDate = nullptr;
    QLabel* labBasedOn = nullptr;
    QPushButton* btnWebSite = nullptr;
    QPushButton* btnClose = nullptr;
};

// The window while ShowAbout shows it; nullptr otherwise.
extern TfrmAbout* frmAbout;

// Shows the about window over `parent` (nullptr: the active window) until
// the user closes it.
void ShowAbout(QWidget* parent = nullptr);

// The about picture at its designed size.
QPixmap About_Picture();
