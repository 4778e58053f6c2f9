// Custom formats made in the editor and converted with the real converter:
// one from each category, made through the output window's Customize, kept
// in the configuration and read back, listed in the output window, and
// converted, each output checked with ffprobe; and a sample of the audio
// combinations the editor offers, every one of which the converter takes.
#include "Gui_Menu.h"
#include "Gui_Msg_Form.h"
#include "Input_File_List.h"
#include "Kalv_Config.h"
#include "Main_Form_Batch_Rules.h"
#include "Output_Form.h"
#include "Profile_Edit_Form_Rules.h"
#include "Profile_Utils.h"
#include "Profile_Utils_Combo.h"
#include "editor_test_utils.h"
#include "main_test_utils.h"

#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace editor_test;
using logic_test::Job;
using logic_test::MakeClip;

namespace {

// Runs the program once per argument list, `at_once` of them side by side;
// the exit status and the output of each, in order.
std::vector<logic_test::tool_result> RunAll(const QString& program, const std::vector<QStringList>& runs,
                                            int at_once = 8)
{
    // One result slot per run, filled by index, so the runs may finish in any order and the
    // results still line up with `runs`.
    std::vector<logic_test::tool_result> results(runs.size());
    // The processes stay owned here until the end, so the `p` each handler captured stays valid
    // and any run still going when the wait ends can be killed.
    std::vector<std::unique_ptr<QProcess>> processes(runs.size());
    // `next` is the index of the next run to start; `done` counts runs that finished or failed to
    // start, and the loop quits when it reaches `runs.size()`.
    size_t next = 0, done = 0;
    QEventLoop loop;
    // A std::function, so the handlers it installs can call it again: each run that ends starts
    // one more, which keeps at most `at_once` running.
    std::function<void()> start_next = [&] {
        // After the last run has started, each run that ends starts nothing more.
        if (next >= runs.size())
            return;
        const size_t i = next++;
        processes[i] = std::make_unique<QProcess>();
        QProcess* p = processes[i].get();
        // Standard input is the null device, so a program that reads input gets end of input
        // instead of waiting.
        p->setStandardInputFile(QProcess::nullDevice());
        // The loop is the context object; `i` and `p` are captured by value because `next` and the
        // loop variable change as more runs start.
        QObject::connect(p, &QProcess::finished, &loop, [&, i, p] {
            results[i].out = p->readAllStandardOutput().toStdString();
            results[i].err = p->readAllStandardError().toStdString();
            // A crash counts as a failure even when its exit code reads 0.
            results[i].ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
            if (++done == runs.size())
                loop.quit();
            else
                start_next();
        });
        // Only FailedToStart is counted here, since QProcess emits no finished signal for it;
        // after a crash, finished still follows and counts the run.
        QObject::connect(p, &QProcess::errorOccurred, &loop, [&, i](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            // The message is what the failure assertions print for a program that could not be
            // started.
            results[i].err = "cannot start the program";
            if (++done == runs.size())
                loop.quit();
            else
                start_next();
        });
        // Finishing is reported only through the handlers above.
        p->start(program, runs[i]);
    };
    // With fewer runs than `at_once`, the extra calls return at once.
    for (int k = 0; k < at_once; ++k)
        start_next();
    // A converter that hangs fails its run instead of the whole test binary.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // An empty list has nothing to wait for, and a quit called before exec does not end a later
    // exec, so the loop runs only while runs remain.
    if (done < runs.size())
        loop.exec();
    // Runs still going after the time limit are killed before the processes are destroyed.
    for (auto& p : processes)
        if (p && p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(1000);
        }
    return results;
}

// Each argument in order, as QProcess takes them.
QStringList Arguments(const ffmpeg_args& args)
{
    QStringList list;
    for (const std::string& a : args.args)
        list << QString::fromStdString(a);
    return list;
}

// The arguments the batch gives the converter for `file` in `profile`.
QStringList BatchArguments(const file_rec& file, const profile_rec& profile, const std::string& output)
{
    Job job(Ffmpeg_JobNew());
    // The progress callback always returns true.
    FillJob(job.get(), file, profile, output, [](double, int64_t) { return true; });
    // These are the arguments the batch would pass, so a test converts with exactly those.
    return Arguments(Ffmpeg_BuildArguments(job.get()));
}

// What ffprobe finds in a file's first video and audio streams.
struct streams {
    // `duration` comes from the format section; each map holds the ffprobe field names of one
    // stream with their values.
    double duration = 0;
    std::map<std::string, std::string> video, audio;
};

// Reads ffprobe's "key=value" lines; a stream's lines begin with its codec.
streams Streams(const std::string& report)
{
    streams s;
    std::map<std::string, std::string> current;
    // Only the first stream of each type is kept; any later ones are dropped.
    auto flush = [&] {
        if (current["codec_type"] == "video" && s.video.empty())
            s.video = current;
        if (current["codec_type"] == "audio" && s.audio.empty())
            s.audio = current;
        current.clear();
    };
    for (const QString& line : QString::fromStdString(report).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf('=');
        // Lines without '=' carry no field and are skipped.
        if (eq < 0)
            continue;
        // Only the first '=' splits, so a value that itself holds '=' stays whole.
        const std::string key = line.left(eq).toStdString(), value = line.mid(eq + 1).toStdString();
        // The duration belongs to the format rather than a stream, so it never enters a stream's
        // map; "duration=1.023000" gives 1.023, and text that is not a number gives 0.
        if (key == "duration") {
            // QString reads the number without the locale.
            s.duration = QString::fromStdString(value).toDouble();
            continue;
        }
        // For "codec_name=h264, codec_type=video, width=160, codec_name=aac, ...", the second
        // codec_name stores the h264 stream as the video stream and starts the aac one.
        if (key == "codec_name" && !current.empty())
            flush();
        current[key] = value;
    }
    // The last stream has no following codec_name, so it is stored here.
    flush();
    return s;
}

// ffprobe on each file, side by side.
std::vector<streams> ProbeStreams(const std::vector<std::string>& paths)
{
    std::vector<QStringList> runs;
    for (const std::string& path : paths)
        runs.push_back({"-v", "error", "-show_entries",
                        "format=duration:stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels",
                        "-of", "default=nw=1", QString::fromStdString(path)});
    const std::vector<logic_test::tool_result> results = RunAll("ffprobe", runs);
    std::vector<streams> found;
    for (size_t i = 0; i < paths.size(); ++i) {
        // A failed probe is reported, but its empty output is still parsed, so the results stay at
        // the same indices as `paths`.
        EXPECT_TRUE(results[i].ok) << paths[i] << ": " << results[i].err;
        found.push_back(Streams(results[i].out));
    }
    return found;
}

std::string Value(const std::map<std::string, std::string>& values, const std::string& key)
{
    const auto it = values.find(key);
    // "(none)" stands for a missing stream or field, so it fails against any expected value and
    // reads clearly in the message.
    return it == values.end() ? "(none)" : it->second;
}

// One custom format made in the editor from a factory format, and what the
// converted file holds.
struct category_case {
    // Used only in traces and messages.
    const char* category;
    // Passed to FindFactory to find the factory format the custom format is made from.
    int32_t factory_id;
    // Typed into the name field; it then appears in parentheses in the output window's list.
    const char* desc;
    // The changes made in the open editor; the menu script answers popup menus the editor opens.
    std::function<void(TfrmEditFormat&, main_test::MenuScript&)> edit;
    // Only the listed fields are compared; an empty video map means the file must have no video
    // stream.
    streams expected;
};

TEST(EditorReal, ACustomFormatFromEachCategoryConverts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_NO_FATAL_FAILURE(MakeClip(root + "/clip.mp4", 1, true, true));
    file_list files;
    // The one file every conversion below reads is `files.Item(0)`.
    ASSERT_EQ(files.AddFile(root + "/clip.mp4"), 0);

    // The customs end up in the list in this order (the listed rows below show it), so
    // `profiles.GetItem(i)` is paired with `cases[i]`.
    const category_case cases[] = {
        {"Standard Video", 0, "Small H.264",
         [](TfrmEditFormat& w, main_test::MenuScript&) {
             TypeInto(w.edResX, "160");
             TypeInto(w.edResY, "120");
             Choose(w.lstVideoResizeMode, "Exact Size  (ignore original proportions)");
             TypeInto(w.edVideoFPS, "15");
             TypeInto(w.edVideoBitRate, "300");
             Choose(w.lstVideoEncodingSpeed, "Maximum speed (low quality)");
             Choose(w.lstAudioFormat, "Mono  22050 Hz");
             Choose(w.lstAudioBitRate, "64 kbps");
         },
         {1, {{"codec_name", "h264"}, {"width", "160"}, {"height", "120"}, {"r_frame_rate", "15/1"}},
          {{"codec_name", "aac"}, {"sample_rate", "22050"}, {"channels", "1"}}}},
        {"Standard Audio", 19, "Voice MP2",
         [](TfrmEditFormat& w, main_test::MenuScript&) {
             Choose(w.lstAudioFormat, "Stereo  48000 Hz");
             Choose(w.lstAudioBitRate, "384 kbps");
             // 384 kbps is refused at 16000 Hz: the nearest offered rate.
             Choose(w.lstAudioFormat, "Mono  16000 Hz");
             EXPECT_EQ(w.lstAudioBitRate->currentText(), "160 kbps");
         },
         {1, {}, {{"codec_name", "mp2"}, {"sample_rate", "16000"}, {"channels", "1"}}}},
        {"Mobile", 24, "Bigger 3GP",
         [](TfrmEditFormat& w, main_test::MenuScript& menus) {
             // The resolution comes from the button's menu, so the script's choice is queued
             // before the click that opens it.
             menus.choices << "VGA 320 x 240";
             QTest::mouseClick(w.btnChooseVideoRes, Qt::LeftButton);
             TypeInto(w.edVideoFPS, "10");
             Choose(w.lstAudioFormat, "Stereo  22050 Hz");
             Choose(w.lstAudioBitRate, "48 kbps");
         },
         {1, {{"codec_name", "mpeg4"}, {"width", "320"}, {"height", "240"}, {"r_frame_rate", "10/1"}},
          {{"codec_name", "aac"}, {"sample_rate", "22050"}, {"channels", "2"}}}},
        {"Web", 32, "Tiny WebM",
         [](TfrmEditFormat& w, main_test::MenuScript&) {
             TypeInto(w.edResX, "320");
             TypeInto(w.edResY, "180");
             Choose(w.lstVideoResizeMode, "Exact Size  (ignore original proportions)");
             Choose(w.lstVideoEncodingSpeed, "Maximum speed (low quality)");
             Choose(w.lstAudioFormat, "Stereo  44100 Hz");
             Choose(w.lstAudioBitRate, "128 kbps");
         },
         {1, {{"codec_name", "vp8"}, {"width", "320"}, {"height", "180"}},
          {{"codec_name", "vorbis"}, {"sample_rate", "44100"}, {"channels", "2"}}}},
        {"DVD", 40, "Mono DVD",
         [](TfrmEditFormat& w, main_test::MenuScript&) {
             // Only the bit rate and audio change; the 720 by 576 at 25 fps expected below are
             // kept from the factory format.
             TypeInto(w.edVideoBitRate, "3000");
             Choose(w.lstAudioFormat, "Mono  48000 Hz");
             Choose(w.lstAudioBitRate, "192 kbps");
         },
         {1, {{"codec_name", "mpeg2video"}, {"width", "720"}, {"height", "576"}, {"r_frame_rate", "25/1"}},
          {{"codec_name", "ac3"}, {"sample_rate", "48000"}, {"channels", "1"}}}},
    };

    // Each made through the output window's Customize.
    profile_list made;
    {
        output_format_rec rec;
        rec.output_folder = root + "/";
        rec.profile_index = 0;
        // The window adds each custom it makes to `made`.
        rec.profiles = &made;
        TfrmOutput output;
        output.Open(rec);
        output.show();
        output.activateWindow();
        // The editor's typing relies on focus moving as it does for a user, so the window must be
        // active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&output));
        for (const category_case& c : cases) {
            SCOPED_TRACE(c.category);
            // Looked up again for each case, since each new custom goes ahead of the factory
            // formats and moves their indices.
            const int32_t row = ComboIndexOfProfile(output.comboFormats(), made.GetItem(made.FindFactory(c.factory_id)));
            Choose(output.comboFormats(), row);
            main_test::MenuScript menus;
            bool edited = false;
            // The click on Customize returns only once the editor closes, so this script is queued
            // first and runs inside the editor's own loop.
            QTimer::singleShot(0, [&] {
                TfrmEditFormat* w = frmEditFormat;
                ASSERT_NE(w, nullptr);
                ASSERT_TRUE(WaitActive(w));
                TypeInto(w->edName, QString::fromUtf8(c.desc));
                c.edit(*w, menus);
                QTest::mouseClick(w->btnOK, Qt::LeftButton);
                // OK was taken only if it closed the window; otherwise the editor is rejected so
                // the click returns and the assertion below fails instead of hanging.
                edited = !w->isVisible();
                if (!edited)
                    w->reject();
            });
            QTest::mouseClick(output.btnCustomize(), Qt::LeftButton);
            ASSERT_TRUE(edited);
            // For the first case: six spaces, "Custom", two spaces, the factory name, three spaces
            // and the description in parentheses, as in "      Custom  MPEG-4   (Small H.264)".
            EXPECT_EQ(output.comboFormats()->currentText(),
                      QString::fromStdString("      Custom  " + made.GetItem(made.FindFactory(c.factory_id))->rec.preset.name +
                                             "   (" + c.desc + ")"));
        }
    }
    // The five customs occupy indices 0 to 4, ahead of the factory formats.
    ASSERT_EQ(made.FirstNonCustomIndex(), 5);

    // Kept in the configuration and read back by a new run.
    config_list config("Config");
    // The reading side selects the same path without the flag and must find it, so the saved text
    // has to carry the section.
    config.SelectPath("CustomProfiles", true);
    ProfilesSave(made, config);
    config_list read("Config");
    // A round trip through text into a fresh config, as a new run reads a saved configuration.
    read.LoadFromString(config.SaveToString());
    ASSERT_TRUE(read.SelectPath("CustomProfiles", false));
    profile_list profiles;
    // A fresh list, so whatever is at 0 to 4 here came from the configuration.
    ProfilesLoad(profiles, read);
    ASSERT_EQ(profiles.FirstNonCustomIndex(), 5);

    // Listed in the output window under "Custom".
    output_format_rec rec;
    rec.output_folder = root + "/";
    rec.profile_index = 0;
    rec.profiles = &profiles;
    TfrmOutput output;
    output.Open(rec);
    QStringList listed;
    // Row 0 is the "Custom" heading and rows 1 to 5 are the five customs; row 6 is the next
    // category's heading.
    for (int row = 0; row <= 5; ++row)
        listed << output.comboFormats()->itemText(row);
    EXPECT_EQ(listed, QStringList({"Custom", "      Custom  MPEG-4   (Small H.264)", "      Custom  MP2   (Voice MP2)",
                                   "      Custom  3GP Minimal   (Bigger 3GP)", "      Custom  YouTube 360p   (Tiny WebM)",
                                   "      Custom  DVD PAL   (Mono DVD)"}));
    EXPECT_EQ(output.comboFormats()->itemText(6), "Standard Video");

    // Converted side by side, as the batch builds each conversion.
    std::vector<QStringList> runs;
    std::vector<std::string> outputs;
    // Indices 0 to 4 are the five customs read back, in the order they were made.
    for (int32_t i = 0; i < 5; ++i) {
        const profile_rec& p = profiles.GetItem(i)->rec;
        // For example root + "/out0." followed by the format's own extension, so the converter
        // picks the container it is meant to write.
        outputs.push_back(root + "/out" + std::to_string(i) + "." + p.preset.file_ext);
        runs.push_back(BatchArguments(*files.Item(0), p, outputs.back()));
    }
    const auto results = RunAll(QString::fromStdString(Ffmpeg_ExePath), runs);
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(results[i].ok) << cases[i].category << ": " << runs[i].join(' ').toStdString() << "\n"
                                   << results[i].err;
    const std::vector<streams> found = ProbeStreams(outputs);
    for (int32_t i = 0; i < 5; ++i) {
        const category_case& c = cases[i];
        SCOPED_TRACE(c.category);
        const streams& s = found[static_cast<size_t>(i)];
        // The duration may stray up to 0.3 s from one second in either direction.
        EXPECT_NEAR(s.duration, 1.0, 0.3);
        // A video stream must be present exactly when the case expects one.
        EXPECT_EQ(s.video.empty(), c.expected.video.empty());
        for (const auto& [key, value] : c.expected.video)
            EXPECT_EQ(Value(s.video, key), value) << key;
        for (const auto& [key, value] : c.expected.audio)
            EXPECT_EQ(Value(s.audio, key), value) << key;
    }
}

// A sample of the sample-rate, channel and bit-rate combinations the editor
// offers, for every audio codec in every container of the factory formats:
// the lowest and highest rate of each channel count with the lowest and
// highest bit rate offered there. The converter takes each one.
TEST(EditorReal, OfferedAudioCombinationsConvert)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_NO_FATAL_FAILURE(MakeClip(root + "/tone.m4a", 1, false, true));
    file_list files;
    ASSERT_EQ(files.AddFile(root + "/tone.m4a"), 0);

