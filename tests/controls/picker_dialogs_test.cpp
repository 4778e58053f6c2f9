// The open-files and select-folder dialogs through their script and once for
// real, the order of the chosen names, the filter text, and control hints.
#include "Gui_Controls_Pickers.h"

#include "foundation/env_guard.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <ostream>
#include <string>

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// ---------------------------------------------------------------------------
// Order of the chosen names

TEST(PickerOrder, FixesTheDialogsOrder)
{
    // Each row gives the names as the dialog returned them and the order Open_Files_Fix_Order
    // leaves. The rows show the rule: try moving the first name behind the rest, and keep that
    // order if it is ascending or descending. For example, e,b,c,d becomes b,c,d,e, which is
    // ascending. a,d,c,b becomes d,c,b,a, which is descending. c,b,d,e would become b,d,e,c, which
    // is neither, so it stays as given.
    struct row {
        const char* name;
        QStringList given;
        QStringList expected;
    };
    const std::vector<row> table = {
        {"none", {}, {}},
        {"one", {"/v/b.mp4"}, {"/v/b.mp4"}},
        {"two descending", {"/v/b.mp4", "/v/a.mp4"}, {"/v/a.mp4", "/v/b.mp4"}},
        {"two ascending", {"/v/a.mp4", "/v/b.mp4"}, {"/v/a.mp4", "/v/b.mp4"}},
        {"two ignoring case", {"/v/B.mp4", "/v/a.mp4"}, {"/v/a.mp4", "/v/B.mp4"}},
        {"same but case", {"/v/abc", "/v/ABC"}, {"/v/abc", "/v/ABC"}},
        {"prefix first", {"/v/abc", "/v/ab"}, {"/v/ab", "/v/abc"}},
        {"clicked name first, rest ascending", {"e", "b", "c", "d"}, {"b", "c", "d", "e"}},
        {"neither way: as the dialog gave", {"c", "b", "d", "e"}, {"c", "b", "d", "e"}},
        {"descending after the move", {"a", "d", "c", "b"}, {"d", "c", "b", "a"}},
        {"already ascending stays", {"a", "b", "c"}, {"a", "b", "c"}},
        // Letters fold to upper case, so "_" (between "Z" and "a") sorts after them.
        {"folded to upper case", {"_x", "ax"}, {"ax", "_x"}},
        // UTF-8 bytes: U+FF21 (EF BC A1) before U+1F600 (F0 9F 98 80), the
        // other way round from UTF-16 units.
        {"utf-8 bytes", {QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xBC\xA1")},
         {QString::fromUtf8("\xEF\xBC\xA1"), QString::fromUtf8("\xF0\x9F\x98\x80")}},
    };
    // Open_Files_Fix_Order reorders the list in place, so each row works on a copy of its given
    // names.
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        QStringList list = r.given;
        Open_Files_Fix_Order(list);
        EXPECT_EQ(list, r.expected);
    }
}

// ---------------------------------------------------------------------------
// Filter text

TEST(PickerFilter, PairsBecomeQtNameFilters)
{
    // A filter is a run of name|patterns pairs. Patterns split on ";" with the spaces dropped, and
    // "*.*" becomes "*". A name without patterns gets "(*)", and an empty filter gives no entries.
    struct row {
        QString filter;
        QStringList expected;
    };
    const std::vector<row> table = {
        {"All Files|*.*", {"All Files (*)"}},
        {"Video|*.mp4;*.avi|All Files|*.*", {"Video (*.mp4 *.avi)", "All Files (*)"}},
        {"Video|*.mp4; *.mkv", {"Video (*.mp4 *.mkv)"}},
        {"Odd", {"Odd (*)"}},
        {"", {}},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.filter.toStdString());
        EXPECT_EQ(Dlg_Name_Filters(r.filter), r.expected);
    }
}

// ---------------------------------------------------------------------------
// The dialogs through the script

class Pickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the temporary folder failed, every path below would point nowhere, so SetUp stops
        // here.
        ASSERT_TRUE(dir_.isValid());
        // The documents folder must exist, because it is where an empty or relative start folder
        // falls back to.
        ASSERT_TRUE(QDir(root()).mkpath("home/Documents"));
        ASSERT_TRUE(QDir(root()).mkpath("videos/sub"));
    }
    QString root() const { return dir_.path() + "/"; }
    QString docs() const { return root() + "home/Documents/"; }
    QString videos() const { return root() + "videos/"; }

    // dir_ is declared before the guards, so it is built first and its path exists when HOME and
    // XDG_CONFIG_HOME are pointed into it.
    QTemporaryDir dir_;
    // HOME inside the temporary folder makes the documents fallback resolve to docs().
    EnvGuard home_{"HOME", dir_.path().toStdString() + "/home"};
    EnvGuard config_{"XDG_CONFIG_HOME", dir_.path().toStdString() + "/home/.config"};
    // The script holds the queued replies and records each request in asked. A dialog asked for
    // with no reply left is cancelled and counted in unscripted.
    FileDialogScript script;
};

