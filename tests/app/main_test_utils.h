// Helpers of the main window's tests: a window in a temporary home with the
// desktop recorded and every dialog, menu and other window scripted; clips
// made with the real converter; a stand-in converter whose probe takes its
// time.
#pragma once

#include "Fatal_Exit.h"
#include "Gui_Controls_Pickers.h"
#include "Gui_Controls_Theme.h"
#include "Gui_Menu.h"
#include "Gui_Msg_Form.h"
#include "Main_Form.h"
#include "foundation/desktop_recorder.h"
#include "logic_test_utils.h"
#include "os_utils.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace main_test {

using logic_test::Exists;
using logic_test::ReadFile;
using logic_test::TempHome;
using logic_test::WriteFile;

// Fatal_Exit in a test: thrown instead of ending the process.
struct fatal_exit {
    int code = 0;
};

// Runs the popup menus of the kit: records what each offered and chooses the
// item whose caption is next in `choices` (none: the menu is dismissed).
class MenuScript {
public:
    struct shown_menu {
        QStringList captions; // "-" for a separator
        std::vector<bool> enabled;
        QPoint pos;
    };

    MenuScript()
    {
        kv_menu::SetRunner([this](QMenu& menu, const QPoint& pos) -> QAction* {
            shown_menu shown;
            shown.pos = pos;
            for (QAction* a : menu.actions()) {
                shown.captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
                shown.enabled.push_back(a->isEnabled());
            }
            menus.push_back(shown);
            QAction* chosen = nullptr;
            if (!choices.isEmpty()) {
                const QString want = choices.takeFirst();
                for (QAction* a : menu.actions())
                    if (a->text() == want && a->isEnabled())
                        chosen = a;
            }
            return chosen;
        });
    }
    ~MenuScript() { kv_menu::SetRunner(nullptr); }
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;

    QStringList choices;
    std::vector<shown_menu> menus;
};

// A stand-in converter. Its probe answers with a 10-second clip of MPEG-4
// video and MP3 audio after N tenths of a second for a name holding "_sN",
// else after $STUB_PROBE_SLEEP seconds (0 when unset); files whose names
// contain "bad" are rejected at once. Each probe logs "start NAME" and
// "end NAME".
class SlowStubConverter : public logic_test::ScriptConverter {
public:
    SlowStubConverter()
        : ScriptConverter([](const std::string& folder) {
              const std::string log = " >> '" + folder + "probes.log'";
              return engine_fixture::kProbeAsReport + "printf 'start %s\\n' \"$2\"" + log + "\n"
                     "case \"$2\" in *bad*) printf 'end %s\\n' \"$2\"" + log + "; exit 1;; esac\n"
                     // No subshell, which would outlive a kill as a copy of the script.
                     "tenths=\n"
                     "case \"$2\" in *_s*) tenths=${2##*_s}; tenths=${tenths%%[!0-9]*};; esac\n"
                     "if [ -n \"$tenths\" ]; then sleep \"$(( tenths / 10 )).$(( tenths % 10 ))\"\n"
                     "else sleep \"${STUB_PROBE_SLEEP:-0}\"; fi\n"
                     "printf 'end %s\\n' \"$2\"" + log + "\n" +
                     logic_test::kProbeVideoClip + "exit 1\n";
          })
    {
    }

    // Every "start NAME" and "end NAME" so far, in order.
    QStringList Log() const
    {
        return QString::fromStdString(ReadFile(Folder() + "probes.log")).split('\n', Qt::SkipEmptyParts);
    }

    // The files probed so far, in the order their probes began (several
    // may begin at once).
    QStringList Probed() const
    {
        QStringList probed;
        for (const QString& line : Log())
            if (line.startsWith("start "))
                probed << line.mid(6);
        return probed;
    }

    // The probes begun and not yet ended.
    int Running() const
    {
        int running = 0;
        for (const QString& line : Log())
            running += line.startsWith("start ") ? 1 : line.startsWith("end ") ? -1 : 0;
        return running;
    }
    QStringList ProbedSorted() const
    {
        QStringList probed = Probed();
        probed.sort();
        return probed;
    }
};

// The list of failed files as the error box shows it: `intro`, then each
// name on its own line with its reason (a name alone when it has none). The
// separator is spelled out, blanks and all, so that a change to it is caught.
inline QString FailureList(const char* intro, const std::vector<std::pair<std::string, QString>>& files)
{
    QString text = QString::fromUtf8(intro);
    for (const auto& [path, reason] : files) {
        text += "\r\n    " + QString::fromStdString(path);
        if (!reason.isEmpty())
            text += "  -  " + reason;
    }
    return text;
}

