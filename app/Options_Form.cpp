#include "Options_Form.h"

#include "Dialog_Colors.h"
#include "Options_Form_Texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOptions* frmOptions = nullptr;

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent)
{
    using namespace options_layout;
    setWindowTitle(QString::fromUtf8(options_texts::kTitle));
    QPalette window_palette = palette();
    window_palette.setColor(QPalette::Window, Toolkit_Color(kDialogWindowColor));
    setPalette(window_palette);

    GroupBox1 = new QGroupBox(QString::fromUtf8(options_texts::kBoxAfterConversion), this);
    chkAutoExplore = new QCheckBox(QString::fromUtf8(options_texts::kAutoExplore), GroupBox1);
    chkPlaySound = new QCheckBox(QString::fromUtf8(options_texts::kPlaySound), GroupBox1);
    auto* checks = new QVBoxLayout(GroupBox1);
    checks->setContentsMargins(kMargin * 2, kMargin, kMargin, kMargin);
    checks->setSpacing(kSpacing);
    checks->addStretch(1);
    checks->addWidget(chkAutoExplore);
    checks->addWidget(chkPlaySound);
    checks->addStretch(1);

    btnOK = new QPushButton(QString::fromUtf8(options_texts::kOK), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QString::fromUtf8(options_texts::kCancel), this);
    for (QPushButton* button : {btnOK, btnCancel})
        button->setFixedSize(kButtonWidth, kButtonHeight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    root->setSpacing(kSpacing);
    root->addWidget(GroupBox1, 1);
    root->addLayout(buttons);

    setFixedSize(kClientWidth, kClientHeight);
}

TfrmOptions::~TfrmOptions() = default;

bool EditOptions(bool& explore, bool& sound, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // Released in every case; the parent may also take the window with it
    // while it runs.
    struct release {
        QPointer<TfrmOptions> window;
        TfrmOptions* previous;
        ~release()
        {
            delete window.data();
            frmOptions = previous;
        }
    } guard{new TfrmOptions(parent), frmOptions};
    frmOptions = guard.window;
    guard.window->chkAutoExplore->setChecked(explore);
    guard.window->chkPlaySound->setChecked(sound);
    if (guard.window->exec() != QDialog::Accepted || !guard.window)
        return false;
    explore = guard.window->chkAutoExplore->isChecked();
    sound = guard.window->chkPlaySound->isChecked();
    return true;
}