TEST_F(Pickers, OpenFilesReturnsTheChoiceInOrderAndUpdatesFolderAndFilter)
{
    // The names come in the dialog's order with filter index 2 chosen. Moving e behind b,c,d gives
    // an ascending list, so that order comes back.
    script.Choose({videos() + "e.mp4", videos() + "b.mp4", videos() + "c.mp4", videos() + "d.mp4"}, 2);
    QString folder = docs();
    // The index counts filters from 1: index 1 opens on "Video (*.mp4)", as request.filter_index
    // shows below.
    int32_t index = 1;
    const QStringList files = Dlg_Open_Files("Open Files", folder, "Video|*.mp4|All Files|*.*", index);

    ASSERT_EQ(script.asked.size(), 1u);
    const file_dialog_request& request = script.asked[0];
    EXPECT_EQ(request.what, file_dialog_request::kind::open_files);
    EXPECT_EQ(request.title, "Open Files");
    EXPECT_EQ(request.folder, docs());
    EXPECT_EQ(request.filters, (QStringList{"Video (*.mp4)", "All Files (*)"}));
    EXPECT_EQ(request.filter_index, 1);

    EXPECT_EQ(files, (QStringList{videos() + "b.mp4", videos() + "c.mp4", videos() + "d.mp4", videos() + "e.mp4"}));
    // On a choice, the folder becomes the first name's folder with its trailing slash, and the
    // index becomes the one in the reply.
    EXPECT_EQ(folder, videos());
    EXPECT_EQ(index, 2);
}

TEST_F(Pickers, OpenFilesCancelledChangesNothing)
{
    script.Cancel();
    QString folder = videos();
    int32_t index = 2;
    EXPECT_TRUE(Dlg_Open_Files("Open Files", folder, "Video|*.mp4|All Files|*.*", index).isEmpty());
    EXPECT_EQ(folder, videos());
    EXPECT_EQ(index, 2);
    // An accepted dialog without names is no choice either.
    script.Choose({"", ""}, 1);
    EXPECT_TRUE(Dlg_Open_Files("Open Files", folder, "All Files|*.*", index).isEmpty());
    EXPECT_EQ(folder, videos());
    EXPECT_EQ(index, 2);
}

TEST_F(Pickers, OpenFilesTakesTheFolderAtTheLastSlashOnly)
{
    // Only "/" separates folders. A colon belongs to a folder name and a backslash to a file name.
    // A name without "/" leaves the folder as it was.
    struct row {
        const char* name;
        QStringList chosen;
        QString folder_after;
    };
    const std::vector<row> table = {
        {"colon in a folder name", {"/media/cam/12:30/clip.mp4"}, "/media/cam/12:30/"},
        {"backslash in a name", {"/media/cam/a\\b.mp4"}, "/media/cam/"},
        {"empty names first are dropped", {"", "/media/x.mp4"}, "/media/"},
        {"no folder part keeps the folder", {"clip.mp4"}, "/kept/"},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        // Choose without an index gives a reply with no filter index, which is why index stays 1.
        script.Choose(r.chosen);
        QString folder = "/kept/";
        int32_t index = 1;
        const QStringList files = Dlg_Open_Files("Open Files", folder, "All Files|*.*", index);
        ASSERT_FALSE(files.isEmpty());
        EXPECT_FALSE(files.first().isEmpty());
        EXPECT_EQ(folder, r.folder_after);
        EXPECT_EQ(index, 1) << "a reply without a filter index keeps it";
    }
}

