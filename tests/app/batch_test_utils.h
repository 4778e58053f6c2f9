// Helpers of the batch and progress tests: the main window with a stand-in
// converter whose behaviour follows the input's name, and the output window
// answered by the test.
#pragma once

#include "Gui_Hint_Window.h"
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Output_Form.h"
#include "main_test_utils.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace batch_test {

using namespace main_test;
using logic_test::Has;
using logic_test::ValueOf;

// A stand-in converter. Its probe ("-i FILE") answers for a name holding
// "audio" with 100 s of MP3 audio, for one holding "novoice" with 10 s of
// video alone, for a converted output (".tmp"), after
// $STUB_CHECK_SLEEP seconds, with video and audio as long as its conversion
// wrote (and so when read through; a read of its first packets finds one
// of each; a read-back that waits marks its start with the file
// "reading_NAME" in the converter's folder), for any other with 10 s of
// MPEG-4 video (640 x 480, 25 fps) and MP3 audio. A conversion logs its
// arguments, then by the input's name:
//   "silent"    makes its output empty, prints nothing and hangs;
//   "hang"      reports 5 s and hangs;
//   "overlong"  reports 5 s, then 12 s (past the probed length), then ends;
//   "short"     reports 10 s, but its output reads back as 5 s;
//   any other   reports 5 s, sleeps $STUB_SLEEP seconds, reports 10 s.
// It then writes "data" into its output (with $STUB_WHOLE set: all 200 kB
// its last status line gave, and its closing summary), makes the folder
// $STUB_MKDIR when that is set, and exits with 1 for a name holding "fail",
// else with $STUB_EXIT (0 when unset).
class BatchStub : public logic_test::ScriptConverter {
public:
    BatchStub()
        : ScriptConverter([](const std::string& folder) {
              return engine_fixture::kProbeAsReport +
                  "if [ \"$#\" -eq 2 ] && [ \"$1\" = \"-i\" ]; then\n"
                  "  case \"$2\" in\n"
                  // A converted output lasts as long as its conversion reported: each
                  // output's own, as the next conversion runs beside its read-back.
                  "  *.tmp)\n"
                  "    [ \"${STUB_CHECK_SLEEP:-0}\" = 0 ] || : > \"" + folder + "reading_${2##*/}\"\n"
                  "    sleep \"${STUB_CHECK_SLEEP:-0}\"\n"
                  "    printf \"Input #0, mp4, from '%s':\\n\" \"$2\" >&2\n"
                  "    echo \"  Duration: $(cat \"" + folder + "len_${2##*/}\"), start: 0.000000\" >&2\n"
                  "    echo '  Stream #0:0: Video: mpeg4, yuv420p(progressive), 640x480, 25 fps, 25 tbr' >&2\n"
                  "    echo '  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s' >&2 ;;\n"
                  "  *novoice*)\n"
                  "    printf \"Input #0, avi, from '%s':\\n\" \"$2\" >&2\n"
                  "    echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 400 kb/s' >&2\n"
                  "    echo '  Stream #0:0: Video: mpeg4, yuv420p(progressive), 640x480, 25 fps, 25 tbr' >&2 ;;\n"
                  "  *audio*)\n"
                  "    printf \"Input #0, mp3, from '%s':\\n\" \"$2\" >&2\n"
                  "    echo '  Duration: 00:01:40.00, start: 0.000000, bitrate: 128 kb/s' >&2\n"
                  "    echo '  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s' >&2 ;;\n"
                  "  *)\n" +
                  logic_test::kProbeVideoClip +
                  "  ;;\n"
                  "  esac\n"
                  "  exit 1\n"
                  "fi\n"
                  // Reading an output's first packets: one of each stream.
                  "if [ \"$1\" = -hide_banner ] && [ \"${*%framecrc -}\" != \"$*\" ]; then\n" +
                  engine_fixture::kPacketsOfBoth +
                  "  exit 0\n"
                  "fi\n"
                  // Reading an output through: as long as its conversion wrote.
                  "if [ \"$1\" = -hide_banner ]; then\n"
                  "  prev=; for a; do [ \"$prev\" = \"-i\" ] && read_in=$a; prev=$a; done\n"
                  "  echo \"size=N/A time=$(cat \"" + folder + "len_${read_in##*/}\") bitrate=N/A\" >&2\n"
                  "  exit 0\n"
                  "fi\n"
                  "in=; prev=; out=\n"
                  "for a; do\n"
                  "  [ \"$prev\" = \"-i\" ] && in=$a\n"
                  "  prev=$a; out=$a\n"
                  "done\n"
                  "{ printf '%s\\n' \"$@\"; echo '--'; } >> '" + folder + "runs.log'\n"
                  "case \"$in\" in *silent*) : > \"$out\"; exec sleep 60 ;; esac\n"
                  "printf 'size=     100kB time=00:00:05.00 bitrate= 163.8kbits/s\\r'\n"
                  "case \"$in\" in\n"
                  "  *hang*) exec sleep 60 ;;\n"
                  "  *overlong*) echo 00:00:12.00 > \"" + folder + "len_${out##*/}\"\n"
                  "     printf 'size=     240kB time=00:00:12.00 bitrate= 163.8kbits/s\\r' ;;\n"
                  "  *short*) echo 00:00:05.00 > \"" + folder + "len_${out##*/}\"\n"
                  "     printf 'size=     200kB time=00:00:10.00 bitrate= 163.8kbits/s\\r' ;;\n"
                  "  *) sleep \"${STUB_SLEEP:-0}\"\n"
                  "     echo 00:00:10.00 > \"" + folder + "len_${out##*/}\"\n"
                  "     printf 'size=     200kB time=00:00:10.00 bitrate= 163.8kbits/s\\r' ;;\n"
                  "esac\n"
                  "echo data > \"$out\"\n"
                  "if [ -n \"$STUB_WHOLE\" ]; then\n"
                  "  head -c 204800 /dev/zero > \"$out\"\n"
                  "  printf '\\nvideo:150kB audio:50kB subtitle:0kB other streams:0kB global headers:0kB "
                  "muxing overhead: 0.000000%%\\n'\n"
                  "fi\n"
                  "[ -n \"$STUB_MKDIR\" ] && mkdir -p \"$STUB_MKDIR\"\n"
                  "case \"$in\" in *fail*) exit 1 ;; esac\n"
                  "exit \"${STUB_EXIT:-0}\"\n";
          })
    {
    }

