/*
 * Unit tests of the batch's rules, mostly on real temporary folders. They cover how an output name
 * is chosen under rename, overwrite and skip, and which names a batch counts as its own through
 * batch_names; how temporary files are named, created and later removed by computer, boot and
 * process; how Auto values of a profile come from the probed input; and which converter arguments
 * FillJob builds for trims, volume, pixel formats, HDR, interlacing and fixed frames. The last
 * parts follow one file through PlanFile, the converter's outcome, FinishFile, FailureReason and
 * the queue helpers. DesktopRecorder captures desktop actions such as removals, and FactsGuard
 * swaps in host facts for a test.
 */
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Settings.h"
#include "Main_Form_Texts.h"
#include "foundation/desktop_recorder.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace logic_test;

namespace {

// ---------------------------------------------------------------------------
// Output names on a real folder

enum existing_kind { NOTHING, A_FILE, A_FOLDER, DANGLING_LINK, THE_INPUT, LINK_TO_INPUT };

// Labels failure messages only.
const char* KindName(existing_kind k)
{
    switch (k) {
    case NOTHING: return "nothing";
    case A_FILE: return "a file";
    case A_FOLDER: return "a folder";
    case DANGLING_LINK: return "a dangling link";
    case THE_INPUT: return "the input";
    case LINK_TO_INPUT: return "a link to the input";
    }
    return "?";
}

// What lies under out + "a.mp4" before naming, the policy, and the name expected in the output
// folder.
struct naming_case {
    existing_kind existing;
    int32_t policy;
    const char* expected; // name in the output folder; "" for skip
};

class MakeOutputNameTest : public ::testing::TestWithParam<naming_case> {};

TEST_P(MakeOutputNameTest, UnderEachPolicy)
{
    const naming_case& c = GetParam();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string out = root + "/out/";
    fs::create_directories(out);
    std::string input = root + "/in/a.avi";
    WriteFile(input, "input");
    // Builds what stands under the output name a.mp4 before MakeOutputName is asked.
    switch (c.existing) {
    case NOTHING: break;
    case A_FILE: WriteFile(out + "a.mp4", "old"); break;
    case A_FOLDER: fs::create_directory(out + "a.mp4"); break;
    case DANGLING_LINK: fs::create_symlink(root + "/gone.mp4", out + "a.mp4"); break;
    // Here the input itself is out/a.mp4, so its own output name is the input's path.
    case THE_INPUT:
        // An MP4 converted to MP4 into its own folder.
        input = out + "a.mp4";
        WriteFile(input, "input");
        break;
    case LINK_TO_INPUT: fs::create_symlink(input, out + "a.mp4"); break;
    }
    // An empty expected text stands for skip, which MakeOutputName reports as an empty name.
    const std::string expected = *c.expected ? out + c.expected : std::string();
    EXPECT_EQ(MakeOutputName(out, input, "mp4", c.policy), expected)
        << KindName(c.existing) << ", policy " << c.policy;
    // Only a name is made; nothing is created or touched.
    EXPECT_FALSE(Exists(out + "a_2.mp4"));
    EXPECT_EQ(ReadFile(input), "input");
}

// Reading the table: overwrite replaces only a plain file or a dangling link; a folder, the input,
// or a link to the input push it to a_2.mp4 as rename would. Skip gives "" for anything at all
// under the name, even a dangling link.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeOutputNameTest,
    ::testing::Values(naming_case{NOTHING, NAMING_RENAME, "a.mp4"}, naming_case{NOTHING, NAMING_OVERWRITE, "a.mp4"},
                      naming_case{NOTHING, NAMING_SKIP, "a.mp4"},
                      naming_case{A_FILE, NAMING_RENAME, "a_2.mp4"}, naming_case{A_FILE, NAMING_OVERWRITE, "a.mp4"},
                      naming_case{A_FILE, NAMING_SKIP, ""},
                      // A folder is never replaced by a file.
                      naming_case{A_FOLDER, NAMING_RENAME, "a_2.mp4"},
                      naming_case{A_FOLDER, NAMING_OVERWRITE, "a_2.mp4"}, naming_case{A_FOLDER, NAMING_SKIP, ""},
                      naming_case{DANGLING_LINK, NAMING_RENAME, "a_2.mp4"},
                      naming_case{DANGLING_LINK, NAMING_OVERWRITE, "a.mp4"},
                      naming_case{DANGLING_LINK, NAMING_SKIP, ""},
                      // The input is never converted into itself.
                      naming_case{THE_INPUT, NAMING_RENAME, "a_2.mp4"},
                      naming_case{THE_INPUT, NAMING_OVERWRITE, "a_2.mp4"}, naming_case{THE_INPUT, NAMING_SKIP, ""},
                      naming_case{LINK_TO_INPUT, NAMING_RENAME, "a_2.mp4"},
                      naming_case{LINK_TO_INPUT, NAMING_OVERWRITE, "a_2.mp4"},
                      naming_case{LINK_TO_INPUT, NAMING_SKIP, ""},
                      // A policy outside the three keeps the name.
                      naming_case{A_FILE, 7, "a.mp4"}));

// Two inputs of the same stem but other extensions: once the first output exists on disk, the
// second is numbered.
TEST(MakeOutputName, TwoInputsOfTheSameNameUnderRename)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    const std::string first = MakeOutputName(out, "/v/a.avi", "mp4", NAMING_RENAME);
    EXPECT_EQ(first, out + "a.mp4");
    WriteFile(first, "converted");
    EXPECT_EQ(MakeOutputName(out, "/v/a.mkv", "mp4", NAMING_RENAME), out + "a_2.mp4");
}

// The names a batch leaves alone: the files of its list, and the outputs it
// has named, written or not yet.
TEST(MakeOutputName, TheBatchsInputsAndOutputsCountAsTaken)
{
    // What stands under out/a.mp4, or what the batch knows about that name, in each case.
    enum what_is_there {
        free_name,
        older_file,
        list_input,
        link_to_list_input,
        list_input_other_case,
        batch_output,
        batch_output_written,
        batch_output_other_case,
    };
    const struct {
        const char* what;
        what_is_there there;
        int32_t policy;
        const char* expected;
    } cases[] = {
        {"an older file is overwritten", older_file, NAMING_OVERWRITE, "a.mp4"},
        {"a file of the list is not", list_input, NAMING_OVERWRITE, "a_3.mp4"},
        {"nor a link to one", link_to_list_input, NAMING_OVERWRITE, "a_3.mp4"},
        {"nor an output of the batch being read back", batch_output, NAMING_OVERWRITE, "a_3.mp4"},
        {"nor one it wrote", batch_output_written, NAMING_OVERWRITE, "a_3.mp4"},
        // As a folder that ignores case sees them: "a.mp4" is "A.mp4".
        {"nor a file of the list in another letter case", list_input_other_case, NAMING_OVERWRITE, "a_3.mp4"},
        {"nor an output of the batch in another letter case", batch_output_other_case, NAMING_OVERWRITE,
         "a_3.mp4"},
        {"another letter case is free under rename", batch_output_other_case, NAMING_RENAME, "a.mp4"},
        {"a name being read back is taken under rename", batch_output, NAMING_RENAME, "a_3.mp4"},
        {"and under skip", batch_output, NAMING_SKIP, ""},
        {"a free name", free_name, NAMING_OVERWRITE, "a.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string out = dir.path().toStdString() + "/";
        const std::string input = out + "in/a.mkv";
        WriteFile(input, "input");
        file_list files;
        // A media_info with readable audio, so AddProbed lists the path without a real media file.
        media_info sound;
        sound.has_audio = sound.audio_ok = true;
        sound.samples = 44100;
        const auto list = [&](const std::string& path) { ASSERT_GE(files.AddProbed(path, sound), 0); };
        list(input);
        // a_2.mp4 is reserved in every case, so a name that is taken falls past it to a_3.mp4.
        batch_names names;
        // a_2.mp4 is this batch's, named for a file still converting.
        names.Reserve(out + "a_2.mp4");
        switch (c.there) {
        case free_name: break;
        case older_file: WriteFile(out + "a.mp4", "older"); break;
        case list_input:
            WriteFile(out + "a.mp4", "the user's");
            list(out + "a.mp4");
            break;
        case link_to_list_input:
            WriteFile(out + "in/b.mp4", "the user's");
            list(out + "in/b.mp4");
            fs::create_symlink(out + "in/b.mp4", out + "a.mp4");
            break;
        case list_input_other_case:
            WriteFile(out + "A.mp4", "the user's");
            list(out + "A.mp4");
            WriteFile(out + "a.mp4", "the user's, as the folder shows it");
            break;
        case batch_output: names.Reserve(out + "a.mp4"); break;
        case batch_output_other_case: names.Reserve(out + "A.mp4"); break;
        case batch_output_written:
            WriteFile(out + "a.mp4", "converted");
            names.Reserve(out + "a.mp4");
            break;
        }
        // Called after the switch, so inputs listed there count as well.
        names.AddInputs(files);
        const std::string expected = *c.expected ? out + c.expected : std::string();
        // Trace of the list-input case under overwrite: a.mp4 is a file of the list, so it is not
        // replaced; a_2.mp4 is reserved; a_3.mp4 is the first free name.
        EXPECT_EQ(MakeOutputName(out, input, "mp4", c.policy, &names), expected);
    }
}

// Inputs named one after another as the batch names them: each output is
// reserved before the next is named. On a folder that ignores case (FAT,
// exFAT, SMB) "a.mp4" is "A.mp4", so under overwrite the batch's own names
// count in any letter case; rename and skip compare them as they are and
// leave the rest to the move, which never replaces under them.
TEST(MakeOutputName, TheBatchsOwnNamesInAnyLetterCaseUnderOverwrite)
{
    // Each case names its inputs in order into one batch_names; every output name is reserved
    // before the next input is named, as the batch does.
    const struct {
        const char* what;
        std::vector<std::string> inputs;
        int32_t policy;
        std::vector<std::string> expected;
    } cases[] = {
        {"two spellings under overwrite", {"A.mkv", "a.avi"}, NAMING_OVERWRITE, {"A.mp4", "a_2.mp4"}},
        {"three spellings under overwrite", {"A.mkv", "a.avi", "a.MOV"}, NAMING_OVERWRITE,
         {"A.mp4", "a_2.mp4", "a_3.mp4"}},
        {"mixed case in the middle", {"Clip.One.mkv", "clip.ONE.avi"}, NAMING_OVERWRITE,
         {"Clip.One.mp4", "clip.ONE_2.mp4"}},
        {"names that differ in more than case", {"A.mkv", "b.avi"}, NAMING_OVERWRITE, {"A.mp4", "b.mp4"}},
        {"rename stays as it is", {"A.mkv", "a.avi"}, NAMING_RENAME, {"A.mp4", "a.mp4"}},
        {"and skip", {"A.mkv", "a.avi"}, NAMING_SKIP, {"A.mp4", "a.mp4"}},
        {"the same spelling under rename", {"x/a.mkv", "y/a.avi"}, NAMING_RENAME, {"a.mp4", "a_2.mp4"}},
        // exFAT and SMB fold letters beyond ASCII as well.
        {"an accented capital", {"Été.mkv", "été.avi"}, NAMING_OVERWRITE, {"Été.mp4", "été_2.mp4"}},
        {"Greek and Cyrillic", {"ΩΜΈΓΑ.mkv", "Мир.mov", "ωμέγα.avi", "мИР.mp3"}, NAMING_OVERWRITE,
         {"ΩΜΈΓΑ.mp4", "Мир.mp4", "ωμέγα_2.mp4", "мИР_2.mp4"}},
        {"a final sigma", {"ΟΔΟΣ.mkv", "οδος.avi"}, NAMING_OVERWRITE, {"ΟΔΟΣ.mp4", "οδος_2.mp4"}},
        {"an accent is more than case", {"Été.mkv", "Ete.avi"}, NAMING_OVERWRITE, {"Été.mp4", "Ete.mp4"}},
        {"rename compares them as they are", {"Été.mkv", "été.avi"}, NAMING_RENAME, {"Été.mp4", "été.mp4"}},
    };
    // Trace of "two spellings": A.mkv gets A.mp4, which is reserved; a.avi under overwrite finds
    // a.mp4 equal to A.mp4 once case is ignored, so it gets a_2.mp4. In "a final sigma" ΟΔΟΣ and
    // οδος must fold alike even though the lower-case word ends in ς.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string out = dir.path().toStdString() + "/out/";
        fs::create_directories(out);
        batch_names names;
        std::vector<std::string> named;
        for (const std::string& input : c.inputs) {
            // The in folder is never created; only the path is given.
            const std::string output =
                MakeOutputName(out, dir.path().toStdString() + "/in/" + input, "mp4", c.policy, &names);
            names.Reserve(output);
            // Keeps the file name alone, cutting off the output folder.
            named.push_back(output.substr(out.size()));
        }
        EXPECT_EQ(named, c.expected);
    }
}