TEST_F(Pickers, StartFolderIsResolved)
{
    struct row {
        const char* name;
        QString folder;
        QString start;
    };
    // The start folder resolves as follows. An existing folder gains a trailing slash. A missing
    // one climbs to the nearest existing parent. An empty or relative one falls back to the
    // documents folder under HOME.
    const std::vector<row> table = {
        {"existing", videos() + "sub", videos() + "sub/"},
        {"missing: nearest existing parent", videos() + "gone/deeper/", videos()},
        {"empty: documents", "", docs()},
        {"relative: documents", "videos", docs()},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        // One cancel is queued for each of the two dialogs opened in the row.
        script.Cancel().Cancel();
        QString folder = r.folder;
        int32_t index = 1;
        Dlg_Open_Files("Open Files", folder, "All Files|*.*", index);
        EXPECT_EQ(script.asked.back().folder, r.start);
        EXPECT_EQ(folder, r.folder) << "the open dialog leaves the folder alone on cancel";
        QString folder2 = r.folder;
        // Even when cancelled, Dlg_Select_Folder writes the resolved start folder into its
        // argument.
        Dlg_Select_Folder("Select Output Folder", folder2);
        EXPECT_EQ(script.asked.back().folder, r.start);
        EXPECT_EQ(folder2, r.start) << "the folder dialog hands back where it started";
    }
}

TEST_F(Pickers, SelectFolderReturnsTheChoiceOnlyOnTrue)
{
    // The second reply, Cancel, is taken by the second Dlg_Select_Folder call further down.
    script.ChooseFolder(videos() + "sub").Cancel();
    QString folder = videos();
    EXPECT_TRUE(Dlg_Select_Folder("Select Output Folder", folder));
    EXPECT_EQ(folder, videos() + "sub");
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].what, file_dialog_request::kind::select_folder);
    EXPECT_EQ(script.asked[0].title, "Select Output Folder");
    EXPECT_EQ(script.asked[0].folder, videos());

    // Cancelled: false, and the variable holds the resolved start folder (the
    // documents folder for an empty one), which is why callers pass a copy.
    QString setting = "";
    // Only the copy is handed over, so the setting keeps its empty value while the copy receives
    // docs().
    QString copy = setting;
    EXPECT_FALSE(Dlg_Select_Folder("Select Output Folder", copy));
    EXPECT_EQ(copy, docs());
    EXPECT_EQ(setting, "");
}

TEST_F(Pickers, DialogsBeyondTheScriptAreCancelled)
{
    // No replies are queued, so both calls fall through to the unscripted cancel.
    QString folder = videos();
    int32_t index = 1;
    EXPECT_TRUE(Dlg_Open_Files("Open Files", folder, "All Files|*.*", index).isEmpty());
    EXPECT_FALSE(Dlg_Select_Folder("Select Output Folder", folder));
    EXPECT_EQ(script.unscripted, 2u);
}

// ---------------------------------------------------------------------------
// The real dialogs, driven offscreen

void WhenFileDialogShown(const std::function<void(QFileDialog&)>& act)
{
    // The dialog blocks in its own event loop, so a zero-delay timer runs once that loop is going.
    // It then finds the dialog as the active modal widget. An ASSERT failing inside the lambda
    // only returns from the lambda.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    // Never hang: reject a dialog still open after some seconds.
    QTimer::singleShot(8000, [] {
        // If the action failed to close the dialog, rejecting it here lets the blocking call
        // return instead of hanging the test.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog was still open";
            dialog->reject();
        }
    });
}

class RealPickers : public Pickers {
protected:
    void SetUp() override
    {
        Pickers::SetUp();
        // Without a handler the helpers open the real QFileDialog instead of consulting the
        // script.
        SetFileDialogHandler(nullptr);
        // These are empty files, closed as each QFile leaves scope. "notes" has no dot, so only
        // "All Files (*)" lists it.
        for (const char* name : {"b.mp4", "a.mp4", "notes"}) {
            QFile file(videos() + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
};

TEST_F(RealPickers, OpenFilesDialog)
{
    WhenFileDialogShown([this](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Open Files");
        // directory() has no trailing slash, so one is added before comparing with videos().
        EXPECT_EQ(dialog.directory().absolutePath() + "/", videos());
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"Video (*.mp4)", "All Files (*)"}));
        // Index 2 picked the second filter, so the dialog opens on "All Files (*)".
        EXPECT_EQ(dialog.selectedNameFilter(), "All Files (*)");
        // "All Files" offers names without a dot as well: the folder, two
        // clips and "notes".
        auto* view = dialog.findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        // Under "All Files" the view lists the sub folder, a.mp4, b.mp4 and notes, which is four
        // rows. The wait gives the view time to fill.
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 4; }, 5000));
        // Two names typed as a user would.
        auto* name_edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name_edit, nullptr);
        name_edit->clear();
        // Quoted names separated by a space select several files, as in the dialog's own name
        // field.
        QTest::keyClicks(name_edit, "\"b.mp4\" \"notes\"");
        SaveScreenshot(dialog, "picker_open_files.png");
        static_cast<QDialog&>(dialog).accept();
    });
    QString folder = videos();
    int32_t index = 2;
    const QStringList files = Dlg_Open_Files("Open Files", folder, "Video|*.mp4|All Files|*.*", index);
    EXPECT_EQ(files, (QStringList{videos() + "b.mp4", videos() + "notes"}));
    EXPECT_EQ(folder, videos());
    EXPECT_EQ(index, 2);
    // Once Dlg_Open_Files returns, no modal dialog may be left behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A rejected real dialog gives an empty list, just as the scripted cancel does.
    WhenFileDialogShown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(Dlg_Open_Files("Open Files", folder, "All Files|*.*", index).isEmpty());
}

