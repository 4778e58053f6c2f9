/*
 * Runs the dialog in which the user picks a batch's output format, output folder and
 * duplicate-naming policy. Open copies an output_format_rec into rec_, fills the format and naming
 * combos and selects the row of the record's profile. From then on each user action edits rec_
 * only. SelectFormat and SetProfileIndex keep the combo row and rec_.profile_index in step, and
 * UpdateDeleteButton follows each selection. EditOutput copies rec_ back to the caller after exec,
 * and reports true only when Start closed the window. The Customize button calls a replaceable
 * format editor.
 */
#include "Output_Form.h"

#include "Fatal_Exit.h"
#include "Gui_Controls_Helpers.h"
#include "Gui_Controls_Pickers.h"
#include "Gui_Msg_Form.h"
#include "Gui_Themed_Panel.h"
#include "Gui_Type_Ahead.h"
#include "Modal_Window.h"
#include "Output_Form_Rules.h"
#include "Output_Form_Texts.h"
#include "Profile_Edit_Form.h"
#include "Profile_Utils_Combo.h"
#include "os_utils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <vector>

TfrmOutput* frmOutput = nullptr;

namespace {

// The default editor forwards to EditFormat. SetFormatEditor may replace it, and an empty function
// disables Customize.
format_editor_func g_format_editor = [](int32_t& profile_index, profile_list& profiles) {
    return EditFormat(profile_index, profiles);
};

// Layout of the client area.
constexpr int kMarginX = 16;
constexpr int kMarginTop = 16;
constexpr int kMarginBottom = 16;
constexpr int kLabelGap = 4;        // caption to its field
constexpr int kGroupGap = 18;       // field to the next caption
constexpr int kFieldHeight = 28;    // combos, edit and the buttons beside them
constexpr int kSideButtonWidth = 96;
constexpr int kButtonSpacing = 8;
constexpr int kStartWidth = 150;
constexpr int kCloseWidth = 96;
constexpr int kBottomButtonHeight = 32;

QPushButton* NewButton(const char* caption, int width, int height, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setFixedSize(width, height);
    return button;
}

QComboBox* NewDropDownList(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setFixedHeight(kFieldHeight);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this policy the combo's width comes from the layout, not from its longest format name.
    combo->setMinimumContentsLength(10);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// A field with the buttons beside it, right-aligned with every other row.
QHBoxLayout* FieldRow(QWidget* field, QPushButton* first, QPushButton* second)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kButtonSpacing);
    row->addWidget(field, 1);
    if (first && second) {
        row->addWidget(first);
        row->addWidget(second);
    } else {
        // Stands in for the two side buttons and their gaps: 2 × (96 + 8) = 208 px.
        row->addSpacing(2 * (kSideButtonWidth + kButtonSpacing));
    }
    return row;
}

} // namespace

void SetFormatEditor(format_editor_func editor)
{
    g_format_editor = std::move(editor);
}

const format_editor_func& FormatEditor()
{
    return g_format_editor;
}

TfrmOutput::TfrmOutput(QWidget* parent)
    : QDialog(parent)
{
    BuildComponents();
    Window_Show_Focus(this);
}

TfrmOutput::~TfrmOutput() = default;