// A path of the same folder whose name differs only in letter case is the
// same path when case is ignored; another folder never is.
TEST(BatchNames, LetterCaseOfTheNameOnly)
{
    // IsReserved and IsInput each answer two questions: the exact path, and the path with case
    // ignored (name_case::ignored). Ignoring case applies to the file name only: "out/A.mp4" never
    // matches "Out/A.mp4", nor does a bare "A.mp4". Folding is letter by letter, so "STRASSE" does
    // not match "Straße" while "STRAßE.MKV" does.
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    WriteFile(root + "in/Clip.MKV", "input");
    file_list files;
    media_info sound;
    sound.has_audio = sound.audio_ok = true;
    sound.samples = 44100;
    ASSERT_GE(files.AddProbed(root + "in/Clip.MKV", sound), 0);
    WriteFile(root + "in/Straße.mkv", "input");
    ASSERT_GE(files.AddProbed(root + "in/Straße.mkv", sound), 0);
    batch_names names;
    // The two files of the list become the inputs that IsInput knows.
    names.AddInputs(files);
    names.Reserve(root + "Out/A.mp4");
    names.Reserve(root + "Out/Été.mp4");
    // Not UTF-8 (Latin-1 "Èté"): only its ASCII letters fold.
    names.Reserve(root + "Out/\xC8T\xE9.mp4");
    const struct {
        std::string path;
        bool exact, ignored;
    } reserved[] = {
        {root + "Out/A.mp4", true, true},   {root + "Out/a.mp4", false, true}, {root + "Out/a.MP4", false, true},
        {root + "out/A.mp4", false, false}, {root + "out/a.mp4", false, false}, {root + "Out/b.mp4", false, false},
        {root + "Out/A.mp", false, false},  {root + "Out/A.mp4x", false, false}, {"A.mp4", false, false},
        {root + "Out/Été.mp4", true, true}, {root + "Out/été.MP4", false, true}, {root + "Out/ÉTÉ.mp4", false, true},
        {root + "Out/Ete.mp4", false, false}, {root + "OUT/été.mp4", false, false},
        {root + "Out/\xC8t\xE9.mp4", false, true}, {root + "Out/\xC8T\xC9.mp4", false, false},
        {root + "Out/\xE8T\xE9.mp4", false, false},
    };
    // A reserved path must also match itself with case ignored, since every exact match is checked
    // in both forms.
    for (const auto& r : reserved) {
        EXPECT_EQ(names.IsReserved(r.path), r.exact) << r.path;
        EXPECT_EQ(names.IsReserved(r.path, name_case::ignored), r.ignored) << r.path;
    }
    const struct {
        std::string path;
        bool exact, ignored;
    } inputs[] = {
        {root + "in/Clip.MKV", true, true},
        {root + "in/clip.mkv", false, true},
        {root + "IN/clip.mkv", false, false},
        {root + "in/Clip.MKV.mp4", false, false},
        {root + "in/Straße.mkv", true, true},
        {root + "in/STRASSE.mkv", false, false},
        {root + "in/STRAßE.MKV", false, true},
    };
    for (const auto& i : inputs) {
        EXPECT_EQ(names.IsInput(i.path), i.exact) << i.path;
        EXPECT_EQ(names.IsInput(i.path, name_case::ignored), i.ignored) << i.path;
    }
    // Rename and skip name "c.mp4" beside "C.mp4" on a folder that keeps
    // case: each spelling is reserved and given up on its own.
    names.Reserve(root + "Out/C.mp4");
    names.Reserve(root + "Out/c.mp4");
    EXPECT_TRUE(names.IsReserved(root + "Out/c.mp4"));
    // Release takes back one spelling only: "c.mp4" stays reserved after "C.mp4" is given up.
    names.Release(root + "Out/C.mp4");
    EXPECT_FALSE(names.IsReserved(root + "Out/C.mp4"));
    EXPECT_TRUE(names.IsReserved(root + "Out/c.mp4"));
}

// The stem keeps every point but the last, and a point in a folder name never counts.
TEST(MakeOutputName, OnlyTheLastPointStartsTheExtension)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    EXPECT_EQ(MakeOutputName(out, "/v.x/my.clip.avi", "mp3", NAMING_RENAME), out + "my.clip.mp3");
    // An extension given with a leading point is not doubled: ".mp3" still gives noext.mp3.
    EXPECT_EQ(MakeOutputName(out, "/v/noext", ".mp3", NAMING_RENAME), out + "noext.mp3");
}

// The id of a process that has ended.
int64_t EndedProcessId()
{
    // Runs the system's true command and waits for it, so whatever id it had is no longer a live
    // process of it.
    QProcess p;
    p.start("true", {});
    EXPECT_TRUE(p.waitForFinished(-1));
    const int64_t pid = p.processId();
    // Falls back to 999999 when no positive id is returned; the test that uses it checks that the
    // id is not running.
    return pid > 0 ? pid : 999999;
}

// The start of this process's temporary names: "_zrv." + tag + "." + pid.
std::string OwnTempStem()
{
    // Built from the same parts TempFileName uses, so the test can predict every name it makes.
    return "_zrv." + Process_HostTag() + "." + std::to_string(::getpid());
}

TEST(CreateTempFile, ANewFileUnderAFreeNameThatCarriesTheComputerAndTheProcessId)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    const std::string stem = OwnTempStem();
    // The tag's length is checked before any name built from it is compared.
    ASSERT_EQ(Process_HostTag().size(), 17u);
    // The folder is accepted with and without its trailing slash.
    EXPECT_EQ(TempFileName(out), out + stem + ".tmp");
    EXPECT_EQ(TempFileName(dir.path().toStdString()), out + stem + ".tmp");

    // Names taken by anything, also a moment ago by another window, are
    // stepped round; each name made is a new empty file.
    WriteFile(out + stem + ".tmp", "other window");
    // Before this the plain name is already a file; _2 becomes a folder and _3 a dangling link, so
    // the first free name is _4, and the next call gets _5.
    fs::create_directory(out + stem + "_2.tmp");
    fs::create_symlink(out + "gone", out + stem + "_3.tmp");
    std::string path;
    ASSERT_EQ(CreateTempFile(out, path), 0);
    EXPECT_EQ(path, out + stem + "_4.tmp");
    EXPECT_EQ(ReadFile(path), "");
    std::string next;
    ASSERT_EQ(CreateTempFile(out, next), 0);
    EXPECT_EQ(next, out + stem + "_5.tmp");
    EXPECT_EQ(ReadFile(out + stem + ".tmp"), "other window");
    // The dangling link was not followed: its target was never created.
    EXPECT_FALSE(Exists(out + "gone"));
    // The output is this file renamed, so it gets what the user's file mask
    // leaves of read and write for all: never run as a program.
    const mode_t mask = ::umask(022);
    std::string made;
    const int made_error = CreateTempFile(out, made);
    ::umask(mask);
    ASSERT_EQ(made_error, 0);
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // A missing folder gives ENOENT and clears path, which held a name from before.
    EXPECT_EQ(CreateTempFile(out + "missing/", path), ENOENT);
    EXPECT_EQ(path, "");
    EXPECT_EQ(FolderWriteError(out), 0);
    EXPECT_EQ(FolderWriteError(out + "missing/"), ENOENT);
}

