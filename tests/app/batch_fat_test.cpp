// A batch through the real converter into a folder that ignores letter case,
// as FAT and exFAT sticks and SMB shares do: "A.mp4" and "a.mp4" are one
// file there. The folder is a FAT image mounted for the test.
#include "batch_test_utils.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace batch_test;
using logic_test::MakeClip;
using logic_test::Probe;

namespace {

// Runs a program to its end, its output thrown away; whether it ran well.
bool Run(const QString& program, const QStringList& args)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForStarted(10000) && p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

QString Find(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : found;
}

// Whether a file system other than its parent's is mounted on `folder`.
bool MountedOn(const std::string& folder)
{
    struct stat self {}, parent {};
    return ::stat(folder.c_str(), &self) == 0 && ::stat((folder + "/..").c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

// A new FAT image mounted on an empty folder for the length of a test:
// through fusefat, else (as root) the kernel's vfat on a loop device.
class FatMount {
public:
    FatMount(const std::string& image, const std::string& folder) : folder_(QString::fromStdString(folder))
    {
        QFile file(QString::fromStdString(image));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(40 << 20)) {
            why_ = "cannot make the image";
            return;
        }
        file.close();
        if (!Run(Find("mkfs.vfat"), {QString::fromStdString(image)})) {
            why_ = "mkfs.vfat (Debian package dosfstools) cannot make a FAT file system";
            return;
        }
        if (Run(Find("fusefat"), {"-o", "rw+", QString::fromStdString(image), folder_}) && MountedOn(folder)) {
            unmount_ = {Find("fusermount"), {"-u", folder_}};
            return;
        }
        if (::geteuid() == 0 &&
            Run(Find("mount"), {"-t", "vfat", "-o", "loop", QString::fromStdString(image), folder_}) &&
            MountedOn(folder)) {
            unmount_ = {Find("umount"), {folder_}};
            return;
        }
        why_ = "cannot mount a FAT image: needs fusefat (Debian package fusefat) with /dev/fuse, or root with the "
               "kernel's vfat";
    }
    ~FatMount()
    {
        // The file system may still be busy a moment after its last file closed.
        for (int i = 0; i < 50 && ok() && !Run(unmount_.first, unmount_.second); ++i)
            QThread::msleep(100);
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    QString folder_;
    std::pair<QString, QStringList> unmount_;
    std::string why_;
};

class CaseBlindFolder : public BatchWindowBase, public ::testing::WithParamInterface<int32_t> {};

// Two inputs whose output names differ only in letter case: both outputs
// are kept, each holding its own input (the two differ in length). Rename
// finds the clash when it moves the second output into place; overwrite
// never names the second output after the first.
TEST_P(CaseBlindFolder, TwoInputsWhoseNamesDifferInCaseKeepBothOutputs)
{
    FatMount fat(root + "fat.img", out);
    if (!fat.ok())
        GTEST_SKIP() << fat.why();
    // The folder does ignore case.
    WriteFile(out + "Probe.txt", "case");
    ASSERT_EQ(ReadFile(out + "probe.txt"), "case");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(out + "probe.txt")));

    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "A.mkv", 2, true, true));
    ASSERT_NO_FATAL_FAILURE(MakeClip(in + "a.avi", 3, true, true, {"-c:v", "mpeg4", "-c:a", "mp3"}));
    policy = GetParam();
    TfrmMain& w = StartWith({"A.mkv", "a.avi"});
    ASSERT_EQ(w.Files->Count(), 2);
    Convert();

    EXPECT_EQ(Statuses(), std::vector<int32_t>({FILE_CONVERTED, FILE_CONVERTED}));
    EXPECT_TRUE(Asked("Error").empty());
    EXPECT_EQ(File(0).output_path, out + "A.mp4");
    EXPECT_EQ(File(1).output_path, out + "a_2.mp4");
    QStringList left = QDir(QString::fromStdString(out)).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, QStringList({"A.mp4", "a_2.mp4"}));
    EXPECT_NEAR(Probe(out + "A.mp4").duration, 2, 0.2);
    EXPECT_NEAR(Probe(out + "a_2.mp4").duration, 3, 0.2);
    EXPECT_EQ(w.FilesDone, 2);
}

INSTANTIATE_TEST_SUITE_P(Policies, CaseBlindFolder, ::testing::Values(NAMING_OVERWRITE, NAMING_RENAME),
                         [](const auto& info) {
                             return std::string(info.param == NAMING_OVERWRITE ? "Overwrite" : "Rename");
                         });

} // namespace
