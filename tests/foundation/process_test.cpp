// Which processes run, and the tags that tell this computer's process ids
// from those of another computer, container or boot.
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <ctime>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The id of a child that has ended and been reaped.
int64_t EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return child;
}

TEST(ProcessExists, RunningProcessesOnly)
{
    const int64_t ended = EndedProcessId();
    const struct {
        int64_t pid;
        bool runs;
    } cases[] = {
        {::getpid(), true},
        {1, true},
        {ended, false},
        {0, false}, // kill() would mean the whole process group
        {-1, false},
        {int64_t(std::numeric_limits<pid_t>::max()) + 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Process_Exists(c.pid), c.runs) << c.pid;
}

// A process the caller may not signal runs all the same.
TEST(ProcessExists, AProcessOfAnotherUserCounts)
{
    if (::geteuid() != 0) {
        errno = 0;
        if (::kill(1, 0) == 0 || errno != EPERM)
            GTEST_SKIP() << "process 1 is this user's own here";
        EXPECT_TRUE(Process_Exists(1));
        return;
    }
    // As root: a child that becomes "nobody" asks about its root parent and
    // tells through its exit status.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        errno = 0;
        if (::kill(parent, 0) == 0 || errno != EPERM)
            ::_exit(4); // the road under test is not taken
        ::_exit(Process_Exists(parent) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not counted; 3: could not drop to nobody; 4: no EPERM";
}

bool IsTag(const std::string& tag)
{
    static const QRegularExpression form("^[0-9a-f]{8}$");
    return form.match(QString::fromStdString(tag)).hasMatch();
}

// The single tag of earlier versions' names, still read.
TEST(HostTag, EightLowercaseHexDigitsThatFollowEachFact)
{
    const std::string boot = "49a58cf7-1a1f-4737-8c96-fd835249b6d4";
    const std::string base = Process_HostTagOf(boot, "studio", "pid:[4026531836]");
    EXPECT_TRUE(IsTag(base)) << base;
    EXPECT_EQ(Process_HostTagOf(boot, "studio", "pid:[4026531836]"), base);
    const struct {
        const char* what;
        std::string boot_id, host, pid_space;
    } others[] = {
        {"another boot", "49a58cf7-1a1f-4737-8c96-fd835249b6d5", "studio", "pid:[4026531836]"},
        {"another computer", boot, "studio2", "pid:[4026531836]"},
        {"another container", boot, "studio", "pid:[4026532174]"},
        {"facts shifted between fields", boot, "studiopid:[4026531836]", ""},
        {"nothing known", "", "", ""},
    };
    for (const auto& o : others) {
        const std::string tag = Process_HostTagOf(o.boot_id, o.host, o.pid_space);
        EXPECT_TRUE(IsTag(tag)) << o.what << ": " << tag;
        EXPECT_NE(tag, base) << o.what;
    }
}

// The computer's tag stays over a restart; the boot's follows the boot alone.
TEST(HostTag, TheComputerAndTheBootApart)
{
    const host_facts base{"3d1219c7c4c5404aaa1f6d2a48adfda4", "studio", "pid:[4026531836]",
                          "49a58cf7-1a1f-4737-8c96-fd835249b6d4", 1700000000};
    const std::string computer = Process_ComputerTagOf(base);
    const std::string boot = Process_BootTagOf(base.boot_id);
    EXPECT_TRUE(IsTag(computer)) << computer;
    EXPECT_TRUE(IsTag(boot)) << boot;
    EXPECT_NE(computer, boot);
    const struct {
        const char* what;
        host_facts facts;
        bool same_computer, same_boot;
    } cases[] = {
        {"the same", base, true, true},
        {"after a restart", {base.machine_id, "studio", base.pid_space, "5d0e5c1a-0000-4737-8c96-fd835249b6d4",
                             1700090000}, true, false},
        {"another machine id", {"3d1219c7c4c5404aaa1f6d2a48adfda5", "studio", base.pid_space, base.boot_id,
                                base.boot_time}, false, true},
        {"another host name", {base.machine_id, "studio2", base.pid_space, base.boot_id, base.boot_time}, false,
         true},
        {"another container", {base.machine_id, "studio", "pid:[4026532174]", base.boot_id, base.boot_time}, false,
         true},
        {"facts shifted between fields", {base.machine_id + "studio", "", base.pid_space, base.boot_id,
                                          base.boot_time}, false, true},
        {"no machine id", {"", "studio", base.pid_space, base.boot_id, base.boot_time}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Process_ComputerTagOf(c.facts) == computer, c.same_computer);
        EXPECT_EQ(Process_BootTagOf(c.facts.boot_id) == boot, c.same_boot);
    }
}

// Writes `text` into `root` + `path`, making its folders.
void WriteUnder(const std::string& root, const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(root + path).parent_path());
    std::ofstream(root + path) << text;
}

// The machine id is /etc's wherever it has one; the D-Bus copy stands in
// only for an empty or missing one.
TEST(HostFacts, MachineIdFromEtcElseFromTheDBusCopy)
{
    const char* const none = nullptr;
    const struct {
        const char* what;
        const char* etc;  // nullptr: no file
        const char* dbus; // nullptr: no file
        const char* expected;
    } cases[] = {
        {"both alike", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4\n",
         "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"the two differ", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c\n",
         "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"no D-Bus copy", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", none, "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"/etc's empty", "", "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c\n", "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c"},
        {"/etc's blank", " \n", "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c\n", "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c"},
        {"no /etc file", none, "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c\n", "9f6e0b1c2d3e4f5a6b7c8d9e0f1a2b3c"},
        {"neither", none, none, ""},
        {"both empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string root = dir.path().toStdString();
        if (c.etc)
            WriteUnder(root, "/etc/machine-id", c.etc);
        if (c.dbus)
            WriteUnder(root, "/var/lib/dbus/machine-id", c.dbus);
        EXPECT_EQ(Process_ReadHostFacts(root).machine_id, c.expected);
    }
}

// Each fact from its own file, the boot's start from the "btime" line of
// /proc/stat; one that cannot be read stays unknown.
TEST(HostFacts, ReadFromTheFilesUnderAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    WriteUnder(root, "/etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    WriteUnder(root, "/proc/sys/kernel/random/boot_id", "49a58cf7-1a1f-4737-8c96-fd835249b6d4\n");
    fs::create_directories(root + "/proc/self/ns");
    fs::create_symlink("pid:[4026532174]", root + "/proc/self/ns/pid");
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const struct {
        const char* what;
        const char* stat; // nullptr: no file
        int64_t boot_time;
    } cases[] = {
        {"as the kernel writes it",
         "cpu  2255 34 2290 22625563 6290 127 456 0 0 0\ncpu0 1132 34 1441 11311718 3675 127 438 0 0 0\n"
         "intr 114930548 113199788 3 0 5 263 0 4 [... 0 0]\nctxt 1990473\nbtime 1700000000\nprocesses 2915\n"
         "procs_running 1\n",
         1700000000},
        {"the line first", "btime 1699999999\nctxt 1990473\n", 1699999999},
        {"no such line", "cpu  2255 34 2290\nctxt 1990473\n", 0},
        {"zero", "ctxt 1990473\nbtime 0\n", 0},
        {"not a number", "ctxt 1990473\nbtime soon\n", 0},
        {"no file", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root + "/proc/stat");
        if (c.stat)
            WriteUnder(root, "/proc/stat", c.stat);
        EXPECT_EQ(Process_ReadHostFacts(root),
                  (host_facts{"3d1219c7c4c5404aaa1f6d2a48adfda4", host, "pid:[4026532174]",
                              "49a58cf7-1a1f-4737-8c96-fd835249b6d4", c.boot_time}));
    }
    QTemporaryDir empty;
    EXPECT_EQ(Process_ReadHostFacts(empty.path().toStdString()), (host_facts{"", host, "", "", 0}));
}

// Names written by an earlier run, or by an earlier version, carry the tags
// as they were made then; a tag made otherwise now would leave their files
// for ever.
TEST(HostTag, TheValuesThatNamesOnDiskCarry)
{
    const host_facts facts{"3d1219c7c4c5404aaa1f6d2a48adfda4", "studio", "pid:[4026531836]",
                           "49a58cf7-1a1f-4737-8c96-fd835249b6d4", 1700000000};
    EXPECT_EQ(Process_ComputerTagOf(facts), "0f7dfacf");
    EXPECT_EQ(Process_BootTagOf(facts.boot_id), "85c38dcd");
    EXPECT_EQ(Process_HostTagOf(facts.boot_id, facts.host_name, facts.pid_space), "ba5b1cc6");
}

TEST(HostTag, ReadFromThisComputerBootAndProcessIdSpace)
{
    std::string machine_id, boot_id;
    std::ifstream("/etc/machine-id") >> machine_id;
    if (machine_id.empty())
        std::ifstream("/var/lib/dbus/machine-id") >> machine_id;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> boot_id;
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string pid_space = fs::read_symlink("/proc/self/ns/pid").string();
    ASSERT_FALSE(boot_id.empty());
    ASSERT_TRUE(pid_space.starts_with("pid:[")) << pid_space;
    const host_facts& facts = Process_HostFacts();
    EXPECT_EQ(facts.machine_id, machine_id);
    EXPECT_EQ(facts.host_name, host);
    EXPECT_EQ(facts.pid_space, pid_space);
    EXPECT_EQ(facts.boot_id, boot_id);
    // The boot began before this process, and not long before the epoch's
    // count of the uptime says.
    std::ifstream uptime_file("/proc/uptime");
    double uptime = 0;
    uptime_file >> uptime;
    const int64_t now = static_cast<int64_t>(::time(nullptr));
    EXPECT_NEAR(static_cast<double>(facts.boot_time), static_cast<double>(now) - uptime, 5);
    EXPECT_EQ(Process_HostTag(), Process_ComputerTagOf(facts) + "." + Process_BootTagOf(boot_id));
    EXPECT_EQ(Process_HostTag(), Process_HostTag());
}

TEST(HostTag, FactsATestSetsStandInUntilReset)
{
    const host_facts read = Process_HostFacts();
    const std::string tag = Process_HostTag();
    const host_facts other{"m", "h", "pid:[1]", "b", 1};
    Process_SetHostFacts(&other);
    EXPECT_EQ(Process_HostFacts(), other);
    EXPECT_EQ(Process_HostTag(), Process_ComputerTagOf(other) + "." + Process_BootTagOf("b"));
    EXPECT_NE(Process_HostTag(), tag);
    Process_SetHostFacts(nullptr);
    EXPECT_EQ(Process_HostFacts(), read);
    EXPECT_EQ(Process_HostTag(), tag);
}

// The child run by the test below: prints its tag.
TEST(HostTagChild, DISABLED_Print)
{
    std::cout << "tag=" << Process_HostTag() << std::endl;
}

// The tag another run of this binary prints, started through `wrapper`
// (empty: directly); the empty text when it could not run.
std::string ChildTag(const QStringList& wrapper)
{
    QStringList args = wrapper;
    args << QCoreApplication::applicationFilePath() << "--gtest_filter=HostTagChild.DISABLED_Print"
         << "--gtest_also_run_disabled_tests";
    QProcess child;
    child.start(args.takeFirst(), args);
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    const auto found = QRegularExpression("tag=([0-9a-f]{8}\\.[0-9a-f]{8})")
                           .match(QString::fromUtf8(child.readAllStandardOutput()));
    return found.hasMatch() ? found.captured(1).toStdString() : std::string();
}

TEST(HostTag, SharedByProcessesOfOneProcessIdSpaceOnly)
{
    // Another process here: the same tag.
    EXPECT_EQ(ChildTag({}), Process_HostTag());
    // A process in a process-id space of its own, as in a container.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a process-id space of its own";
    const std::string contained = ChildTag({"unshare", "--pid", "--fork"});
    if (contained.empty())
        GTEST_SKIP() << "unshare cannot make a process-id space here";
    EXPECT_NE(contained, Process_HostTag());
}

} // namespace
