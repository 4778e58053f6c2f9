/*
 * Builds the options dialog and runs it with EditOptions. The constructor lays out a box with two
 * check boxes above an OK/Cancel row. EditOptions creates the window through RunModalWindow, which
 * points frmOptions to it while it runs. It then loads the two flags into the boxes, runs the
 * dialog and writes the boxes back into the flags only when OK closed it.
 */
#include "Options_Form.h"

#include "Dialog_Window.h"
#include "Gui_Controls_Helpers.h"
#include "Modal_Window.h"
#include "Options_Form_Texts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Set by RunModalWindow only while EditOptions runs the window, then restored to its earlier
// value.
TfrmOptions* frmOptions = nullptr;

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent)
{
    using namespace options_layout;
    setWindowTitle(QString::fromUtf8(options_texts::kTitle));
    PaintDialogWindow(this);
    Window_Show_Focus(this);

    GroupBox1 = new QGroupBox(QString::fromUtf8(options_texts::kBoxAfterConversion), this);
    chkAutoExplore = new QCheckBox(QString::fromUtf8(options_texts::kAutoExplore), GroupBox1);
    chkPlaySound = new QCheckBox(QString::fromUtf8(options_texts::kPlaySound), GroupBox1);
    auto* checks = new QVBoxLayout(GroupBox1);
    // The check boxes sit 20 px from the box's left edge and 10 px from the other edges.
    checks->setContentsMargins(kMargin * 2, kMargin, kMargin, kMargin);
    checks->setSpacing(kSpacing);
    // Together with the stretch after the check boxes, this centres the pair vertically in the
    // group box.
    checks->addStretch(1);
    checks->addWidget(chkAutoExplore);
    checks->addWidget(chkPlaySound);
    checks->addStretch(1);

    btnOK = new QPushButton(QString::fromUtf8(options_texts::kOK), this);
    // Enter presses OK, so Enter confirms the dialog.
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

    // The window cannot be resized, so the layout always works in 416 × 191 px.
    setFixedSize(kClientWidth, kClientHeight);
}

TfrmOptions::~TfrmOptions() = default;

bool EditOptions(bool& explore, bool& sound, QWidget* parent)
{
    // The guard deletes the window after this lambda returns or throws.
    return RunModalWindow(frmOptions, parent, [&](TfrmOptions& window) {
        window.chkAutoExplore->setChecked(explore);
        window.chkPlaySound->setChecked(sound);
        // A window that its parent took along ends rejected.
        if (window.exec() != QDialog::Accepted)
            return false;
        explore = window.chkAutoExplore->isChecked();
        sound = window.chkPlaySound->isChecked();
        return true;
    });
}