// The user switches the filter with the keyboard in the dialog's filter box;
// the one chosen comes back, not the one the dialog opened with.
TEST_F(RealPickers, OpenFilesReturnsTheFilterTheUserChose)
{
    struct row {
        const char* name;
        int32_t start;
        Qt::Key key;
        QString chosen;
        // The counts are 4 for "All Files", which adds notes to the folder and both clips, and 3
        // for "Video", which lists the folder and two clips.
        int shown; // entries of the folder under the chosen filter
        int32_t expected;
    };
    const row table[] = {
        {"first to second", 1, Qt::Key_Down, "All Files (*)", 4, 2},
        {"second to first", 2, Qt::Key_Up, "Video (*.mp4)", 3, 1},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        WhenFileDialogShown([&r](QFileDialog& dialog) {
            auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            // An arrow key on the focused combo box moves its current entry, and the dialog takes
            // that as the selected filter.
            QTest::keyClick(types, r.key);
            EXPECT_EQ(dialog.selectedNameFilter(), r.chosen);
            auto* view = dialog.findChild<QTreeView*>("treeView");
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(
                QTest::qWaitFor([view, &r] { return view->model()->rowCount(view->rootIndex()) == r.shown; }, 5000));
            auto* name_edit = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name_edit, nullptr);
            name_edit->clear();
            QTest::keyClicks(name_edit, "b.mp4");
            static_cast<QDialog&>(dialog).accept();
        });
        QString folder = videos();
        int32_t index = r.start;
        const QStringList files = Dlg_Open_Files("Open Files", folder, "Video|*.mp4|All Files|*.*", index);
        EXPECT_EQ(files, QStringList{videos() + "b.mp4"});
        // The index written back is the filter shown when the dialog was accepted, not the one it
        // opened with.
        EXPECT_EQ(index, r.expected);
    }
}

TEST_F(RealPickers, SelectFolderDialog)
{
    WhenFileDialogShown([this](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select Output Folder");
        EXPECT_EQ(dialog.directory().absolutePath() + "/", videos());
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        // Selecting sub picks that folder as the result instead of the folder being shown.
        dialog.selectFile(videos() + "sub");
        SaveScreenshot(dialog, "picker_select_folder.png");
        static_cast<QDialog&>(dialog).accept();
    });
    QString folder = videos();
    EXPECT_TRUE(Dlg_Select_Folder("Select Output Folder", folder));
    EXPECT_EQ(folder, videos() + "sub");

    // Closing without accept ends the dialog as a cancel. The copy still receives the resolved
    // start, which is docs() for an empty folder.
    WhenFileDialogShown([](QFileDialog& dialog) { dialog.close(); });
    QString copy = "";
    EXPECT_FALSE(Dlg_Select_Folder("Select Output Folder", copy));
    EXPECT_EQ(copy, docs());
}

// ---------------------------------------------------------------------------
// Hints

TEST(ControlHint, SetsAndClearsTheToolTipAsPlainText)
{
    QPushButton button("Add");
    Control_Set_Hint(&button, "Add files to the list");
    EXPECT_EQ(button.toolTip(), "Add files to the list");
    Control_Set_Hint(&button, "");
    EXPECT_TRUE(button.toolTip().isEmpty()) << "no hint shows";

    // Text that looks like markup shows as it is written.
    Control_Set_Hint(&button, "<b>clip</b>.mp4");
    // Parsing the tooltip as HTML returns the original text only if the hint was set as plain text
    // and not read as markup.
    QTextDocument shown;
    shown.setHtml(button.toolTip());
    EXPECT_EQ(shown.toPlainText(), "<b>clip</b>.mp4");

    // A null control takes the hint without effect; the test only needs this call to return.
    Control_Set_Hint(nullptr, "nothing to set");
}

} // namespace
