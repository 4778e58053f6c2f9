/*
 * Builds the about dialog, with a picture column on the left and, on the right, the title, three
 * wrapped text lines and two buttons, at a fixed client size taken from the about_layout numbers.
 * The picture is drawn from an SVG resource at the screen's pixel ratio. ShowAbout runs the dialog
 * modally through RunModalWindow, which is handed the global frmAbout. The web site button opens
 * the page and leaves the dialog open, while Close accepts it.
 */
#include "About_Form.h"

#include "About_Form_Texts.h"
#include "Gui_Controls_Helpers.h"
#include "Dialog_Window.h"
#include "Modal_Window.h"
#include "os_utils.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout* frmAbout = nullptr;

namespace {

constexpr char kPictureFile[] = ":/pictures/about.svg";

QFont TextFont(bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(about_layout::kTextPixels);
    font.setBold(bold);
    return font;
}

// Plain text format keeps a text from being read as rich text, and the black text colour is set in
// the label's own palette rather than taken from the dialog's palette.
QLabel* MakeLabel(const char* text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette black = label->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(black);
    return label;
}

} // namespace

QPixmap About_Picture()
{
    // With no application object the ratio is 1. The image is rendered at the designed size times
    // the ratio and then tagged with that ratio, so at ratio 2 an image of 340 by 512 pixels fills
    // the 170 by 256 space.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QImage image =
        Svg_Image(QString::fromLatin1(kPictureFile), QSize(about_layout::kPictureWidth, about_layout::kPictureHeight) * ratio);
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    using namespace about_layout;
    setWindowTitle(QString::fromUtf8(about_texts::kTitle));
    PaintDialogWindow(this);
    Window_Show_Focus(this);
    // Opacity is a fraction here, so 240 / 255 gives about 0.94.
    setWindowOpacity(kAboutOpacity / 255.0);

    Image1 = new QLabel(this);
    Image1->setPixmap(About_Picture());
    Image1->setFixedSize(kPictureWidth, kPictureHeight);

    QFont title_font(QStringLiteral("Arial"));
    title_font.setPixelSize(kTitlePixels);
    labTitle = MakeLabel(about_texts::kProductName, title_font, this);
    labCopr = MakeLabel(about_texts::kCopr, TextFont(false), this);
    labDate = MakeLabel(about_texts::kDate, TextFont(true), this);
    labBasedOn = MakeLabel(about_texts::kBasedOn, TextFont(false), this);
    for (QLabel* label : {labCopr, labDate, labBasedOn})
        label->setWordWrap(true);

    btnWebSite = new QPushButton(QString::fromUtf8(about_texts::kWebSite), this);
    btnWebSite->setFixedSize(kWebSiteWidth, kButtonHeight);
    // Enter presses the web site button, not Close.
    btnWebSite->setDefault(true);
    btnClose = new QPushButton(QString::fromUtf8(about_texts::kClose), this);
    btnClose->setFixedSize(kButtonWidth, kButtonHeight);
    connect(btnWebSite, &QPushButton::clicked, this, &TfrmAbout::btnWebSiteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(kSpacing);
    texts->addWidget(labTitle);
    texts->addSpacing(kSpacing);
    texts->addWidget(labCopr);
    texts->addWidget(labDate);
    texts->addWidget(labBasedOn);
    texts->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    buttons->addStretch(1);
    buttons->addWidget(btnWebSite);
    buttons->addWidget(btnClose);
    texts->addLayout(buttons);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    root->setSpacing(kMargin);
    root->addWidget(Image1, 0, Qt::AlignTop);
    root->addLayout(texts, 1);

    setFixedSize(kClientWidth, kClientHeight);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::btnWebSiteClick()
{
    Shell_OpenDocument(about_texts::kWebAddress);
}

void ShowAbout(QWidget* parent)
{
    RunModalWindow(frmAbout, parent, [](TfrmAbout& window) { window.exec(); });
}
