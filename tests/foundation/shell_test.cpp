/*
 * Checks that shell-facing calls turn into desktop_action records handed to a desktop handler.
 * These calls open documents, start programs or wait on them, show files, resolve shortcuts,
 * delete, power off and play sounds. The Shell fixture puts HOME and the XDG folders in a
 * temporary folder and installs a DesktopRecorder that logs each action. Reply replaces the
 * recorder's answer, and some tests route it to Desktop_DefaultAction so that the real behaviour
 * runs on disk. The Sound fixture adds a private PATH of stub players that log their name, pid and
 * argument, so the choice of player and the stopping of earlier sounds can be seen.
 */
#include "desktop_recorder.h"
#include "env_guard.h"
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds an expected action with defaults for the fields most rows leave empty, so whole actions
// can be compared with ==.
desktop_action Act(desktop_verb verb, const std::string& target, const std::vector<std::string>& arguments = {},
                   const std::string& folder = {}, bool minimized = false)
{
    desktop_action action;
    action.verb = verb;
    action.target = target;
    action.arguments = arguments;
    action.folder = folder;
    action.minimized = minimized;
    return action;
}

// A temporary folder that holds HOME and the XDG folders, and a recorder in
// place of the desktop.
class Shell : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::string MakeFile(const std::string& name, const std::string& text = "x") const
    {
        const std::string path = root_ + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }
    std::string MakeLink(const std::string& name, const std::string& target) const
    {
        const std::string path = root_ + name;
        fs::create_directories(fs::path(path).parent_path());
        fs::create_symlink(target, path);
        return path;
    }
    // symlink_status makes a dangling link count as present, where plain fs::exists would follow
    // it and report false.
    static bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

    QTemporaryDir dir_;
    // Initialised from dir_, which is declared just above. Keeping that order matters, since root_
    // must not read an unconstructed QTemporaryDir.
    std::string root_ = dir_.path().toStdString() + "/";
    EnvGuard home_{"HOME", root_ + "home"};
    EnvGuard config_{"XDG_CONFIG_HOME", root_ + "home/.config"};
    EnvGuard data_{"XDG_DATA_HOME", root_ + "home/.local/share"};
    DesktopRecorder desktop_;
};

// ---------------------------------------------------------------------------
// Opening documents and starting programs

TEST_F(Shell, CallsBecomeDesktopActions)
{
    using enum desktop_verb;
    // One row: the call wrapped in a lambda, its expected return value, and the exact actions it
    // should record, in order.
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool result;
        std::vector<desktop_action> actions;
    };
    const std::vector<std::string> args{"-i", "a b.avi", "\"q\"", "$HOME;*"};
    // A document opens with its folder, and parameters pass as separate items untouched by quotes
    // or shell characters. When waiting, the working folder defaults to the program's own folder
    // ("/" at the root), unless a folder is given or the program is a bare name. Blank input
    // records nothing, yet only parameters without a program return false.
    const Case cases[] = {
        {"a document opens with its program, in the given folder",
         [] { return Shell_Execute("/v/a b.avi", {}, "/v/", false, false); }, true, {Act(open, "/v/a b.avi", {}, "/v/")}},
        {"a program with parameters starts with them, one item each",
         [&] { return Shell_Execute("/opt/p/tool", args, "", true, false); }, true,
         {Act(start, "/opt/p/tool", args, "", true)}},
        {"waiting runs the program in its own folder",
         [&] { return Shell_Execute("/opt/p/tool", args, "", false, true); }, true,
         {Act(run_wait, "/opt/p/tool", args, "/opt/p")}},
        {"a given working folder stays", [] { return Process_RunWait("/opt/p/tool", {}, "/w", false); }, true,
         {Act(run_wait, "/opt/p/tool", {}, "/w")}},
        {"a program in the root folder", [] { return Process_RunWait("/tool", {}, "", false); }, true,
         {Act(run_wait, "/tool", {}, "/")}},
        {"a program found on PATH keeps the caller's folder", [] { return Process_RunWait("tool", {"x"}, "", false); },
         true, {Act(run_wait, "tool", {"x"}, "")}},
        {"nothing to run", [] { return Process_RunWait(" \t", {}, "", false); }, true, {}},
        {"parameters without a program are not run as a command",
         [] { return Process_RunWait("", {"rm", "-rf", "/"}, "", false); }, false, {}},
        {"a blank file opens nothing", [] { return Shell_Open("  ", {}, "", false); }, false, {}},
        {"a web address is passed on as it is",
         [] {
             // The result is not used; the lambda returns true, so only the recorded action is
             // checked.
             Shell_OpenDocument("https://example.org/a b?x=1&y=2");
             return true;
         },
         true, {Act(open, "https://example.org/a b?x=1&y=2")}},
        {"a document is not trimmed",
         [] {
             // The target keeps its surrounding spaces.
             Shell_OpenDocument(" /v/a.avi ");
             return true;
         },
         true, {Act(open, " /v/a.avi ")}},
        {"a blank document does nothing",
         [] {
             Shell_OpenDocument(" \t\n");
             Shell_OpenDocument("");
             return true;
         },
         true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing per row keeps one case's actions out of the next comparison.
        desktop_.actions.clear();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(desktop_.actions, c.actions);
    }
}