    // Used only to look up each factory format.
    profile_list list;
    struct sample {
        std::string what;
        int32_t rate, channels;
        std::string output;
    };
    std::vector<sample> samples;
    std::vector<QStringList> runs;
    std::set<std::string> seen;
    for (int32_t id = 0; id < Ffmpeg_PresetCount(); ++id) {
        profile_rec rec = list.GetItem(list.FindFactory(id))->rec;
        const ffmpeg_preset& p = rec.preset;
        // A pair of audio codec and container shared by several factory formats is sampled only
        // once.
        if (!seen.insert(p.audio_codec + "/" + p.format).second)
            continue;
        // Row 0 is left out below; column 2 of a row is compared with the channel count, and
        // column 0 gives its text for the message.
        const var_list formats = SampleFormats(p.audio_codec);
        for (int32_t channels : {2, 1}) {
            std::vector<int32_t> rows;
            for (int32_t r = 1; r < formats.row_count; ++r)
                if (formats.rows[static_cast<size_t>(r)][2].ToInt() == channels)
                    rows.push_back(r);
            // Each codec must offer at least one row for each channel count.
            ASSERT_FALSE(rows.empty()) << p.audio_codec;
            // With only one row for a channel count, that row is sampled twice.
            for (int32_t r : {rows.front(), rows.back()}) {
                // A fresh copy for each row, so the previous row's choices do not carry over.
                profile_rec custom = rec;
                ChooseSampleFormat(custom, formats, r);
                // The bit rates offered depend on the rate that ChooseSampleFormat just stored and
                // on the channel count.
                const var_list bitrates = AudioBitrates(custom.preset, custom.preset.sample_rate, channels);
                const std::vector<int32_t> chosen =
                    bitrates.row_count > 1 ? std::vector<int32_t>{1, bitrates.row_count - 1} : std::vector<int32_t>{0};
                for (int32_t b : chosen) {
                    // The same copy takes each bit rate in turn; each choice replaces the one
                    // before.
                    ChooseAudioBitrate(custom, bitrates, b);
                    sample s;
                    s.what = p.audio_codec + " in " + p.format + ": " + formats.rows[static_cast<size_t>(r)][0].ToText() + ", " +
                             bitrates.rows[static_cast<size_t>(b)][0].ToText();
                    s.rate = custom.preset.sample_rate;
                    s.channels = channels;
                    // Numbered by the count so far (a0, a1, ...), so no two outputs share a name.
                    s.output = root + "/a" + std::to_string(samples.size()) + "." + p.file_ext;
                    runs.push_back(BatchArguments(*files.Item(0), custom, s.output));
                    samples.push_back(s);
                }
            }
        }
    }
    // Fewer than 60 conversions means the loops above found fewer codecs, rows or bit rates.
    ASSERT_GE(samples.size(), 60u);
    const auto results = RunAll(QString::fromStdString(Ffmpeg_ExePath), runs);
    std::vector<std::string> outputs;
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_TRUE(results[i].ok) << samples[i].what << "\n" << runs[i].join(' ').toStdString() << "\n"
                                   << results[i].err;
        outputs.push_back(samples[i].output);
    }
    const std::vector<streams> found = ProbeStreams(outputs);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Compared with the rate and channels the profile holds after the choices, not with the
        // row's text.
        EXPECT_EQ(Value(found[i].audio, "sample_rate"), std::to_string(samples[i].rate)) << samples[i].what;
        EXPECT_EQ(Value(found[i].audio, "channels"), std::to_string(samples[i].channels)) << samples[i].what;
    }
}

} // namespace
