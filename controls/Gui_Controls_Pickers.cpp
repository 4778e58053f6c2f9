/*
 * Builds file and folder dialog requests and sends each one either to a handler set by tests or to
 * a real QFileDialog, then turns the reply into paths, a folder and a filter index for the caller.
 * Dlg_Open_Files turns the "|" filter text into Qt name filters, resolves the start folder and
 * asks. It then drops leading empty names, reorders the rest and takes the folder of the first
 * one. The only shared state is the handler kept in Handler(). FileDialogScript installs its own
 * handler when built and puts back the previous one when destroyed, so nested scripts must end in
 * reverse order.
 */
#include "Gui_Controls_Pickers.h"

#include "os_utils.h"

#include <QApplication>
#include <QByteArray>
#include <QFileDialog>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

#include <utility>

namespace {

// A function-local static, so it exists on first use; it starts empty, which makes Ask build a
// real dialog.
file_dialog_func& Handler()
{
    static file_dialog_func handler;
    return handler;
}

// Shows a Qt file dialog for the request; released also when the window
// that owns it goes away while it runs.
file_dialog_reply RunDialog(const file_dialog_request& request)
{
    // The QPointer turns null if the parent window deletes the dialog during exec, so the guard's
    // delete then does nothing instead of freeing it twice.
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), request.title, request.folder);
    struct release {
        QPointer<QFileDialog>& dialog;
        ~release() { delete dialog.data(); }
    } guard{dialog};

    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (request.what == file_dialog_request::kind::select_folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (!request.filters.isEmpty()) {
            dialog->setNameFilters(request.filters);
            // filter_index counts from 1: an index of 2 selects filters.at(1), while 0 or a number
            // past the list leaves Qt's own choice.
            const qsizetype index = request.filter_index - 1;
            if (index >= 0 && index < request.filters.size())
                dialog->selectNameFilter(request.filters.at(index));
        }
    }
    file_dialog_reply reply;
    // A dialog destroyed while it ran counts as cancelled, so nothing is read from it.
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return reply;
    reply.accepted = true;
    reply.files = dialog->selectedFiles();
    if (request.what == file_dialog_request::kind::open_files)
        reply.filter_index = static_cast<int32_t>(request.filters.indexOf(dialog->selectedNameFilter()) + 1);
    return reply;
}

file_dialog_reply Ask(const file_dialog_request& request)
{
    if (const file_dialog_func& handler = Handler())
        return handler(request);
    return RunDialog(request);
}

QString ResolveStart(const QString& folder)
{
    return QString::fromStdString(Folder_Resolve(folder.toStdString(), Folder_Documents(), false));
}

// Byte-wise comparison of the UTF-8 names with a-z folded to upper case; a
// prefix sorts first.
int CompareNames(const QString& a, const QString& b)
{
    // Bytes compare as unsigned, so any non-ASCII byte sorts after ASCII. For "a" and "B", 'a'
    // folds to 65, which is below 66, so the result is -1.
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u;
    };
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned cx = fold(x[i]);
        const unsigned cy = fold(y[i]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

} // namespace