// Runs `step` at every pump of the event loop while it lives: during a
// batch or while files are added, the step sees the window as the user does
// between two reports.
class EveryPump {
public:
    explicit EveryPump(std::function<void()> step)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, std::move(step));
        timer_.start();
    }

private:
    QTimer timer_;
};

// A picture of the error box as the user sees it with `text`.
inline void SaveErrorBox(const QString& text, const QString& file)
{
    msg_dlg_rec rec;
    rec.Init();
    rec.caption = "Error";
    rec.text = text;
    rec.icon = icon_error;
    rec.AddButton("OK", msg_ok, true, true);
    rec.result = msg_ok;
    TfrmMsgDlg dialog(rec);
    dialog.Build();
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(dialog, file));
}

// Files dropped on the window as a file manager drops them: the drag
// enters, then the drop. Whether the window accepted the drag.
inline bool DropFiles(QWidget* window, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPoint at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

// The window of one test, in a temporary home, with the desktop recorded,
// the message boxes, file dialogs and popup menus scripted, and the other
// windows replaced by fakes that record their calls.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Theme_Init();
        cmd_line = cmdline_rec{};
        SetFatalExitHandler([](int code) { throw fatal_exit{code}; });
    }

    void TearDown() override
    {
        window.reset();
        cmd_line = cmdline_rec{};
        SetFatalExitHandler(nullptr);
    }

    // Builds the window with fake other windows; not yet shown or started.
    TfrmMain& Create()
    {
        window = std::make_unique<TfrmMain>();
        window->AdjustLauncher = [this](file_rec& file) {
            ++adjust_calls;
            if (!adjust_result)
                return false;
            file.SetStart(adjust_start);
            return true;
        };
        window->OptionsLauncher = [this](bool& explore, bool& sound) {
            options_seen.push_back({explore, sound});
            explore = options_explore;
            sound = options_sound;
            return options_result;
        };
        window->AboutLauncher = [this] { ++about_calls; };
        window->OutputLauncher = [](output_format_rec&) { return false; };
        return *window;
    }

    // Builds, shows and starts the window as the program does.
    TfrmMain& Start()
    {
        TfrmMain& w = Create();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.MainForm_Start();
        return w;
    }

    // The text of a cell of the list as the view shows it.
    QString Cell(int row, int column) const
    {
        const QAbstractItemModel* model = window->FileListView->model();
        return model->data(model->index(row, column)).toString();
    }

    // What a cell gives for another role, such as its tool tip.
    QVariant CellData(int row, int column, int role) const
    {
        const QAbstractItemModel* model = window->FileListView->model();
        return model->data(model->index(row, column), role);
    }

    // The status of each file of the list, in order.
    std::vector<int32_t> Statuses() const
    {
        std::vector<int32_t> s;
        for (int32_t i = 0; i < window->Files->Count(); ++i)
            s.push_back(window->Files->Item(i)->status);
        return s;
    }

    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int r : window->FileListView->SelectedRows())
            rows.push_back(r);
        return rows;
    }

    // The input files of the list, in order.
    QStringList Inputs() const
    {
        QStringList names;
        for (int32_t i = 0; i < window->Files->Count(); ++i)
            names << QString::fromStdString(window->Files->Item(i)->input_path);
        return names;
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& q : msgs.asked)
            texts << q.text;
        return texts;
    }

    std::vector<desktop_action> Actions(desktop_verb verb) const
    {
        std::vector<desktop_action> found;
        for (const desktop_action& a : desktop.actions)
            if (a.verb == verb)
                found.push_back(a);
        return found;
    }

    // A click of a split button's drop-down zone.
    static void ClickZone(QWidget* button)
    {
        const QPoint at(button->width() - 5, button->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at);
    }

    // A click of a button's body.
    static void ClickBody(QWidget* button)
    {
        const QPoint at(20, button->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at);
    }

    TempHome home;
    DesktopRecorder desktop;
    MsgScript msgs;
    FileDialogScript dialogs;
    MenuScript menus;

    int adjust_calls = 0;
    bool adjust_result = false;
    double adjust_start = 0;
    struct options_call {
        bool explore, sound;
    };
    std::vector<options_call> options_seen;
    bool options_result = false;
    bool options_explore = false;
    bool options_sound = false;
    int about_calls = 0;

    // Last, so that it goes first.
    std::unique_ptr<TfrmMain> window;
};

} // namespace main_test