// A tag of the same form: another computer's in this boot.
std::string OtherTag()
{
    // Appending to the machine id changes the computer part of the tag, while the boot part stays
    // this boot's.
    host_facts other = Process_HostFacts();
    other.machine_id += "0";
    return Process_ComputerTagOf(other) + "." + Process_BootTagOf(other.boot_id);
}

// Of all the names written, only three match this computer's tag with a process that has ended:
// the dead process's .tmp and _2.tmp, and the name built with Process_HostTagOf from this boot's
// facts. Anything malformed, of another computer, of a live process or not ending in .tmp stays.
TEST(RemoveStaleTempFiles, OnlyFilesOfThisComputerWhoseProcessIsGone)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    const std::string tag = Process_HostTag();
    const std::string dead = std::to_string(EndedProcessId());
    const std::string self = std::to_string(::getpid());
    // Guards the premise: if the ended process's id were running again, the expectations below
    // would be wrong.
    ASSERT_FALSE(Process_Exists(std::stoll(dead)));
    // An upper-case copy of the tag; when the tag holds letters, a name in capitals is not this
    // computer's and must stay.
    const std::string upper = QString::fromStdString(tag).toUpper().toStdString();
    const host_facts& facts = Process_HostFacts();
    // A tag of the single-part form, made from this boot's id, host name and process id space.
    const std::string old_tag = Process_HostTagOf(facts.boot_id, facts.host_name, facts.pid_space);
    const struct {
        std::string name;
        bool removed;
    } files[] = {
        {"_zrv." + tag + "." + dead + ".tmp", true},
        {"_zrv." + tag + "." + dead + "_2.tmp", true},
        {"_zrv." + tag + "." + self + ".tmp", false}, // this program's own
        {"_zrv." + tag + ".1.tmp", false},            // its process still runs
        {"_zrv." + OtherTag() + "." + dead + ".tmp", false}, // another computer's: its process cannot be asked
        {"_zrv." + dead + ".tmp", false},             // a name without a tag
        {"_zrv." + dead + "_2.tmp", false},
        {"_zrv." + tag + ".tmp", false},              // no process named
        {"_zrv.tmp", false},                          // no owner named
        {"_zrv." + tag + ".x" + dead + ".tmp", false},
        {"_zrv." + tag + "." + dead + "_x.tmp", false},
        {"_zrv." + tag + ".0" + dead + ".tmp", false},
        {"_zrv." + tag + "." + dead + ".tmp.mp4", false},
        {"_zrv." + tag + "." + std::string(20, '9') + ".tmp", false}, // more than a process id holds
        {"_zrv." + tag + "._2.tmp", false},           // a second name without a process id
        {"_zrv." + tag + "..tmp", false},
        {"_zrv." + tag + tag + "." + dead + ".tmp", false},
        {"_zrv." + tag + "." + tag + "." + dead + ".tmp", false},
        {"my_zrv." + tag + "." + dead + ".tmp", false},
        {"_abc." + tag + "." + dead + ".tmp", false}, // another program's name, as long
        {"_zrv." + tag + "." + dead + ".avi", false},
        // The single tag of earlier versions' names, of this boot.
        {"_zrv." + old_tag + "." + dead + ".tmp", true},
        {"_zrv." + old_tag + ".1.tmp", false},
    };
    for (const auto& f : files)
        WriteFile(out + f.name, "data");
    if (upper != tag) // when the tag holds letters
        WriteFile(out + "_zrv." + upper + "." + dead + ".tmp", "data");
    // A folder and a link under names of the ended process: neither is a regular file, so both
    // stay and the count stays 3.
    fs::create_directory(out + "_zrv." + tag + "." + dead + "_3.tmp");
    fs::create_symlink(out + "_zrv.tmp", out + "_zrv." + tag + "." + dead + "_4.tmp");

    int32_t removed = -1;
    EXPECT_NO_THROW(removed = RemoveStaleTempFiles(out));
    // Three, the names marked removed above.
    EXPECT_EQ(removed, 3);
    for (const auto& f : files)
        EXPECT_EQ(Exists(out + f.name), !f.removed) << f.name;
    if (upper != tag) {
        EXPECT_TRUE(Exists(out + "_zrv." + upper + "." + dead + ".tmp"));
    }
    EXPECT_TRUE(Exists(out + "_zrv." + tag + "." + dead + "_3.tmp"));
    EXPECT_TRUE(Exists(out + "_zrv." + tag + "." + dead + "_4.tmp"));
    // A folder that does not exist removes nothing and reports 0.
    EXPECT_EQ(RemoveStaleTempFiles(out + "missing/"), 0);
}

// Facts that stand for this process's while a test runs.
class FactsGuard {
public:
    // Only a pointer is handed over, so the facts must outlive the guard.
    explicit FactsGuard(const host_facts& facts) { Process_SetHostFacts(&facts); }
    // Passing nullptr puts back the facts the process reads itself.
    ~FactsGuard() { Process_SetHostFacts(nullptr); }
    FactsGuard(const FactsGuard&) = delete;
    FactsGuard& operator=(const FactsGuard&) = delete;
};