QStringList Dlg_Name_Filters(const QString& filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over description/pattern pairs: "Docs|*.txt|All" gives "Docs (*.txt)" and "All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // A description without its pattern list offers everything.
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*");
        QStringList list;
        for (QString pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                list << pattern;
        }
        if (list.isEmpty())
            list << QStringLiteral("*");
        result << parts.at(i) + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

QStringList Dlg_Open_Files(const QString& title, QString& folder, const QString& filter, int32_t& filter_index)
{
    file_dialog_request request;
    request.what = file_dialog_request::kind::open_files;
    request.title = title;
    request.folder = ResolveStart(folder);
    request.filters = Dlg_Name_Filters(filter);
    request.filter_index = filter_index;

    const file_dialog_reply reply = Ask(request);
    QStringList files;
    if (!reply.accepted)
        return files;
    files = reply.files;
    // Only leading empty names are dropped, because the folder is taken from the first name.
    while (!files.isEmpty() && files.first().isEmpty())
        files.removeFirst();
    if (files.isEmpty())
        return files;
    Open_Files_Fix_Order(files);
    // Only "/" separates folders: "\" and ":" belong to names here.
    const QString& first = files.first();
    // With no "/" in the name, lastIndexOf gives -1, left(0) is empty and the folder stays. For
    // "/home/a/x.mp4" it gives "/home/a/".
    const QString first_folder = first.left(first.lastIndexOf(QLatin1Char('/')) + 1);
    if (!first_folder.isEmpty())
        folder = first_folder;
    if (reply.filter_index > 0)
        filter_index = reply.filter_index;
    return files;
}

void Open_Files_Fix_Order(QStringList& list)
{
    const qsizetype n = list.size();
    if (n < 2)
        return;
    if (n == 2) {
        if (CompareNames(list.at(0), list.at(1)) > 0)
            list.swapItemsAt(0, 1);
        return;
    }
    // Tries the clicked name at the end. ["c","a","b"] becomes ["a","b","c"], which is ascending
    // and is kept. ["b","a","c"] becomes ["a","c","b"], which is neither, so it is moved back.
    // Equal neighbours count as both ascending and descending.
    list.move(0, n - 1);
    bool ascending = true;
    bool descending = true;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const int c = CompareNames(list.at(i), list.at(i + 1));
        ascending = ascending && c <= 0;
        descending = descending && c >= 0;
    }
    if (!ascending && !descending)
        list.move(n - 1, 0);
}

bool Dlg_Select_Folder(const QString& title, QString& folder)
{
    // The caller's folder is overwritten before the dialog shows, so it changes even when the user
    // cancels.
    folder = ResolveStart(folder);
    file_dialog_request request;
    request.what = file_dialog_request::kind::select_folder;
    request.title = title;
    request.folder = folder;
    const file_dialog_reply reply = Ask(request);
    // An accepted reply without a folder counts as a cancel.
    if (!reply.accepted || reply.files.isEmpty() || reply.files.first().isEmpty())
        return false;
    folder = reply.files.first();
    return true;
}

void Control_Set_Hint(QWidget* control, const QString& text)
{
    if (!control)
        return;
    // Qt shows a tool tip that looks like markup as rich text.
    control->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text);
}

// ---------------------------------------------------------------------------
// The seam

void SetFileDialogHandler(file_dialog_func handler)
{
    Handler() = std::move(handler);
}

// The handler in place is copied before the new one replaces it, so the destructor can restore it.
FileDialogScript::FileDialogScript() : previous_(Handler())
{
    // Captures this; copying is deleted, so the pointer is valid for as long as the script is
    // installed.
    SetFileDialogHandler([this](const file_dialog_request& request) {
        asked.push_back(request);
        if (replies_.empty()) {
            ++unscripted;
            return file_dialog_reply::Cancel();
        }
        file_dialog_reply reply = replies_.front();
        replies_.pop_front();
        return reply;
    });
}

FileDialogScript::~FileDialogScript()
{
    // Restores whatever handler was current at construction, an empty one included, which brings
    // back the real dialogs.
    SetFileDialogHandler(std::move(previous_));
}

FileDialogScript& FileDialogScript::Reply(const file_dialog_reply& reply)
{
    replies_.push_back(reply);
    return *this;
}

FileDialogScript& FileDialogScript::Choose(const QStringList& files, int32_t filter_index)
{
    return Reply(file_dialog_reply::Files(files, filter_index));
}

FileDialogScript& FileDialogScript::ChooseFolder(const QString& folder)
{
    return Reply(file_dialog_reply::Folder(folder));
}

FileDialogScript& FileDialogScript::Cancel()
{
    return Reply(file_dialog_reply::Cancel());
}