    // The argument lists of the conversions so far, in order.
    std::vector<std::vector<std::string>> Runs() const
    {
        std::vector<std::vector<std::string>> runs(1);
        const QStringList lines =
            QString::fromStdString(ReadFile(Folder() + "runs.log")).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line == "--")
                runs.emplace_back();
            else
                runs.back().push_back(line.toStdString());
        }
        runs.pop_back();
        return runs;
    }
};

// A temporary folder holding an input and an output folder.
struct WorkFolders {
    // Makes the input and output folders; false when it cannot.
    bool MakeFolders() const
    {
        return QDir().mkpath(QString::fromStdString(in)) && QDir().mkpath(QString::fromStdString(out));
    }

    QTemporaryDir work;
    std::string root = work.path().toStdString() + "/";
    std::string in = root + "in/";
    std::string out = root + "out/";
};

// The paths of `names` in `folder` (an absolute name as it is), each file
// written when missing.
inline QStringList InputFiles(const std::string& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names) {
        const std::string path = name.startsWith('/') ? name.toStdString() : folder + name.toStdString();
        if (!Exists(path))
            WriteFile(path, "input");
        paths << QString::fromStdString(path);
    }
    return paths;
}

// The main window in a temporary home, with files in an input folder, the
// output window answered with the fields below, and temporary files deleted
// for real when the batch deletes them.
class BatchWindowBase : public MainWindowTest, protected WorkFolders {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        desktop.Reply([this](const desktop_action& action) {
            if (on_action)
                on_action(action);
            if (action.verb == desktop_verb::remove || action.verb == desktop_verb::trash)
                return Desktop_DefaultAction(action);
            return true;
        });
        ASSERT_TRUE(MakeFolders());
    }

    // Starts the window with the output window answered by the test, and
    // adds the named files of the input folder (made when missing).
    TfrmMain& StartWith(const QStringList& names)
    {
        TfrmMain& w = Start();
        w.OutputLauncher = [this](output_format_rec& rec) {
            ++launches;
            seen_folder = rec.output_folder;
            rec.output_folder = out;
            rec.naming_policy = policy;
            if (preset_id >= 0)
                rec.profile_index = rec.profiles->IndexOfProfile(preset_id, "", false);
            rec.started = start;
            return start;
        };
        w.Settings->SetLastOutputFolder(out);
        const QStringList paths = InputFiles(in, names);
        if (!paths.isEmpty())
            w.AddFiles(paths);
        return w;
    }

    // The Convert command, as F9 or the button gives it.
    void Convert() { window->actConvert->trigger(); }

    file_rec& File(int32_t i) const { return *window->Files->Item(i); }

    // The rows that were not converted, with their reasons: what a failed
    // count names.
    std::string NotConverted() const
    {
        std::string rows;
        for (int32_t i = 0; i < window->Files->Count(); ++i)
            if (File(i).status != FILE_CONVERTED)
                rows += "\n  row " + std::to_string(i) + ": status " + std::to_string(File(i).status) + ", " +
                        File(i).fail_reason;
        return rows;
    }

    // Temporary outputs left in the output folder.
    QStringList TempFiles() const
    {
        return QDir(QString::fromStdString(out)).entryList({"_zrv*.tmp"}, QDir::Files | QDir::Hidden);
    }

    // The result hint, when one shows: in the bottom panel, or above it.
    const kv_hint_window* ShownHint() const
    {
        for (const kv_hint_window* h : window->findChildren<kv_hint_window*>())
            if (h->isVisible())
                return h;
        return nullptr;
    }

    // The message boxes with this caption.
    std::vector<MsgScript::asked_rec> Asked(const QString& caption) const
    {
        std::vector<MsgScript::asked_rec> found;
        for (const auto& q : msgs.asked)
            if (q.caption == caption)
                found.push_back(q);
        return found;
    }

    // Answers of the output window.
    int32_t preset_id = 0; // MPEG-4
    int32_t policy = NAMING_RENAME;
    bool start = true;
    int launches = 0;
    std::string seen_folder;

    // Sees every desktop action as it arrives.
    std::function<void(const desktop_action&)> on_action;
};

// The same with the stand-in converter.
class BatchWindowTest : public BatchWindowBase {
protected:
    BatchStub stub;
};

} // namespace batch_test