void TfrmOutput::BuildComponents()
{
    setWindowTitle(QString::fromUtf8(output_texts::kTitle));
    setFixedSize(kClientWidth, kClientHeight);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The panel fills the whole client area, and every control below is its child.
    panBack_ = new kv_themed_panel(this);
    outer->addWidget(panBack_);

    labVideo_ = Label_Plain(QString::fromUtf8(output_texts::kLabFormat), panBack_);
    comboFormats_ = NewDropDownList(panBack_);
    btnCustomize_ = NewButton(output_texts::kCustomize, kSideButtonWidth, kFieldHeight, panBack_);
    btnDelete_ = NewButton(output_texts::kDelete, kSideButtonWidth, kFieldHeight, panBack_);

    Label3_ = Label_Plain(QString::fromUtf8(output_texts::kLabFolder), panBack_);
    edOutputFolder_ = new QLineEdit(panBack_);
    edOutputFolder_->setFixedHeight(kFieldHeight);
    // The folder changes only through the Change button, which stores the picked folder in rec_
    // before showing it.
    edOutputFolder_->setReadOnly(true);
    // The folder lines up with the rows of the lists above and below it;
    // the field holds the folder alone, so that a copy of it is the path.
    edOutputFolder_->setTextMargins(edOutputFolder_->fontMetrics().horizontalAdvance(output_texts::kIndent), 0, 0, 0);
    btnFolderChange_ = NewButton(output_texts::kFolderChange, kSideButtonWidth, kFieldHeight, panBack_);
    btnFolderExplore_ = NewButton(output_texts::kFolderExplore, kSideButtonWidth, kFieldHeight, panBack_);

    Label4_ = Label_Plain(QString::fromUtf8(output_texts::kLabNaming), panBack_);
    lstOutputNaming_ = NewDropDownList(panBack_);

    btnStart_ = NewButton(output_texts::kStart, kStartWidth, kBottomButtonHeight, panBack_);
    QFont bold = btnStart_->font();
    bold.setBold(true);
    btnStart_->setFont(bold);
    // Enter presses Start, which is the only control here that accepts the dialog.
    btnStart_->setDefault(true);
    btnCancel_ = NewButton(output_texts::kClose, kCloseWidth, kBottomButtonHeight, panBack_);

    auto* column = new QVBoxLayout(panBack_);
    column->setContentsMargins(kMarginX, kMarginTop, kMarginX, kMarginBottom);
    column->setSpacing(0);
    column->addWidget(labVideo_);
    column->addSpacing(kLabelGap);
    column->addLayout(FieldRow(comboFormats_, btnCustomize_, btnDelete_));
    column->addSpacing(kGroupGap);
    column->addWidget(Label3_);
    column->addSpacing(kLabelGap);
    column->addLayout(FieldRow(edOutputFolder_, btnFolderChange_, btnFolderExplore_));
    column->addSpacing(kGroupGap);
    column->addWidget(Label4_);
    column->addSpacing(kLabelGap);
    column->addLayout(FieldRow(lstOutputNaming_, nullptr, nullptr));
    column->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(kButtonSpacing);
    bottom->addStretch(1);
    bottom->addWidget(btnStart_);
    bottom->addWidget(btnCancel_);
    column->addLayout(bottom);

    // Tab runs top to bottom, with each field followed by its buttons.
    setTabOrder(comboFormats_, btnCustomize_);
    setTabOrder(btnCustomize_, btnDelete_);
    setTabOrder(btnDelete_, edOutputFolder_);
    setTabOrder(edOutputFolder_, btnFolderChange_);
    setTabOrder(btnFolderChange_, btnFolderExplore_);
    setTabOrder(btnFolderExplore_, lstOutputNaming_);
    setTabOrder(lstOutputNaming_, btnStart_);
    setTabOrder(btnStart_, btnCancel_);

    // Typing the first letters of a format's name finds it.
    new kv_combo_type_ahead(comboFormats_);

    // Only the user's choices count as changes: code that fills or sets the
    // combos blocks their signals.
    connect(comboFormats_, &QComboBox::activated, this, [this] { comboFormatsChange(); });
    connect(lstOutputNaming_, &QComboBox::activated, this, [this] { lstOutputNamingChange(); });
    connect(btnCustomize_, &QPushButton::clicked, this, [this] { btnCustomizeClick(); });
    connect(btnDelete_, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnFolderChange_, &QPushButton::clicked, this, [this] { btnFolderChangeClick(); });
    connect(btnFolderExplore_, &QPushButton::clicked, this, [this] { btnFolderExploreClick(); });
    connect(btnStart_, &QPushButton::clicked, this, [this] { btnStartClick(); });
    // Close rejects, but EditOutput still hands the edited record back.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the record's settings; call it before each exec. It resets started, so only Start sets it
// again.
void TfrmOutput::Open(const output_format_rec& rec)
{
    rec_ = rec;
    rec_.started = false;
    naming_ = Naming_Modes();

    panBack_->ApplyStyle(1, true, true);
    setWindowTitle(QString::fromUtf8(output_texts::kTitle));

    FillFormats();
    FillNaming();
    const profile_item* current = CurrentProfile();
    // Without a valid current profile, -1 is passed and SelectFormat chooses a row itself. Because
    // update is true, profile_index then follows the row that is shown.
    SelectFormat(current && rec_.profiles ? FindProfileIndex(comboFormats_, current->rec.preset.id,
                                                             current->rec.preset.desc, *rec_.profiles)
                                          : -1,
                 true);
    ShowFolder();
    ShowNaming();

    Control_Set_Hint(comboFormats_, QString::fromUtf8(output_texts::kComboFormatsHint));
    Control_Set_Hint(btnCustomize_, QString::fromUtf8(output_texts::kCustomizeHint));
    Control_Set_Hint(btnDelete_, QString::fromUtf8(output_texts::kDeleteHint));
    Control_Set_Hint(edOutputFolder_, QString::fromUtf8(output_texts::kOutputFolderHint));
    Control_Set_Hint(btnFolderChange_, QString::fromUtf8(output_texts::kFolderChangeHint));
    Control_Set_Hint(btnFolderExplore_, QString::fromUtf8(output_texts::kFolderExploreHint));
    Control_Set_Hint(lstOutputNaming_, QString::fromUtf8(output_texts::kNamingHint));
    Control_Set_Hint(btnStart_, QString::fromUtf8(output_texts::kStartHint));
    Control_Set_Hint(btnCancel_, QString::fromUtf8(output_texts::kCloseHint));

    // A button that did nothing would mislead.
    btnCustomize_->setEnabled(static_cast<bool>(FormatEditor()));
    comboFormats_->setFocus();
}

// Null when there is no list or the index lies outside 0..Count()-1. Callers then treat the window
// as having no profile.
profile_item* TfrmOutput::CurrentProfile() const
{
    if (!rec_.profiles || rec_.profile_index < 0 || rec_.profile_index >= rec_.profiles->Count())
        return nullptr;
    return rec_.profiles->GetItem(rec_.profile_index);
}

// Rebuilds the format combo from the profile list; with no list, the combo is left empty.
void TfrmOutput::FillFormats()
{
    if (rec_.profiles) {
        FillFormatCombo(comboFormats_, *rec_.profiles);
    } else {
        const QSignalBlocker block(comboFormats_);
        comboFormats_->clear();
    }
    // Category headers are captions, never a choice: keys and the wheel pass
    // over them in both directions.
    if (auto* model = qobject_cast<QStandardItemModel*>(comboFormats_->model())) {
        for (int row = 0; row < comboFormats_->count(); ++row) {
            if (IsSelectableIndex(comboFormats_, row))
                continue;
            if (QStandardItem* item = model->item(row)) {
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                // Read as captions, not as unavailable rows.
                QFont font = comboFormats_->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(comboFormats_->palette().brush(QPalette::Active, QPalette::WindowText));
            }
        }
    }
}

// SelectFormatRow turns the requested row into a selectable one; the request may be -1 or a
// category header. A negative answer means no selectable format exists, and the program ends.
void TfrmOutput::SelectFormat(int32_t row, bool update)
{
    std::vector<bool> selectable(static_cast<size_t>(comboFormats_->count()));
    for (size_t i = 0; i < selectable.size(); ++i)
        selectable[i] = IsSelectableIndex(comboFormats_, static_cast<int32_t>(i));
    const int32_t found = SelectFormatRow(selectable, row);
    if (found < 0)
        Fatal_Exit(QString::fromUtf8(output_texts::kNoValidFormat));
    {
        // The blocker keeps listeners of the combo's signals from seeing this programmatic change.
        const QSignalBlocker block(comboFormats_);
        comboFormats_->setCurrentIndex(found);
    }
    if (update) {
        const profile_item* item = ProfileAt(comboFormats_, found);
        // The row's profile is looked up in the list by id and description. A row without a
        // profile gives index 0.
        const int32_t index =
            item ? rec_.profiles->IndexOfProfile(item->rec.preset.id, item->rec.preset.desc, false) : 0;
        // The combo already shows this row, so it is not synced again.
        SetProfileIndex(index, false);
    }
    // Runs after every selection, whether it came from the user or from code.
    UpdateDeleteButton();
}

// An index outside the list is ignored, and the previous profile_index stays. With sync, the combo
// moves to the profile's row without writing the index back again.
void TfrmOutput::SetProfileIndex(int32_t index, bool sync)
{
    if (!rec_.profiles || index < 0 || index >= rec_.profiles->Count())
        return;
    rec_.profile_index = index;
    if (sync)
        SelectFormat(ComboIndexOfProfile(comboFormats_, rec_.profiles->GetItem(index)), false);
}

void TfrmOutput::UpdateDeleteButton()
{
    const profile_item* item = CurrentProfile();
    // Read-only profiles and a missing profile cannot be deleted.
    btnDelete_->setEnabled(item && !item->rec.read_only);
}

void TfrmOutput::DeleteFormat()
{
    const profile_item* item = CurrentProfile();
    if (!item || item->rec.read_only)
        return;
    // No is the preselected answer, so a bare Enter keeps the format.
    if (Msg_YesNo(DeleteFormatQuestion(Profile_Caption(item->rec)), msg_no) != msg_yes)
        return;
    rec_.profiles->Delete(rec_.profile_index);
    // The row is read before FillFormats rebuilds the combo. SelectFormat then picks a selectable
    // row from it and resets profile_index to that row's profile.
    const int32_t remembered = comboFormats_->currentIndex();
    FillFormats();
    SelectFormat(remembered, true);
}

void TfrmOutput::ShowFolder()
{
    edOutputFolder_->setReadOnly(true);
    edOutputFolder_->setText(QString::fromStdString(rec_.output_folder));
    // Shows the start of a long path.
    edOutputFolder_->setCursorPosition(0);
}

void TfrmOutput::FillNaming()
{
    const QSignalBlocker block(lstOutputNaming_);
    lstOutputNaming_->clear();
    for (int32_t row = 0; row < naming_.row_count; ++row)
        lstOutputNaming_->addItem(NamingRowText(naming_.rows[static_cast<size_t>(row)][0].ToText()));
}

void TfrmOutput::ShowNaming()
{
    const int32_t row = NamingRowOf(naming_, rec_.naming_policy);
    {
        const QSignalBlocker block(lstOutputNaming_);
        // The index is set under a blocker, so activated never reaches lstOutputNamingChange from
        // here.
        lstOutputNaming_->setCurrentIndex(row);
    }
    // A policy that no row offers is shown as the first row; the record
    // follows what is shown, so the batch does what the window says.
    if (row >= 0 && row < naming_.row_count)
        rec_.naming_policy = static_cast<int32_t>(naming_.rows[static_cast<size_t>(row)][1].ToInt());
}

void TfrmOutput::comboFormatsChange()
{
    // Reached only through activated, so only the user's choices update the profile.
    SelectFormat(comboFormats_->currentIndex(), true);
}

void TfrmOutput::btnCustomizeClick()
{
    const format_editor_func editor = FormatEditor();
    if (!editor || !rec_.profiles)
        return;
    // Read before the editor runs and before FillFormats rebuilds the combo.
    const int32_t remembered = comboFormats_->currentIndex();
    int32_t index = rec_.profile_index;
    // The editor may change both the list and index. An index outside the list, such as -1, means
    // no profile was handed back.
    editor(index, *rec_.profiles);
    FillFormats();
    if (index >= 0 && index < rec_.profiles->Count())
        SetProfileIndex(index, true);
    else
        // No profile handed back: the nearest one to the old row, as after
        // a deletion.
        SelectFormat(remembered, true);
}

void TfrmOutput::btnDeleteClick()
{
    DeleteFormat();
}

void TfrmOutput::btnFolderChangeClick()
{
    // The picker rewrites its argument even when cancelled.
    QString folder = QString::fromStdString(rec_.output_folder);
    if (!Dlg_Select_Folder(QString::fromUtf8(output_texts::kSelectOutputFolder), folder))
        return;
    // The picked folder passes through ChosenFolder before it is stored and shown.
    rec_.output_folder = ChosenFolder(folder.toStdString());
    ShowFolder();
}

void TfrmOutput::btnFolderExploreClick()
{
    Folder_Open(rec_.output_folder);
}

void TfrmOutput::lstOutputNamingChange()
{
    const int32_t row = lstOutputNaming_->currentIndex();
    // A row outside the naming table leaves the policy unchanged.
    if (row < 0 || row >= naming_.row_count)
        return;
    rec_.naming_policy = static_cast<int32_t>(naming_.rows[static_cast<size_t>(row)][1].ToInt());
}

void TfrmOutput::btnStartClick()
{
    btnStart_->setFocus();
    // started is set only here, which tells the caller the batch should run rather than the
    // settings merely being kept.
    rec_.started = true;
    accept();
}

bool EditOutput(TfrmOutput& form, output_format_rec& rec)
{
    // Cleared first, so a caller whose window is destroyed during exec never sees a started batch.
    rec.started = false;
    form.Open(rec);
    const QPointer<TfrmOutput> alive(&form);
    const int result = form.exec();
    // A window that its parent took along has nothing left to hand back.
    if (!alive)
        return false;
    // The record is copied back whether Start or Close ended the dialog, so folder, format and
    // naming changes persist even when the batch does not start.
    rec = form.Record();
    return result == QDialog::Accepted;
}

bool ShowOutputDialog(output_format_rec& rec, QWidget* parent)
{
    // frmOutput points to the window only while EditOutput runs it.
    return RunModalWindow(frmOutput, parent, [&](TfrmOutput& form) { return EditOutput(form, rec); });
}