// With the handler answering false, each call returns false but still records one action: three
// calls, three actions.
TEST_F(Shell, AFailedStartIsReported)
{
    desktop_.Reply([](const desktop_action&) { return false; });
    EXPECT_FALSE(Shell_Execute("/v/a.avi", {}, "", false, false));
    EXPECT_FALSE(Shell_Execute("/opt/tool", {"x"}, "", false, false));
    EXPECT_FALSE(Shell_Execute("/opt/tool", {}, "", false, true));
    EXPECT_EQ(desktop_.actions.size(), 3u);
}

// The real run of a stub program: its arguments arrive unchanged, it runs in
// the working folder, and the call returns only after its end, whatever its
// exit code.
TEST_F(Shell, RunWaitRunsTheProgramToItsEnd)
{
    // Only run_wait reaches the default handler, so the stub really runs, and any other verb is
    // refused.
    desktop_.Reply([](const desktop_action& action) {
        return action.verb == desktop_verb::run_wait && Desktop_DefaultAction(action);
    });
    // The stub writes its working folder, then each argument on its own line, to the file named by
    // its first argument. It exits with 3, to show that a non-zero exit code does not fail the
    // call.
    const std::string program = MakeFile("bin dir/stub",
                                         "#!/bin/sh\n"
                                         "out=\"$1\"; shift\n"
                                         "pwd > \"$out\"\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                                         "exit 3\n");
    // owner_all makes the script executable, which the start needs.
    fs::permissions(program, fs::perms::owner_all);
    // Spaces, quotes, $HOME, *, ; and an empty string show that no shell expands, splits or drops
    // the arguments.
    const std::vector<std::string> args{"a b.avi", "\"quoted\"", "$HOME", "*", "x;y", ""};
    auto read_out = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::string expected_args;
    for (const std::string& a : args)
        expected_args += a + "\n";

    std::vector<std::string> with_out{root_ + "out1.txt"};
    with_out.insert(with_out.end(), args.begin(), args.end());
    ASSERT_TRUE(Process_RunWait(program, with_out, "", false));
    // With no working folder given, the stub runs in its own folder. canonical matches the
    // resolved path that pwd prints.
    EXPECT_EQ(read_out(root_ + "out1.txt"), fs::canonical(root_ + "bin dir").string() + "\n" + expected_args);

    with_out[0] = root_ + "out2.txt";
    // Through Shell_Execute with waiting set, the given root_ becomes the working folder.
    ASSERT_TRUE(Shell_Execute(program, with_out, root_, false, true));
    EXPECT_EQ(read_out(root_ + "out2.txt"), fs::canonical(root_).string() + "\n" + expected_args);

    EXPECT_FALSE(Process_RunWait(root_ + "no such program", {}, "", false));
    // A missing working folder fails before the stub can run, so out3.txt must not appear.
    EXPECT_FALSE(Process_RunWait(program, {root_ + "out3.txt"}, root_ + "no such folder", false));
    EXPECT_FALSE(Exists(root_ + "out3.txt"));
}

// ---------------------------------------------------------------------------
// Showing a file in the file manager

TEST_F(Shell, ShowFileSelectsAnExistingFileElseOpensItsFolder)
{
    using enum desktop_verb;
    const std::string file = MakeFile("sub/a b.avi");
    const std::string quoted = MakeFile("sub/\"q.avi");
    // Made and then removed, so its folder exists but the file does not.
    const std::string gone = MakeFile("sub/gone.avi");
    fs::remove(gone);
    struct Case {
        std::string path;
        std::vector<desktop_action> actions;
    };
    // An existing file is shown with its folder. Otherwise the part up to the last "/" is opened,
    // so "sub" opens root_. Blank input records nothing.
    const Case cases[] = {
        {"", {}},
        {" \t", {}},
        {file, {Act(show, file, {}, root_ + "sub/")}},
        // Already beginning with a double quote: still the name as it is.
        {quoted, {Act(show, quoted, {}, root_ + "sub/")}},
        {gone, {Act(open, root_ + "sub/")}},
        // "\" and ":" are part of the name; only "/" separates.
        {root_ + "sub/c:\\d.avi", {Act(open, root_ + "sub/")}},
        // A folder is not a file: its folder part opens.
        {root_ + "sub", {Act(open, root_)}},
        {root_ + "sub/", {Act(open, root_ + "sub/")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        desktop_.actions.clear();
        Explorer_ShowFile(c.path);
        EXPECT_EQ(desktop_.actions, c.actions);
    }
}

// ---------------------------------------------------------------------------
// Shortcuts

TEST_F(Shell, ShortcutsAreSymbolicLinksOrNamedDotLnk)
{
    struct Case {
        std::string name;
        bool shortcut;
    };
    // A name ending in .lnk in any letter case counts without touching the disk. Otherwise only a
    // symbolic link counts, dangling or not. ".lnk" in a folder name or before another extension
    // does not count.
    const Case cases[] = {
        {"MOVIE.LNK", true},
        {"/v/x.Lnk", true},
        {"movie.lnk.mp4", false},
        {"/v.lnk/clip", false},
        {"clip.avi", false},
        {"", false},
        {MakeFile("plain.avi"), false},
        {MakeFile("plain.lnk"), true},
        {MakeLink("link.avi", root_ + "plain.avi"), true},
        {MakeLink("dangling.avi", root_ + "missing.avi"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(File_IsShortcut(c.name), c.shortcut) << c.name;
}

TEST_F(Shell, ResolveShortcutFollowsLinks)
{
    const std::string clip = MakeFile("clip.avi");
    struct Case {
        const char* what;
        std::string name;
        std::string resolved;
    };
    // Relative targets count from the link's folder, and chains are followed to the end. A
    // dangling link yields its missing target, while a loop or a non-link yields the name itself.
    const Case cases[] = {
        {"not a shortcut", "clip.avi", "clip.avi"},
        {"a .lnk file that is no link", MakeFile("old.lnk"), root_ + "old.lnk"},
        {"a missing .lnk", root_ + "none.lnk", root_ + "none.lnk"},
        {"an absolute target", MakeLink("abs.avi", clip), clip},
        {"a relative target counts from the link's folder", MakeLink("rel.lnk", "clip.avi"), clip},
        {"a target above the link's folder", MakeLink("sub/up", "../clip.avi"),
         fs::weakly_canonical(clip).string()},
        {"a chain of links", MakeLink("sub/chain", root_ + "abs.avi"), clip},
        {"a dangling link names its missing target", MakeLink("dangling", root_ + "missing.avi"),
         root_ + "missing.avi"},
        {"a loop comes back as the name", MakeLink("loop1", "loop2"), root_ + "loop1"},
    };
    // Completes the loop1 -> loop2 -> loop1 cycle started in the table.
    MakeLink("loop2", "loop1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(File_ResolveShortcut(c.name), c.resolved);
    }
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(Shell, DeleteIsTrueOnlyWhenTheFileIsGone)
{
    // handler_deletes says whether the fake handler really removes the file, and handler_says what
    // it answers.
    struct Case {
        const char* what;
        bool permanent;
        bool handler_deletes;
        bool handler_says;
        bool result;
    };
    // Only the disk decides: a claimed success with the file still there is false, and a file that
    // is gone despite a false answer is true.
    const Case cases[] = {
        {"deleted for good", true, true, true, true},
        {"moved to the trash", false, true, true, true},
        {"the desktop claims success but the file stays", true, false, true, false},
        {"trash claims success but the file stays", false, false, true, false},
        {"the desktop reports the failure", true, false, false, false},
        {"gone although the desktop complained", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh victim per row, removed again at the end so the next row starts clean.
        const std::string file = MakeFile("victim.avi");
        desktop_.actions.clear();
        desktop_.Reply([&](const desktop_action& action) {
            if (c.handler_deletes)
                fs::remove(action.target);
            return c.handler_says;
        });
        EXPECT_EQ(File_DeleteShell(file, c.permanent), c.result);
        // permanent maps to remove and otherwise to trash, with exactly one action per call.
        EXPECT_EQ(desktop_.actions,
                  std::vector<desktop_action>{Act(c.permanent ? desktop_verb::remove : desktop_verb::trash, file)});
        fs::remove(file);
    }
}

// Empty, blank and missing names return true and record nothing, since nothing is there to delete.
TEST_F(Shell, DeleteWithNothingThereDoesNothing)
{
    for (const std::string& name : {std::string(), std::string(" \t"), root_ + "never.avi"}) {
        EXPECT_TRUE(File_DeleteShell(name, true)) << name;
        EXPECT_TRUE(File_DeleteShell(name, false)) << name;
    }
    EXPECT_TRUE(desktop_.actions.empty());
}

TEST_F(Shell, DeleteForGoodOnDisk)
{
    // Only remove reaches the default handler, so files are really deleted.
    desktop_.Reply([](const desktop_action& action) {
        return action.verb == desktop_verb::remove && Desktop_DefaultAction(action);
    });
    const std::string file = MakeFile("tmp file.avi");
    const std::string target = MakeFile("target.avi");
    const std::string link = MakeLink("link.avi", target);
    const std::string dangling = MakeLink("dangling.avi", root_ + "missing.avi");
    const std::string folder = root_ + "folder";
    MakeFile("folder/inside.avi");

    EXPECT_TRUE(File_DeleteShell(file, true));
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(File_DeleteShell(link, true));
    EXPECT_FALSE(Exists(link));
    // Deleting a link removes only the link; its target stays.
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(File_DeleteShell(dangling, true));
    EXPECT_FALSE(Exists(dangling));
    // A folder is not deleted, and that is reported.
    EXPECT_FALSE(File_DeleteShell(folder, true));
    EXPECT_TRUE(Exists(folder + "/inside.avi"));
}

// ---------------------------------------------------------------------------
// Power-off

TEST_F(Shell, PowerOffGoesThroughTheDesktop)
{
    Windows_PowerOff();
    // Power-off records a single action with an empty target.
    EXPECT_EQ(desktop_.actions, std::vector<desktop_action>{Act(desktop_verb::power_off, "")});
}

// ---------------------------------------------------------------------------
// Sounds and beeps

// Sound actions reach the handler as they are, like every other action.
TEST_F(Shell, SoundsAndBeepsAreDesktopActions)
{
    desktop_action sound = Act(desktop_verb::play_sound, root_ + "done.wav");
    desktop_action beep = Act(desktop_verb::beep, "warning");
    // With no Reply set, the recorder answers true, and Desktop_Action returns that answer.
    EXPECT_TRUE(Desktop_Action(sound));
    EXPECT_TRUE(Desktop_Action(beep));
    EXPECT_EQ(desktop_.actions, (std::vector<desktop_action>{sound, beep}));
}

// The foundation has nothing to beep with: the default answer is false, so
// that the caller can sound the beep itself.
TEST_F(Shell, TheDefaultBeepAnswersFalse)
{
    for (const char* kind : {"information", "warning", "error", "question", ""})
        EXPECT_FALSE(Desktop_DefaultAction(Act(desktop_verb::beep, kind))) << kind;
}

// The real players are stand-ins here: scripts on a PATH of their own that
// note their name, their argument and their process id, then keep "playing".
class Sound : public Shell {
protected:
    void SetUp() override
    {
        // Shell::SetUp runs first, so the temporary folder is checked before bin_ and the sound
        // file are made in it.
        Shell::SetUp();
        fs::create_directories(bin_);
        wav_ = MakeFile("sounds/done chime.wav", "RIFF");
    }
    void TearDown() override
    {
        // Stops whatever still plays.
        Desktop_DefaultAction(Act(desktop_verb::play_sound, root_ + "no such.wav"));
    }

    // The stub appends "name pid file" to log_, then execs sleep. The logged $$ is therefore the
    // pid of the process that keeps playing until it is stopped.
    void AddPlayer(const std::string& name) const
    {
        const std::string path = bin_ + name;
        std::ofstream(path) << "#!/bin/sh\n"
                               "echo \"" + name + " $$ $1\" >> \"" + log_ + "\"\n"
                               "exec /bin/sleep 30\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    // The lines of the log once it has `count` of them (within five
    // seconds); 0 reads it as it is.
    std::vector<std::string> WaitLog(size_t count) const
    {
        // Re-reads the whole log every 10 ms, because the players write on their own. After five
        // seconds it returns whatever it has, so callers check the size. A count of 0 is met by
        // the first read.
        std::vector<std::string> lines;
        QElapsedTimer timer;
        timer.start();
        do {
            lines.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= count)
                break;
            QThread::msleep(10);
        } while (timer.elapsed() < 5000);
        return lines;
    }

    // Reads the second word of a log line, which is the stub's $$.
    static pid_t PidOf(const std::string& line)
    {
        std::istringstream in(line);
        std::string name;
        pid_t pid = 0;
        in >> name >> pid;
        return pid;
    }
    // Signal 0 only probes. A pid of 0 or below is excluded, because kill would then address a
    // process group or every process.
    static bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

    bool Play(const std::string& file) const { return Desktop_DefaultAction(Act(desktop_verb::play_sound, file)); }

    std::string bin_ = root_ + "bin/";
    std::string log_ = root_ + "players.log";
    std::string wav_;
    // PATH holds only bin_, so only stubs that a test adds can be found as players.
    EnvGuard path_{"PATH", bin_};
};

// pw-play is preferred over paplay, and paplay over aplay. bin_ is rebuilt for each row while the
// log keeps growing, so the row's line is the last one.
TEST_F(Sound, TheFirstPlayerFoundPlaysTheFile)
{
    struct Case {
        std::vector<std::string> players;
        const char* expected;
    } cases[] = {
        {{"aplay", "paplay", "pw-play"}, "pw-play"},
        {{"aplay", "paplay"}, "paplay"},
        {{"aplay"}, "aplay"},
    };
    size_t lines = 0;
    for (const Case& c : cases) {
        fs::remove_all(bin_);
        fs::create_directories(bin_);
        for (const std::string& player : c.players)
            AddPlayer(player);
        ASSERT_TRUE(Play(wav_)) << c.expected;
        const std::vector<std::string> log = WaitLog(++lines);
        ASSERT_EQ(log.size(), lines);
        std::istringstream in(log.back());
        std::string name, pid, file;
        in >> name >> pid;
        // The file is read to the end of the line because its name contains a space.
        std::getline(in >> std::ws, file);
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(file, wav_);
    }
}

// A new sound cuts off the one that still plays, as does a call that plays
// nothing.
TEST_F(Sound, ALaterSoundStopsTheEarlierOne)
{
    AddPlayer("paplay");
    ASSERT_TRUE(Play(wav_));
    // at(0) throws if the log never reached one line, which fails the test rather than reading
    // past the end.
    const pid_t first = PidOf(WaitLog(1).at(0));
    ASSERT_TRUE(Alive(first));

    ASSERT_TRUE(Play(wav_));
    const pid_t second = PidOf(WaitLog(2).at(1));
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(second));

    // Playing a missing file still stops the current sound and starts nothing, so the log stays at
    // two lines.
    EXPECT_FALSE(Play(root_ + "missing.wav"));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(WaitLog(0).size(), 2u);
}

// A missing file, an empty name, a folder and the lack of any player all answer false. No stub
// runs, so the log is never created.
TEST_F(Sound, NothingPlaysWithoutAFileOrAPlayer)
{
    AddPlayer("aplay");
    EXPECT_FALSE(Play(root_ + "missing.wav"));
    EXPECT_FALSE(Play(""));
    EXPECT_FALSE(Play(root_ + "sounds")); // a folder
    fs::remove(bin_ + "aplay");
    EXPECT_FALSE(Play(wav_));
    EXPECT_FALSE(fs::exists(log_));
}

} // namespace
