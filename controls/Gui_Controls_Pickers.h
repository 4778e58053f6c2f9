// The open-files and select-folder dialogs, and control hints.
//
// Tests and window tests answer the dialogs through a handler
// (SetFileDialogHandler) or a FileDialogScript; then no dialog is built.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

// Shows the multi-select open-files dialog and returns the chosen paths
// (none when cancelled). `filter` holds pairs of a description and a
// pattern list, all separated by "|" ("All Files|*.*"); `filter_index`
// counts the pairs from 1. The dialog starts in `folder` (else the documents
// folder). On a choice the folder becomes the folder of the first returned
// name and the filter index the dialog's current one; on cancel both stay.
QStringList Dlg_Open_Files(const QString& title, QString& folder, const QString& filter, int32_t& filter_index);

// The names as the open dialog gives them put in a useful order: two names
// ascending; three or more are turned back from the dialog's habit of
// putting the clicked name first when that makes them ascending or
// descending, and otherwise kept. Names compare byte by byte in UTF-8 with
// a-z folded to upper case.
void Open_Files_Fix_Order(QStringList& list);

// Shows the folder dialog. `folder` becomes the resolved start folder (the
// folder itself, its nearest existing parent, or the documents folder, with
// a final "/") before the dialog shows, so it changes also when the user
// cancels: pass a copy and take it only on true. True when the user chose a
// folder, which is then in `folder`.
bool Dlg_Select_Folder(const QString& title, QString& folder);

// The control's tool tip; an empty text switches it off. The text shows as
// plain text, also when it looks like markup.
void Control_Set_Hint(QWidget* control, const QString& text);

// The filter text as Qt name filters: "Video|*.mp4;*.avi|All Files|*.*"
// gives "Video (*.mp4 *.avi)" and "All Files (*)". "*.*" is "*", so that
// names without a dot are offered too.
QStringList Dlg_Name_Filters(const QString& filter);

// ---------------------------------------------------------------------------
// The seam

struct file_dialog_request {
    enum class kind { open_files, select_folder };
    kind what = kind::open_files;
    QString title;
    QString folder;          // where the dialog starts
    QStringList filters;     // Qt name filters (open_files)
    int32_t filter_index = 1; // 1-based (open_files)
};

struct file_dialog_reply {
    bool accepted = false;
    // open_files: the chosen files in the dialog's order; select_folder: the
    // chosen folder as the only item.
    QStringList files;
    // The filter current when the dialog closed, 1-based; 0 keeps the one
    // it opened with.
    int32_t filter_index = 0;

    static file_dialog_reply Cancel() { return {}; }
    static file_dialog_reply Files(const QStringList& files, int32_t filter_index = 0)
    {
        return {true, files, filter_index};
    }
    static file_dialog_reply Folder(const QString& folder) { return {true, {folder}, 0}; }
};

// Answers every file and folder dialog instead of showing it; an empty
// handler restores the dialogs.
using file_dialog_func = std::function<file_dialog_reply(const file_dialog_request&)>;
void SetFileDialogHandler(file_dialog_func handler);

// Answers the dialogs from a list of replies while it lives and records every
// request. A dialog beyond the list is cancelled and counted as unscripted.
class FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    FileDialogScript& Reply(const file_dialog_reply& reply);
    FileDialogScript& Choose(const QStringList& files, int32_t filter_index = 0);
    FileDialogScript& ChooseFolder(const QString& folder);
    FileDialogScript& Cancel();

    size_t Pending() const { return replies_.size(); }
    size_t unscripted = 0;
    std::vector<file_dialog_request> asked;

private:
    std::deque<file_dialog_reply> replies_;
    file_dialog_func previous_;
};