// Sets the times the file was last read and last changed, in seconds since
// 1970.
void SetTimes(const std::string& path, int64_t read, int64_t changed)
{
    // The first entry is the last read time, the second the last change time; AT_SYMLINK_NOFOLLOW
    // sets the times of the path itself.
    const timespec times[2] = {{static_cast<time_t>(read), 0}, {static_cast<time_t>(changed), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A file of this computer from an earlier boot is stale, whatever its
// process id means now, when it has not changed since this boot began; one
// of another computer never is. An earlier boot is proven only where the
// machine id, the boot and its start are known.
TEST(RemoveStaleTempFiles, AnEarlierBootOfThisComputerIsOverAnotherComputerIsNeverAsked)
{
    // removed_when_boots_known: removed only in the "all known" facts case, kept in the three
    // cases with a fact missing.
    enum verdict { kept, removed, removed_when_boots_known };
    enum when { before_boot, since_boot, when_changed };
    // The boot is set 10 minutes ago; below, before_boot is an hour before it and since_boot a
    // minute after it, still in the past.
    const int64_t boot_time = static_cast<int64_t>(::time(nullptr)) - 600;
    const std::string self = std::to_string(::getpid());
    // Every fact is filled in; each of the three copies below clears a single one.
    const host_facts known{"3d1219c7c4c5404aaa1f6d2a48adfda4", "studio", "pid:[4026531836]", "boot-now", boot_time};
    host_facts no_machine_id = known, no_boot_time = known, no_boot_id = known;
    no_machine_id.machine_id.clear();
    no_boot_time.boot_time = 0;
    no_boot_id.boot_id.clear();
    const struct {
        const char* what;
        host_facts facts;
        bool boots_known;
    } facts_cases[] = {
        {"all known", known, true},
        {"no machine id", no_machine_id, false},
        {"no start of the boot", no_boot_time, false},
        {"no boot id", no_boot_id, false},
    };
    // The same set of files is judged under each set of facts.
    for (const auto& fc : facts_cases) {
        SCOPED_TRACE(fc.what);
        // Until the end of this loop pass, the tags the code makes come from fc.facts.
        const FactsGuard guard(fc.facts);
        const std::string computer = Process_ComputerTagOf(fc.facts);
        host_facts other_facts = fc.facts;
        // Only the machine id differs, so the other tag is another computer's in the same boot.
        other_facts.machine_id = "0ther";
        const std::string other = Process_ComputerTagOf(other_facts);
        const std::string now = Process_BootTagOf(fc.facts.boot_id);
        const std::string earlier = Process_BootTagOf("boot-before");
        const std::string old_now = Process_HostTagOf(fc.facts.boot_id, fc.facts.host_name, fc.facts.pid_space);
        const std::string old_earlier = Process_HostTagOf("boot-before", fc.facts.host_name, fc.facts.pid_space);
        // The live tag must be built from the guarded facts: computer part, a point, then boot
        // part.
        ASSERT_EQ(Process_HostTag(), computer + "." + now);
        // Process 100 runs, 200 does not.
        const struct {
            const char* what;
            std::string name;
            when changed;
            verdict expected;
            // The read time equals the change time unless a case gives its own.
            when read = when_changed;
        } files[] = {
            {"this boot, its process gone", computer + "." + now + ".200", since_boot, removed},
            {"this boot, its process gone, before the boot's start", computer + "." + now + ".200_2", before_boot,
             removed},
            {"this boot, its process runs", computer + "." + now + ".100", before_boot, kept},
            {"this boot, this process", computer + "." + now + "." + self, before_boot, kept},
            {"an earlier boot, its process id runs now", computer + "." + earlier + ".100", before_boot,
             removed_when_boots_known},
            {"an earlier boot, a second name", computer + "." + earlier + ".100_2", before_boot,
             removed_when_boots_known},
            {"an earlier boot, this process's id", computer + "." + earlier + "." + self, before_boot,
             removed_when_boots_known},
            {"an earlier boot's tag, changed since this boot began", computer + "." + earlier + ".200", since_boot,
             kept},
            // Reading changes nothing: a copy from a clone of this computer
            // that still writes has a read time of long ago.
            {"an earlier boot, read since this boot began", computer + "." + earlier + ".201", before_boot,
             removed_when_boots_known, since_boot},
            {"an earlier boot's tag, written since this boot began, read before", computer + "." + earlier + ".202",
             since_boot, kept, before_boot},
            {"another computer, this boot", other + "." + now + ".200", before_boot, kept},
            {"another computer, an earlier boot", other + "." + earlier + ".200", before_boot, kept},
            {"a boot tag in capitals", computer + ".ABCDEF12.200", before_boot, kept},
            {"a boot tag of other characters", computer + ".abcdefgh.200", before_boot, kept},
            {"a boot tag too short", computer + "." + earlier.substr(1) + ".200", before_boot, kept},
            {"a boot tag too long", computer + "." + earlier + "0.200", before_boot, kept},
            {"no boot tag", computer + "..200", before_boot, kept},
            {"earlier versions' name of this boot, its process gone", old_now + ".200", before_boot, removed},
            {"earlier versions' name of this boot, its process runs", old_now + ".100", before_boot, kept},
            {"earlier versions' name of an earlier boot", old_earlier + ".200", before_boot, kept},
        };
        QTemporaryDir dir;
        const std::string out = dir.path().toStdString() + "/";
        for (const auto& f : files) {
            WriteFile(out + "_zrv." + f.name + ".tmp", "data");
            // Traces: "an earlier boot, this process's id" is changed before the boot began, so it
            // is removed even though its process id runs now; "changed since this boot began"
            // keeps the file, as only the change time counts and the read time never does.
            const auto at = [&](when w) { return w == before_boot ? boot_time - 3600 : boot_time + 60; };
            SetTimes(out + "_zrv." + f.name + ".tmp", at(f.read == when_changed ? f.changed : f.read), at(f.changed));
        }
        // Never anything but a file.
        fs::create_directory(out + "_zrv." + computer + "." + earlier + ".300.tmp");
        // A folder and a link under earlier-boot names: never anything but a regular file is
        // removed.
        fs::create_symlink(out + "gone", out + "_zrv." + computer + "." + earlier + ".301.tmp");
        // The check stands in for asking the system: only process 100 runs.
        RemoveStaleTempFiles(out, [](int64_t pid) { return pid == 100; });
        for (const auto& f : files) {
            // A file is expected gone when it is removed in any case, or removed only when every
            // boot fact is known and they are.
            const bool gone = f.expected == removed || (f.expected == removed_when_boots_known && fc.boots_known);
            EXPECT_EQ(Exists(out + "_zrv." + f.name + ".tmp"), !gone) << f.what;
        }
        EXPECT_TRUE(fs::is_directory(out + "_zrv." + computer + "." + earlier + ".300.tmp"));
        EXPECT_TRUE(fs::is_symlink(out + "_zrv." + computer + "." + earlier + ".301.tmp"));
    }
    // The facts read return with the guard.
    EXPECT_NE(Process_HostFacts(), known);
}

// Another user's copy on this computer: its process cannot be signalled
// from here, yet it runs, and its file is kept. The check stands in for
// what the system answers.
TEST(RemoveStaleTempFiles, AFileWhoseProcessTheCheckFindsRunningStays)
{
    // The check decides alone whether a process runs. One of three owners is dead, so exactly one
    // file goes.
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/";
    const std::string tag = Process_HostTag();
    const struct {
        const char* what;
        int64_t pid;
        bool runs;
    } owners[] = {
        {"another user's live copy", 424242, true},
        {"a killed copy", 424243, false},
        {"another user's copy, second file", 424244, true},
    };
    for (const auto& o : owners)
        WriteFile(out + "_zrv." + tag + "." + std::to_string(o.pid) + ".tmp", "data");
    // Records each id asked, to show every candidate is asked once.
    std::vector<int64_t> asked;
    const int32_t removed = RemoveStaleTempFiles(out, [&](int64_t pid) {
        asked.push_back(pid);
        for (const auto& o : owners)
            if (o.pid == pid)
                return o.runs;
        // An id outside the table counts as running, so nothing else is removed.
        return true;
    });
    EXPECT_EQ(removed, 1);
    for (const auto& o : owners)
        EXPECT_EQ(Exists(out + "_zrv." + tag + "." + std::to_string(o.pid) + ".tmp"), o.runs) << o.what;
    // Sorted first, since the order in which the folder's names are read is not fixed.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int64_t>{424242, 424243, 424244}));
}

// ---------------------------------------------------------------------------
// Auto values

profile_rec Profile(int32_t row)
{
    // A fresh list each call; the row's record is returned by value, so changes stay in the copy.
    profile_list list;
    return list.GetItem(row)->rec;
}

media_info Input(int32_t w, int32_t h, double rate)
{
    // An input with readable video and audio, 48000 Hz and 6 channels, for the Auto values to
    // take.
    media_info m;
    m.has_video = m.video_ok = true;
    m.width = w;
    m.height = h;
    m.frame_rate = rate;
    m.has_audio = m.audio_ok = true;
    m.sample_rate = 48000;
    m.channels = 6;
    return m;
}

// -1 stands for Auto. Traces: Auto width at height 480 on 1280x720 is 480 × 1280 / 720 = 853.3,
// given as 856; 640x480 fitted (mode 2) on 1280x720 scales by min(640/1280, 480/720) = 0.5 to
// 640x360.
TEST(ResolveAutoVideo, Table)
{
    const struct {
        int32_t w, h, mode; // the profile's size and resize mode
        int32_t in_w, in_h; // the input's size
        int32_t out_w, out_h;
    } cases[] = {
        {-1, -1, 2, 1280, 720, 1280, 720},
        {640, -1, 2, 1280, 720, 640, 360},
        {-1, 480, 2, 1280, 720, 856, 480}, // 853, rounded up to a multiple of 4
        {640, 480, 1, 1280, 720, 640, 480}, // fixed size
        {640, 480, 2, 1280, 720, 640, 360}, // fitted
        {640, 480, 2, 320, 240, 320, 240},  // never enlarged
        {640, 480, 3, 320, 240, 640, 480},  // enlarged
        {1280, 720, 3, 1920, 1080, 1280, 720},
        {640, 480, 2, 640, 480, 640, 480},
        // Without a known input size the Auto values stay.
        {-1, -1, 2, 0, 0, -1, -1},
        {640, -1, 2, 0, 720, 640, -1},
    };
    for (const auto& c : cases) {
        profile_rec p = Profile(0); // libx264
        p.preset.width = c.w;
        p.preset.height = c.h;
        p.preset.resize_mode = c.mode;
        // The input's rate is 25; only the size matters here.
        ResolveAutoVideo(Input(c.in_w, c.in_h, 25), p);
        EXPECT_EQ(p.preset.width, c.out_w) << c.w << "x" << c.h << " mode " << c.mode << " on " << c.in_w << "x"
                                           << c.in_h;
        EXPECT_EQ(p.preset.height, c.out_h) << c.w << "x" << c.h << " mode " << c.mode << " on " << c.in_w << "x"
                                            << c.in_h;
    }
}

// A size that follows the input's shape is shrunk as a whole into the
// format's largest size; each side limited on its own would squeeze it.
TEST(ResolveAutoVideo, ShapeKeptWithinTheLargestSize)
{
    // Traces: a portrait 1080x1920 in RealMedia scales by 720/1920 = 0.375 to 405x720, given as
    // 408; an 8K 7680x4320 in MPEG-4 scales by 4096/7680 to 4096x2304. A given width of 1280 still
    // yields 408x720 for the portrait input.
    const struct {
        const char* what;
        int32_t row;        // factory row, Auto size unless given
        int32_t w, h;       // the profile's own size, -1 Auto
        int32_t in_w, in_h; // the input's shown size
        int32_t out_w, out_h;
    } cases[] = {
        {"RealMedia, Full HD", 12, -1, -1, 1920, 1080, 1280, 720},
        {"RealMedia, portrait phone", 12, -1, -1, 1080, 1920, 408, 720}, // 405, up to a multiple of 4
        {"RealMedia, 4:3 HD", 12, -1, -1, 1440, 1080, 960, 720},
        {"RealMedia, 720p", 12, -1, -1, 1280, 720, 1280, 720},
        {"RealMedia, small", 12, -1, -1, 640, 480, 640, 480},
        {"RealMedia, width given", 12, 1280, -1, 1080, 1920, 408, 720},
        {"MPEG-4, 8K", 0, -1, -1, 7680, 4320, 4096, 2304},
        {"MPEG-4, tall 8K", 0, -1, -1, 4320, 7680, 2304, 4096},
        {"MPEG-1, 4096 wide", 9, -1, -1, 4096, 2160, 4092, 2160},
        {"MPEG-2, 4096 square", 10, -1, -1, 4096, 4096, 4092, 4092},
        // An exact size is the user's: left as it is.
        {"DVD PAL", 40, 720, 576, 1080, 1920, 720, 576},
    };
    for (const auto& c : cases) {
        // Only a case with a size of its own changes the factory row's Auto size.
        profile_rec p = Profile(c.row);
        if (c.w != -1 || c.h != -1) {
            p.preset.width = c.w;
            p.preset.height = c.h;
        }
        ResolveAutoVideo(Input(c.in_w, c.in_h, 25), p);
        EXPECT_EQ(p.preset.width, c.out_w) << c.what;
        EXPECT_EQ(p.preset.height, c.out_h) << c.what;
    }
}

TEST(ResolveAutoVideo, FrameRateWithinAMillionth)
{
    profile_rec p = Profile(0);
    // Within a millionth of -1 counts as Auto, so the input's 29.97 is taken.
    p.preset.frame_rate = -1.0000005;
    ResolveAutoVideo(Input(640, 480, 29.97), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, 29.97);

    p = Profile(0);
    p.preset.frame_rate = 24;
    ResolveAutoVideo(Input(640, 480, 29.97), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, 24);

    // The codec's limits apply to what the input brings.
    p = Profile(0);
    // An input rate of 120 is limited to 60 for this row's codec.
    ResolveAutoVideo(Input(640, 480, 120), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, 60);

    p = Profile(0);
    // An unknown input rate (0) leaves the rate at Auto.
    ResolveAutoVideo(Input(640, 480, 0), p);
    EXPECT_DOUBLE_EQ(p.preset.frame_rate, -1);
}

TEST(ResolveAutoAudio, SampleRateAndChannelsFromTheInput)
{
    // The input has 48000 Hz and 6 channels; the audio bit rate stays Auto.
    profile_rec p = Profile(0);
    ResolveAutoAudio(Input(1, 1, 1), p);
    EXPECT_EQ(p.preset.sample_rate, 48000);
    EXPECT_EQ(p.preset.channels, 6);
    EXPECT_EQ(p.preset.audio_bitrate, -1);

    // Values set in the profile are kept over the input's.
    p.preset.sample_rate = 22050;
    p.preset.channels = 1;
    ResolveAutoAudio(Input(1, 1, 1), p);
    EXPECT_EQ(p.preset.sample_rate, 22050);
    EXPECT_EQ(p.preset.channels, 1);

    p = Profile(0);
    // A default media_info knows nothing, so sample rate and channels stay Auto.
    media_info unknown;
    ResolveAutoAudio(unknown, p);
    EXPECT_EQ(p.preset.sample_rate, -1);
    EXPECT_EQ(p.preset.channels, -1);
}

// ---------------------------------------------------------------------------
// The job of one file

int32_t RowOf(const profile_list& list, const char* name)
{
    // Linear search by the profile's name; -1 when none matches.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->rec.preset.name == name)
            return i;
    return -1;
}

// An untrimmed 1280x720, 25 fps input: trim_end equal to duration marks the whole file.
file_rec VideoFile(double duration)
{
    file_rec f;
    f.input_path = "/v/clip.avi";
    f.cmd_path = "/v/clip.avi";
    f.duration = duration;
    f.trim_end = duration;
    f.media = Input(1280, 720, 25);
    return f;
}

std::vector<std::string> Arguments(const file_rec& f, const profile_rec& p)
{
    Job job(Ffmpeg_JobNew());
    // A fixed temporary path and no progress callback; only the arguments built are of interest.
    FillJob(job.get(), f, p, "/out/_zrv.tmp", nullptr);
    return Ffmpeg_BuildArguments(job.get()).args;
}

// An empty reason means the file can be converted. Audio that cannot be decoded counts as no
// audio, so a sound-only file without readable audio has no stream any format can take.
TEST(NothingToConvert, AFormatThatCanTakeNoStreamOfTheFile)
{
    profile_list list;
    const profile_rec mp4 = Profile(0);
    const profile_rec mp3 = list.GetItem(list.IndexOfProfile(15, "", false))->rec;
    file_rec video_only = VideoFile(10);
    video_only.media.has_audio = video_only.media.audio_ok = false;
    file_rec audio_only = VideoFile(10);
    audio_only.media.has_video = audio_only.media.video_ok = false;
    file_rec undecodable = audio_only;
    undecodable.media.audio_ok = false;
    const struct {
        const char* what;
        const file_rec& file;
        const profile_rec& profile;
        QString reason;
    } cases[] = {
        {"video into MP4", video_only, mp4, ""},
        {"audio into MP4", audio_only, mp4, ""},
        {"audio into MP3", audio_only, mp3, ""},
        {"video into MP3", video_only, mp3, main_texts::kReasonNoAudio},
        {"undecodable audio into MP3", undecodable, mp3, main_texts::kReasonNoAudio},
        {"undecodable audio into MP4", undecodable, mp4, main_texts::kReasonNoStream},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NothingToConvert(c.file, c.profile), c.reason) << c.what;
}

TEST(FillJob, AWholeFileWithoutVolumeChange)
{
    const std::vector<std::string> args = Arguments(VideoFile(60), Profile(0));
    EXPECT_FALSE(Has(args, "-ss"));
    EXPECT_FALSE(Has(args, "-t"));
    EXPECT_FALSE(Has(args, "-vol"));
    EXPECT_FALSE(Has(args, "-vn"));
    EXPECT_FALSE(Has(args, "-an"));
    EXPECT_EQ(ValueOf(args, "-i"), "/v/clip.avi");
    // The temporary path given to FillJob is the last argument, the output.
    EXPECT_EQ(args.back(), "/out/_zrv.tmp");
    // Auto size and rates from the input.
    EXPECT_EQ(ValueOf(args, "-s"), "1280x720");
    EXPECT_EQ(ValueOf(args, "-r"), "25.00");
    EXPECT_EQ(ValueOf(args, "-ar"), "48000");
}

TEST(FillJob, TrimAndVolumeOfTheFile)
{
    file_rec f = VideoFile(300);
    f.trim_start = 10;
    f.trim_end = 70;
    f.volume = 250;
    const std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_EQ(ValueOf(args, "-ss"), "10.00");
    // -t carries the length, 70 - 10 = 60 s, not the end time.
    EXPECT_EQ(ValueOf(args, "-t"), "60.00");
    // -vol takes 256 as unchanged: 250 % gives 256 × 2.5 = 640.
    EXPECT_EQ(ValueOf(args, "-vol"), "640");
}

TEST(FillJob, TrimmedOnlyAtTheStartRunsToTheEnd)
{
    file_rec f = VideoFile(300);
    f.trim_start = 10;
    const std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_EQ(ValueOf(args, "-ss"), "10.00");
    // trim_end still equals the duration, so no length is given and the clip runs to the end.
    EXPECT_FALSE(Has(args, "-t"));
}

TEST(FillJob, AnAudioFormatNeverGetsVideo)
{
    profile_list list;
    const int32_t mp3 = RowOf(list, "MP3");
    ASSERT_GE(mp3, 0);
    // The input has video, yet -vn drops it and no size is given.
    const std::vector<std::string> args = Arguments(VideoFile(60), list.GetItem(mp3)->rec);
    EXPECT_TRUE(Has(args, "-vn"));
    EXPECT_FALSE(Has(args, "-s"));
    EXPECT_FALSE(Has(args, "-an"));
}

TEST(FillJob, UndecodableStreamsAreLeftOut)
{
    file_rec f = VideoFile(60);
    f.media.video_ok = false;
    std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_TRUE(Has(args, "-vn"));
    EXPECT_FALSE(Has(args, "-an"));

    f = VideoFile(60);
    f.media.audio_ok = false;
    // A volume change is set, yet with the audio left out no -vol is passed.
    f.volume = 50;
    args = Arguments(f, Profile(0));
    EXPECT_FALSE(Has(args, "-vn"));
    EXPECT_TRUE(Has(args, "-an"));
    EXPECT_FALSE(Has(args, "-vol"));
}

TEST(FillJob, AnAudioOnlyFileTrimmed)
{
    file_rec f = VideoFile(300);
    f.audio_only = 1;
    f.media.has_video = f.media.video_ok = false;
    f.trim_start = 10;
    f.trim_end = 70;
    const std::vector<std::string> args = Arguments(f, Profile(0));
    EXPECT_TRUE(Has(args, "-vn"));
    EXPECT_EQ(ValueOf(args, "-ss"), "10.00");
    EXPECT_EQ(ValueOf(args, "-t"), "60.00");
}

// Outputs for phones and DVD players get 8-bit 4:2:0 pictures, whatever the
// input has; M-JPEG and inputs of that format are left as they are.
TEST(FillJob, PixelFormatOfTheOutput)
{
    // ValueOf gives "(none)" when the option is absent, as the option column expects.
    profile_list list;
    const struct {
        const char* input_format;
        const char* row_name;
        const char* option; // the value of -pix_fmt, "(none)" without
    } cases[] = {
        {"yuv420p10le", "MPEG-4", "yuv420p"},
        {"yuv422p", "H.264 Classic", "yuv420p"},
        {"yuv422p", "DVD PAL", "yuv420p"},
        {"yuv444p", "WebM", "yuv420p"},
        {"yuv420p", "MPEG-4", "(none)"},
        {"yuvj420p", "MPEG-4", "(none)"},
        {"", "MPEG-4", "(none)"},
        {"yuv422p", "MP3", "(none)"},
    };
    for (const auto& c : cases) {
        const int32_t row = RowOf(list, c.row_name);
        ASSERT_GE(row, 0) << c.row_name;
        file_rec f = VideoFile(60);
        f.media.pixel_format = c.input_format;
        const std::vector<std::string> args = Arguments(f, list.GetItem(row)->rec);
        EXPECT_EQ(ValueOf(args, "-pix_fmt"), c.option) << c.input_format << " into " << c.row_name;
    }
    // Both M-JPEG rows.
    for (int32_t i = 0; i < list.Count(); ++i) {
        // Every row whose video codec is mjpeg; the yuv422p10le input is more than 8-bit 4:2:0,
        // yet no -pix_fmt is added.
        const profile_rec& p = list.GetItem(i)->rec;
        if (p.preset.video_codec != "mjpeg")
            continue;
        file_rec f = VideoFile(60);
        f.media.pixel_format = "yuv422p10le";
        EXPECT_FALSE(Has(Arguments(f, p), "-pix_fmt")) << i;
    }
}

// The factory rows with video.
std::vector<int32_t> VideoRows()
{
    std::vector<int32_t> rows;
    ffmpeg_preset row;
    // Ffmpeg_GetPreset fills row and returns false past the last factory row, which ends the loop.
    for (int32_t i = 0; Ffmpeg_GetPreset(row, i); ++i)
        if (!row.video_codec.empty())
            rows.push_back(i);
    return rows;
}

// An input no new rule is for: 8-bit 4:2:0 in BT.709, square pixels, a
// length and a rate of its own, in a shape every format holds.
TEST(FillJob, AnOrdinaryInputGetsNoFiltersNorTags)
{
    // Every factory video row at three common sizes, each with the ordinary input the comment
    // above describes.
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (const int32_t row : VideoRows()) {
            file_rec f = VideoFile(60);
            f.media = Input(w, h, 25);
            f.media.pixel_format = "yuv420p";
            f.media.color_primaries = f.media.color_transfer = "bt709";
            const std::vector<std::string> args = Arguments(f, Profile(row));
            SCOPED_TRACE("row " + std::to_string(row) + ", " + std::to_string(w) + "x" + std::to_string(h));
            EXPECT_FALSE(Has(args, "-vf"));
            EXPECT_FALSE(Has(args, "-aspect"));
            EXPECT_FALSE(Has(args, "-color_primaries"));
            EXPECT_FALSE(Has(args, "-color_trc"));
            EXPECT_FALSE(Has(args, "-colorspace"));
        }
    }
}

// PQ and HLG pictures come out in BT.709 from every video format; a 10-bit
// picture in BT.2020's own transfer is no HDR one.
TEST(FillJob, HdrIsToneMappedInEveryVideoFormat)
{
    for (const char* transfer : {"smpte2084", "arib-std-b67", "bt2020-10"}) {
        // BT.2020's own transfer is the case that must not be mapped.
        const bool hdr = std::string(transfer) != "bt2020-10";
        for (const int32_t row : VideoRows()) {
            file_rec f = VideoFile(60);
            f.media.pixel_format = "yuv420p10le";
            f.media.color_primaries = "bt2020";
            f.media.color_transfer = transfer;
            const std::vector<std::string> args = Arguments(f, Profile(row));
            SCOPED_TRACE(std::string(transfer) + " into row " + std::to_string(row));
            const std::string vf = ValueOf(args, "-vf");
            // The tone-mapping filter is present exactly when the input is PQ or HLG.
            EXPECT_EQ(vf.find("tonemap=") != std::string::npos, hdr) << vf;
            EXPECT_EQ(ValueOf(args, "-color_trc"), hdr ? "bt709" : "(none)");
            EXPECT_EQ(ValueOf(args, "-color_primaries"), hdr ? "bt709" : "(none)");
            EXPECT_EQ(ValueOf(args, "-colorspace"), hdr ? "bt709" : "(none)");
        }
    }
    // An audio format takes no picture to map.
    profile_list list;
    file_rec f = VideoFile(60);
    f.media.color_transfer = "smpte2084";
    const std::vector<std::string> args = Arguments(f, list.GetItem(list.IndexOfProfile(15, "", false))->rec);
    EXPECT_FALSE(Has(args, "-vf"));
    EXPECT_FALSE(Has(args, "-color_trc"));
}

// An interlaced picture is made whole before anything else is done to it,
// in every video format; the field shown first sets the filter's order.
TEST(FillJob, InterlacedPicturesAreDeinterlacedFirst)
{
    // The expected -vf prefix per field order; progressive gets no deinterlacing.
    const struct {
        ffmpeg_fields fields;
        const char* filter; // what -vf begins with; "" for no filter
    } cases[] = {
        {ffmpeg_fields::top_first, "bwdif=mode=send_frame:parity=tff:deint=all"},
        {ffmpeg_fields::bottom_first, "bwdif=mode=send_frame:parity=bff:deint=all"},
        {ffmpeg_fields::progressive, ""},
    };
    for (const auto& c : cases) {
        for (const int32_t row : VideoRows()) {
            file_rec f = VideoFile(60);
            f.media = Input(1920, 1080, 25);
            f.media.pixel_format = "yuv420p";
            f.media.fields = c.fields;
            // Tone mapping comes after it.
            f.media.color_transfer = row % 2 ? "smpte2084" : "bt709";
            const std::vector<std::string> args = Arguments(f, Profile(row));
            SCOPED_TRACE("row " + std::to_string(row) + ", " + c.filter);
            const std::string vf = ValueOf(args, "-vf");
            if (*c.filter) {
                // rfind from position 0 is a starts-with test: deinterlacing must come first,
                // before the tone mapping the odd rows add.
                EXPECT_EQ(vf.rfind(c.filter, 0), 0u) << vf;
                // The deinterlacing filter appears once only.
                EXPECT_EQ(vf.find(",bwdif"), std::string::npos) << vf;
            } else {
                EXPECT_EQ(vf.find("bwdif"), std::string::npos) << vf;
            }
        }
    }
    // An audio format takes no picture.
    profile_list list;
    file_rec f = VideoFile(60);
    f.media.fields = ffmpeg_fields::top_first;
    EXPECT_FALSE(Has(Arguments(f, list.GetItem(list.IndexOfProfile(15, "", false))->rec), "-vf"));
}

// DVD frames mark 4:3 or 16:9 only: other shapes are fitted in with bars.
// The 3GP frames store their pixels' shape and need none.
TEST(FillJob, FixedFramesOfOtherShapes)
{
    // Rows 40 and 41 are the DVD rows with 576 and 480 lines. Traces: 1080x1920 into 720x576 is
    // scaled to 304x576 and padded at x = (720 - 304) / 2 = 208; 1920x804 into 576 lines is scaled
    // to 720x428 and padded at y = (576 - 428) / 2 = 74, or at (480 - 356) / 2 = 62 in 480 lines.
    const struct {
        int32_t row;
        int32_t in_w, in_h;
        const char* aspect; // "(none)" without
        const char* vf;
    } cases[] = {
        {40, 1080, 1920, "4:3", "scale=304:576,pad=720:576:208:0:black"},
        {41, 1080, 1920, "4:3", "scale=304:480,pad=720:480:208:0:black"},
        {40, 1920, 804, "16:9", "scale=720:428,pad=720:576:0:74:black"},
        {41, 1920, 804, "16:9", "scale=720:356,pad=720:480:0:62:black"},
        {40, 1920, 1080, "(none)", "(none)"},
        {41, 640, 480, "(none)", "(none)"},
        {24, 1080, 1920, "(none)", "(none)"},
        {25, 1920, 804, "(none)", "(none)"},
        // A fitted size follows the input's shape, which MPEG-2 at any size marks.
        {10, 1080, 1920, "(none)", "(none)"},
    };
    for (const auto& c : cases) {
        file_rec f = VideoFile(60);
        f.media = Input(c.in_w, c.in_h, 25);
        const std::vector<std::string> args = Arguments(f, Profile(c.row));
        SCOPED_TRACE("row " + std::to_string(c.row) + ", " + std::to_string(c.in_w) + "x" + std::to_string(c.in_h));
        EXPECT_EQ(ValueOf(args, "-aspect"), c.aspect);
        EXPECT_EQ(ValueOf(args, "-vf"), c.vf);
    }
    // HDR and bars: mapped first, then fitted.
    file_rec f = VideoFile(60);
    f.media = Input(1080, 1920, 25);
    f.media.color_transfer = "smpte2084";
    const std::string vf = ValueOf(Arguments(f, Profile(40)), "-vf");
    EXPECT_NE(vf.find("tonemap="), std::string::npos) << vf;
    // The picture is turned to 8-bit 4:2:0 after mapping and before scaling and padding.
    EXPECT_NE(vf.find("format=yuv420p,scale=304:576,pad=720:576:208:0:black"), std::string::npos) << vf;
}

// A stream without a rate of its own ("1k tbr") converts at the average the
// probe measured, with the Auto bit rate of that rate.
TEST(FillJob, AGuessedRateGivesWayToTheAverage)
{
    file_rec measured = VideoFile(10);
    measured.media.frame_rate = 1000;
    measured.media.frame_rate_guessed = true;
    // The measure is expected to give an average of 30 fps, the rate of the steady file compared
    // against.
    ASSERT_TRUE(Ffmpeg_ApplyMeasure(10, 300, measured.media));
    file_rec steady = VideoFile(10);
    steady.media.frame_rate = 30;
    for (const int32_t row : {0, 1, 11, 26}) {
        const std::vector<std::string> args = Arguments(measured, Profile(row));
        const std::vector<std::string> want = Arguments(steady, Profile(row));
        // Both the rate and the Auto video bit rate must equal those of an input that has 30 fps
        // of its own.
        EXPECT_EQ(ValueOf(args, "-r"), "30.00") << row;
        EXPECT_EQ(ValueOf(args, "-b:v"), ValueOf(want, "-b:v")) << row;
    }

    // A guess below a thousand may be a rate; above what the format takes it
    // gives way to the average, else it stands.
    file_rec guessed = VideoFile(10);
    guessed.media.frame_rate = 90;
    guessed.media.frame_rate_guessed = true;
    guessed.media.average_frame_rate = 24;
    // A guess of 90 is above this format's 60, so the average of 24 is used.
    EXPECT_EQ(ValueOf(Arguments(guessed, Profile(0)), "-r"), "24.00");
    guessed.media.frame_rate = 50;
    EXPECT_EQ(ValueOf(Arguments(guessed, Profile(0)), "-r"), "50.00");
    // A guess of 50 stands in row 0, yet row 26 takes less than 50, so there it gives way to the
    // average too.
    EXPECT_EQ(ValueOf(Arguments(guessed, Profile(26)), "-r"), "24.00");
    // A rate of its own is only limited.
    file_rec own = VideoFile(10);
    own.media.frame_rate = 90;
    own.media.average_frame_rate = 24;
    // A rate of its own is not a guess: 90 is only limited to 60, and the average of 24 is
    // ignored.
    EXPECT_EQ(ValueOf(Arguments(own, Profile(0)), "-r"), "60.00");
}

TEST(FillJob, TheProfileCopyIsNotChanged)
{
    // FillJob resolves Auto values on its own copy; the list's row keeps width and sample rate at
    // -1.
    profile_list list;
    FillJob(Job(Ffmpeg_JobNew()).get(), VideoFile(60), list.GetItem(0)->rec, "/out/_zrv.tmp", nullptr);
    EXPECT_EQ(list.GetItem(0)->rec.preset.width, -1);
    EXPECT_EQ(list.GetItem(0)->rec.preset.sample_rate, -1);
}

TEST(FillJob, TheProgressCallbackReachesTheJob)
{
    int calls = 0;
    Job job(Ffmpeg_JobNew());
    FillJob(job.get(), VideoFile(60), Profile(0), "/out/_zrv.tmp", [&](double, int64_t) {
        ++calls;
        return true;
    });
    // The callback is stored in the job; calling it once must reach the test's counter.
    ASSERT_TRUE(job->on_progress);
    job->on_progress(1, 1);
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------
// Before and after the converter

// A video file whose input exists in a folder of its own.
struct input_file {
    // The members are built in the order declared: dir first, so root, out and file can use its
    // path.
    QTemporaryDir dir;
    std::string root = dir.path().toStdString() + "/";
    std::string out = root + "out/";
    file_rec file = VideoFile(10);

    // The output folder exists and the file is marked as converting, as the batch leaves it before
    // PlanFile.
    input_file()
    {
        file.input_path = file.cmd_path = root + "in/clip.avi";
        WriteFile(file.input_path, "input");
        fs::create_directory(out);
        file.status = FILE_CONVERTING;
    }
};

TEST(PlanFile, ConvertSkipOrFail)
{
    {
        input_file t;
        EXPECT_EQ(PlanFile(t.file, t.out, "mp4", NAMING_SKIP), file_plan::convert);
        EXPECT_EQ(t.file.output_path, t.out + "clip.mp4");
        EXPECT_EQ(t.file.temp_path, TempFileName(t.out));
        // Made before the converter runs, so no one else can take it.
        EXPECT_TRUE(Exists(t.file.temp_path));
        EXPECT_EQ(t.file.status, FILE_CONVERTING);

        WriteFile(t.out + "clip.mp4", "old");
        // Once clip.mp4 exists, skip gives up the file: status skipped and no output name.
        EXPECT_EQ(PlanFile(t.file, t.out, "mp4", NAMING_SKIP), file_plan::skip);
        EXPECT_EQ(t.file.status, FILE_SKIPPED);
        EXPECT_EQ(t.file.output_path, "");
    }

    // A clip of no length would convert the whole rest of the file; an
    // input or a folder that has gone is not given to the converter.
    const struct {
        const char* what;
        double end;
        bool remove_input, remove_folder;
        const char* reason;
    } failures[] = {
        {"no length", 2.0, false, false, main_texts::kReasonTooShort},
        {"below 0.01 s", 2.009, false, false, main_texts::kReasonTooShort},
        {"input gone", 10, true, false, main_texts::kReasonInputGone},
        {"folder gone", 10, false, true, main_texts::kReasonFolderGone},
    };
    // Each failure starts from a stale output name to show PlanFile clears it. From 2 s to 2.009 s
    // is 0.009 s, below 0.01 s; to 2.01 s is exactly 0.01 s and still converts.
    for (const auto& c : failures) {
        input_file t;
        t.file.trim_start = 2;
        t.file.trim_end = c.end;
        t.file.output_path = "/stale.mp4";
        if (c.remove_input)
            fs::remove(t.file.input_path);
        if (c.remove_folder)
            fs::remove(t.out);
        // A missing input or output folder is found on disk before the converter is run.
        EXPECT_EQ(PlanFile(t.file, t.out, "mp4", NAMING_RENAME), file_plan::failed) << c.what;
        EXPECT_EQ(t.file.status, FILE_ERROR) << c.what;
        EXPECT_EQ(t.file.output_path, "") << c.what;
        EXPECT_EQ(t.file.fail_reason, c.reason) << c.what;
    }
    input_file h;
    h.file.trim_start = 2;
    h.file.trim_end = 2.01;
    EXPECT_EQ(PlanFile(h.file, h.out, "mp4", NAMING_RENAME), file_plan::convert);
}

// A converted temporary file in a fresh output folder.
struct finished_file {
    // A converted temporary file in a fresh output folder, with the output name clip.mp4 already
    // chosen.
    QTemporaryDir dir;
    std::string out = dir.path().toStdString() + "/";
    file_rec file = VideoFile(10);
    // A default ffmpeg_outcome reports no failure.
    ffmpeg_outcome done; // a conversion that passed its check

    finished_file()
    {
        file.input_path = file.cmd_path = out + "in.avi";
        WriteFile(file.input_path, "input");
        file.status = FILE_CONVERTING;
        file.output_path = out + "clip.mp4";
        file.temp_path = TempFileName(out);
        WriteFile(file.temp_path, "new data");
    }
};

TEST(FinishFile, ConvertedIsRenamed)
{
    DesktopRecorder desktop;
    finished_file t;
    const file_outcome r = FinishFile(t.file, t.done, 0, NAMING_RENAME, t.out);
    EXPECT_TRUE(r.converted);
    EXPECT_FALSE(r.listed);
    EXPECT_EQ(t.file.status, FILE_CONVERTED);
    EXPECT_EQ(ReadFile(t.out + "clip.mp4"), "new data");
    EXPECT_FALSE(Exists(t.file.temp_path));
    // The rename itself needs no desktop action.
    EXPECT_TRUE(desktop.actions.empty());
}

TEST(FinishFile, ANameTakenMeanwhileIsNeverReplacedButUnderOverwrite)
{
    // Another window or program wrote under the output name while this
    // file converted.
    const struct {
        // Under rename a name taken meanwhile gets _2; overwrite replaces a file but not a folder;
        // skip gives up the file, leaves the other file alone and removes the temporary one.
        int32_t policy;
        bool folder; // a folder appeared under the name, else a file
        const char* expected; // where the new data went; "" for nowhere
        int32_t status;
    } cases[] = {
        {NAMING_RENAME, false, "clip_2.mp4", FILE_CONVERTED},
        {NAMING_RENAME, true, "clip_2.mp4", FILE_CONVERTED},
        {NAMING_OVERWRITE, false, "clip.mp4", FILE_CONVERTED},
        {NAMING_OVERWRITE, true, "clip_2.mp4", FILE_CONVERTED},
        {NAMING_SKIP, false, "", FILE_SKIPPED},
    };
    for (const auto& c : cases) {
        finished_file t;
        const std::string output = t.file.output_path;
        if (c.folder)
            fs::create_directory(output);
        else
            WriteFile(output, "someone else's");
        const file_outcome r = FinishFile(t.file, t.done, 0, c.policy, t.out);
        const std::string where = std::to_string(c.policy) + (c.folder ? " folder" : " file");
        EXPECT_EQ(t.file.status, c.status) << where;
        EXPECT_EQ(r.converted, c.status == FILE_CONVERTED) << where;
        EXPECT_FALSE(r.listed) << where;
        EXPECT_FALSE(Exists(t.file.temp_path)) << where;
        if (*c.expected) {
            EXPECT_EQ(t.file.output_path, t.out + c.expected) << where;
            EXPECT_EQ(ReadFile(t.out + c.expected), "new data") << where;
        } else {
            EXPECT_EQ(t.file.output_path, "") << where;
        }
        // The file found under the name survives unless overwrite replaced it; a folder holds no
        // content to read back.
        if (!c.folder && c.policy != NAMING_OVERWRITE) {
            EXPECT_EQ(ReadFile(output), "someone else's") << where;
        }
    }
}

TEST(FinishFile, AFailedRenameKeepsTheData)
{
    DesktopRecorder desktop;
    finished_file t;
    // The output's folder went while the file converted.
    t.file.output_path = t.out + "gone/clip.mp4";
    const file_outcome r = FinishFile(t.file, t.done, 0, NAMING_RENAME, t.out);
    // Not converted, yet listed, and the reason names the temporary path, so the converted data
    // can still be found there.
    EXPECT_FALSE(r.converted);
    EXPECT_TRUE(r.listed);
    EXPECT_EQ(t.file.status, FILE_ERROR);
    EXPECT_EQ(t.file.output_path, "");
    EXPECT_EQ(ReadFile(t.file.temp_path), "new data");
    EXPECT_NE(t.file.fail_reason.find(t.file.temp_path), std::string::npos) << t.file.fail_reason;
    EXPECT_TRUE(desktop.actions.empty());
}

TEST(FinishFile, FailedOrStopped)
{
    const struct {
        int32_t abort_request;
        int32_t status;
        bool listed;
    } cases[] = {{0, FILE_ERROR, true}, {1, FILE_INTERRUPTED, false}, {2, FILE_INTERRUPTED, false}};
    for (const auto& c : cases) {
        DesktopRecorder desktop;
        finished_file t;
        ffmpeg_outcome failed;
        // Any non-zero abort request reports a stop; 0 reports a converter exit status.
        failed.failure = c.abort_request ? ffmpeg_failure::stopped : ffmpeg_failure::exit_status;
        failed.exit_code = 1;
        failed.error_line = "Conversion failed!";
        const file_outcome r = FinishFile(t.file, failed, c.abort_request, NAMING_RENAME, t.out);
        EXPECT_FALSE(r.converted);
        EXPECT_EQ(r.listed, c.listed) << c.abort_request;
        EXPECT_EQ(t.file.status, c.status);
        EXPECT_EQ(t.file.output_path, "");
        EXPECT_EQ(t.file.fail_reason, c.listed ? "Conversion failed!" : "");
        // The temporary file is deleted for good, through the desktop.
        ASSERT_EQ(desktop.actions.size(), 1u);
        EXPECT_EQ(desktop.actions[0].verb, desktop_verb::remove);
        EXPECT_EQ(desktop.actions[0].target, t.file.temp_path);
    }
}

// Without a DesktopRecorder the removal really happens.
TEST(FinishFile, TheTemporaryFileIsReallyGone)
{
    finished_file t;
    ffmpeg_outcome failed;
    failed.failure = ffmpeg_failure::error_report;
    FinishFile(t.file, failed, 0, NAMING_RENAME, t.out);
    EXPECT_FALSE(Exists(t.file.temp_path));
}

TEST(FinishFile, AFullDiskIsToldAndEndsTheBatch)
{
    finished_file t;
    ffmpeg_outcome failed;
    failed.failure = ffmpeg_failure::error_report;
    failed.disk_full = true;
    failed.error_line = "Error writing trailer of x: No space left on device";
    const file_outcome r = FinishFile(t.file, failed, 0, NAMING_OVERWRITE, t.out);
    EXPECT_TRUE(r.listed);
    // disk_full is passed on in the outcome, and the reason is replaced by the disk-full text, not
    // the converter's line.
    EXPECT_TRUE(r.disk_full);
    EXPECT_EQ(t.file.fail_reason, main_texts::kReasonDiskFull);
}

TEST(FailureReason, WhatTheFolderTheInputAndTheConverterTell)
{
    // Builds an outcome of one failure kind with an optional error line, signal and exit code.
    const auto outcome = [](ffmpeg_failure failure, std::string line = "", int32_t signal = 0, int32_t code = 0) {
        ffmpeg_outcome o;
        o.failure = failure;
        o.error_line = std::move(line);
        o.signal = signal;
        o.exit_code = code;
        return o;
    };
    // An output that holds nothing of the streams named, the converter's
    // own complaint aside.
    const auto empty = [&](bool video, bool audio, std::string line = "") {
        // nothing_read with flags for which of the named streams came out empty.
        ffmpeg_outcome o = outcome(ffmpeg_failure::nothing_read, std::move(line));
        o.empty_video = video;
        o.empty_audio = audio;
        return o;
    };
    // A folder or input gone on disk decides the reason even when the converter wrote its own
    // line; otherwise the line is trimmed of spaces and the carriage return, a known phrase is put
    // plainly with the original in parentheses, and a signal or exit status alone is worded with
    // its number.
    const struct {
        const char* what;
        ffmpeg_outcome conversion;
        bool remove_folder, remove_input;
        QString reason;
    } cases[] = {
        {"folder gone", outcome(ffmpeg_failure::exit_status, "x: No such file or directory", 0, 1), true, false,
         main_texts::kReasonFolderGone},
        {"input gone", outcome(ffmpeg_failure::exit_status, "in.avi: No such file or directory", 0, 1), false, true,
         main_texts::kReasonInputGone},
        {"signal", outcome(ffmpeg_failure::signal, "", 11), false, false,
         "The converter stopped unexpectedly (signal 11)"},
        {"error line", outcome(ffmpeg_failure::error_report, "  Conversion failed!\r"), false, false,
         "Conversion failed!"},
        {"converter's words put plainly", outcome(ffmpeg_failure::error_report, "Invalid data found when processing input"),
         false, false, "This is not a video or audio file that can be read (Invalid data found when processing input)"},
        {"status alone", outcome(ffmpeg_failure::exit_status, "", 0, 69), false, false,
         "The converter failed (exit status 69)"},
        {"no output", outcome(ffmpeg_failure::no_output), false, false, main_texts::kReasonNoOutput},
        {"unreadable", outcome(ffmpeg_failure::unreadable_output), false, false,
         main_texts::kReasonUnreadableOutput},
        {"stream", outcome(ffmpeg_failure::missing_stream), false, false, main_texts::kReasonMissingStream},
        {"length", outcome(ffmpeg_failure::wrong_length), false, false, main_texts::kReasonWrongLength},
        {"nothing read", empty(true, true, "partial file"), false, false, main_texts::kReasonNothingRead},
        {"no picture read", empty(true, false), false, false, main_texts::kReasonNoPictureRead},
        {"no sound read", empty(false, true), false, false, main_texts::kReasonNoSoundRead},
    };
    for (const auto& c : cases) {
        finished_file t;
        if (c.remove_input)
            fs::remove(t.file.input_path);
        // remove_all, since this folder holds the input and the temporary file.
        if (c.remove_folder)
            fs::remove_all(t.out);
        EXPECT_EQ(FailureReason(c.conversion, t.file, t.out), c.reason) << c.what;
    }
}

// The file is marked failed and its temporary file is removed through the desktop.
TEST(FailFileAfterError, FailedWithoutItsTemporaryFile)
{
    DesktopRecorder desktop;
    finished_file t;
    FailFileAfterError(t.file);
    EXPECT_EQ(t.file.status, FILE_ERROR);
    EXPECT_EQ(t.file.output_path, "");
    ASSERT_EQ(desktop.actions.size(), 1u);
    EXPECT_EQ(desktop.actions[0].verb, desktop_verb::remove);
    EXPECT_EQ(desktop.actions[0].target, t.file.temp_path);
}

// ---------------------------------------------------------------------------
// The list of a batch

class QueueTest : public ::testing::Test {
protected:
    // Four files: converted, failed, new and converted, each with an output name. With the stub
    // each file lasts 10 s; trimming file 1 from 4 s leaves a 6 s clip.
    void SetUp() override
    {
        for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
            ASSERT_GE(files.AddFile(std::string("/v/") + name), 0);
        // Converted, failed, new, converted.
        const int32_t statuses[] = {FILE_CONVERTED, FILE_ERROR, FILE_QUEUED, FILE_CONVERTED};
        for (int32_t i = 0; i < 4; ++i) {
            files.Item(i)->status = statuses[i];
            files.Item(i)->output_path = "/out/" + std::to_string(i) + ".mp4";
        }
        files.Item(1)->trim_start = 4; // a clip of 6 s
    }

    StubConverter stub;
    file_list files;
};

TEST_F(QueueTest, ConvertedFilesStayUnlessReconverted)
{
    EXPECT_TRUE(AnyConverted(files));
    // Without reconverting, converted files keep their status and output; the failed file is
    // queued again and its output name cleared.
    QueueFiles(files, false);
    EXPECT_EQ(files.Item(0)->status, FILE_CONVERTED);
    EXPECT_EQ(files.Item(0)->output_path, "/out/0.mp4");
    EXPECT_EQ(files.Item(1)->status, FILE_QUEUED);
    EXPECT_EQ(files.Item(1)->output_path, "");
    EXPECT_EQ(CountQueued(files), 2);
    // Two queued files: 6 s for the failed clip plus 10 s for the new one.
    EXPECT_DOUBLE_EQ(QueuedLength(files), 16);

    // Reconverting queues all four and clears every output name.
    QueueFiles(files, true);
    EXPECT_EQ(CountQueued(files), 4);
    EXPECT_FALSE(AnyConverted(files));
    // 10 + 6 + 10 + 10 = 36 s.
    EXPECT_DOUBLE_EQ(QueuedLength(files), 36);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(files.Item(i)->output_path, "");
}

TEST_F(QueueTest, AQueuedFileForgetsAnEarlierTemporaryFile)
{
    // A failed rename kept its data there: an error in the next batch before
    // the file gets a new temporary name must not delete it.
    files.Item(1)->temp_path = "/out/_zrv.tmp";
    // Queuing clears the temporary name, so a later FailFileAfterError has nothing to remove.
    QueueFiles(files, false);
    EXPECT_EQ(files.Item(1)->temp_path, "");
    DesktopRecorder desktop;
    FailFileAfterError(*files.Item(1));
    EXPECT_TRUE(desktop.actions.empty());
}

TEST(FindStartProfile, LastUsedElseFirstStandardVideo)
{
    profile_list list;
    // The first row of category 1, the start profile when no last one is found.
    const int32_t first_video = list.IndexOfCategory(1, 0);
    ASSERT_GE(first_video, 0);
    // No last profile (-1) and an unknown id (9999) both fall back to it.
    EXPECT_EQ(FindStartProfile(list, -1, ""), first_video);
    EXPECT_EQ(FindStartProfile(list, 9999, ""), first_video);

    auto custom = std::make_unique<profile_item>();
    custom->rec = list.GetItem(list.FindFactory(5))->rec;
    custom->rec.read_only = false;
    custom->rec.preset.category = kCustomCategory;
    custom->rec.preset.desc = "Mine";
    const int32_t mine = list.AddCustom(custom);
    ASSERT_GE(mine, 0);
    // The description is found whatever its letter case: "mine" finds the custom "Mine".
    EXPECT_EQ(FindStartProfile(list, 5, "mine"), mine);
    // A description that no longer exists: the first profile of the id.
    EXPECT_EQ(FindStartProfile(list, 5, "Gone"), list.IndexOfProfile(5, "", false));
}

TEST(BatchTexts, StatusLineAndFolderWarning)
{
    profile_list list;
    const profile_rec& p = list.GetItem(list.FindFactory(0))->rec;
    EXPECT_EQ(CurrentFileStatusText(p, NAMING_RENAME),
              "MPEG-4   (H.264 AVC video, AAC audio)  -  automatically renaming duplicate files");
    EXPECT_EQ(CurrentFileStatusText(p, NAMING_OVERWRITE),
              "MPEG-4   (H.264 AVC video, AAC audio)  -  overwriting duplicate files");
    EXPECT_EQ(CurrentFileStatusText(p, NAMING_SKIP),
              "MPEG-4   (H.264 AVC video, AAC audio)  -  skipping duplicate files");
    // A policy outside the three leaves the profile's text without the duplicate-files part.
    EXPECT_EQ(CurrentFileStatusText(p, 9), "MPEG-4   (H.264 AVC video, AAC audio)");
    // The folder is named in double quotes exactly as given, trailing slash included.
    EXPECT_EQ(OutputFolderWarning("/media/gone/"),
              "Output folder \"/media/gone/\" cannot be created. Please choose another folder to save converted "
              "files.");
}

} // namespace
