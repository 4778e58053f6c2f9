// The output window ("Convert Files To..."): the output format, the
// destination folder and what to do with an output file that exists already,
// asked before a batch starts. It works on a copy of the caller's record and
// always hands the copy back; `started` tells whether the user pressed
// "Start Conversion".
#pragma once

#include "Kalv_Var_List.h"
#include "Output_Profile_List.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class kv_themed_panel;

struct output_format_rec {
    std::string output_folder; // destination folder, ending in "/" unless empty
    int32_t naming_policy = 0; // 0 rename, 1 overwrite, 2 skip
    bool started = false;      // the user pressed "Start Conversion"
    int32_t profile_index = -1; // index into `profiles`
    profile_list* profiles = nullptr; // borrowed; custom formats are added, changed and deleted in it
};

// The format editor that Customize opens: it gets the current profile index
// (and may point it to another, new custom profile) and the list to store
// into; true when the user confirmed. The program's editor (EditFormat) is
// set from the start; tests put their own in its place, and with none set
// Customize is disabled.
using format_editor_func = std::function<bool(int32_t& profile_index, profile_list& profiles)>;
void SetFormatEditor(format_editor_func editor);
const format_editor_func& FormatEditor();

class TfrmOutput : public QDialog {
    Q_OBJECT
public:
    // Designed client area.
    static constexpr int kClientWidth = 672;
    static constexpr int kClientHeight = 282;

    explicit TfrmOutput(QWidget* parent = nullptr);
    ~TfrmOutput() override;

    // Takes a copy of the record (with `started` false) and fills the window
    // from it. A list without any format ends the program (Fatal_Exit).
    void Open(const output_format_rec& rec);
    // The window's copy, with the choices made so far.
    const output_format_rec& Record() const { return rec_; }
    // The profile at the record's index; nullptr when there is none.
    profile_item* CurrentProfile() const;

    // Handlers of the components (also called by tests).
    void comboFormatsChange();
    void btnCustomizeClick();
    void btnDeleteClick();
    void btnFolderChangeClick();
    void btnFolderExploreClick();
    void lstOutputNamingChange();
    void btnStartClick();

    // The components, for tests.
    kv_themed_panel* panBack() const { return panBack_; }
    QLabel* labVideo() const { return labVideo_; }
    QComboBox* comboFormats() const { return comboFormats_; }
    QPushButton* btnCustomize() const { return btnCustomize_; }
    QPushButton* btnDelete() const { return btnDelete_; }
    QLabel* Label3() const { return Label3_; }
    QLineEdit* edOutputFolder() const { return edOutputFolder_; }
    QPushButton* btnFolderChange() const { return btnFolderChange_; }
    QPushButton* btnFolderExplore() const { return btnFolderExplore_; }
    QLabel* Label4() const { return Label4_; }
    QComboBox* lstOutputNaming() const { return lstOutputNaming_; }
    QPushButton* btnStart() const { return btnStart_; }
    QPushButton* btnCancel() const { return btnCancel_; }

private:
    void BuildComponents();
    // Fills the format combo from the list; header rows cannot be chosen.
    void FillFormats();
    void SelectFormat(int32_t row, bool update);
    void SetProfileIndex(int32_t index, bool sync);
    void UpdateDeleteButton();
    void DeleteFormat();
    void ShowFolder();
    void FillNaming();
    void ShowNaming();

    output_format_rec rec_;
    var_list naming_; // name, policy

    kv_themed_panel* panBack_ = nullptr;
    QLabel* labVideo_ = nullptr;
    QComboBox* comboFormats_ = nullptr;
    QPushButton* btnCustomize_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLineEdit* edOutputFolder_ = nullptr;
    QPushButton* btnFolderChange_ = nullptr;
    QPushButton* btnFolderExplore_ = nullptr;
    QLabel* Label4_ = nullptr;
    QComboBox* lstOutputNaming_ = nullptr;
    QPushButton* btnStart_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// The window while ShowOutputDialog shows it; nullptr otherwise.
extern TfrmOutput* frmOutput;

// Fills the window from the record, shows it modally and, however it closed,
// copies the window's record back. True when it closed through "Start
// Conversion"; `rec.started` says the same.
bool EditOutput(TfrmOutput& form, output_format_rec& rec);
// Builds the window over `parent` (when none is given: the active modal
// window, else the active window), runs EditOutput and releases the window.
bool ShowOutputDialog(output_format_rec& rec, QWidget* parent = nullptr);
