/*
 * Checks whole-file loading and saving against a QTemporaryDir. File_Load returns a file's bytes
 * or empty text. File_Save replaces a file's content, creates absolute parent folders and deletes
 * the file when the text is empty. SetSaveWriter swaps in the function that performs the write, so
 * HalfThenFail and ShortWrite can fake a failing disk, and TearDown puts the default back so no
 * fake leaks into later tests. The last test fills a real tiny file system in a child process.
 */
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes half of the bytes and then fails, as a full disk does.
int64_t HalfThenFail(QIODevice& file, const char* data, int64_t count)
{
    // Half the data reaches the file before -1 reports an error.
    file.write(data, count / 2);
    return -1;
}

int64_t ShortWrite(QIODevice& file, const char* data, int64_t count)
{
    // Reports one byte fewer than asked, a short write with no error code.
    return file.write(data, count - 1);
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { SetSaveWriter(nullptr); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    // Sorted names in the folder, to show that nothing extra is left.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path().toStdString()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir_;
};

TEST_F(WholeFile, LoadGivesTheBytesAsTheyAre)
{
    // The explicit length 8 keeps the NUL, and the file name holds a colon and a blank.
    const std::string bytes("a\0b\r\nü\xff", 8);
    Write("data: 1.bin", bytes);
    Write("empty", "");
    EXPECT_EQ(File_Load(Path("data: 1.bin"), true), bytes);
    EXPECT_EQ(File_Load(Path("empty"), true), "");
    // A missing file, a folder and an empty name all give empty text, just as an empty file does.
    EXPECT_EQ(File_Load(Path("missing"), true), "");
    EXPECT_EQ(File_Load(dir_.path().toStdString(), true), "") << "a folder";
    EXPECT_EQ(File_Load("", true), "");
}

TEST_F(WholeFile, LoadStopsBelow64MiB)
{
    constexpr off_t limit = 64 * 1024 * 1024;
    Write("big", "");
    // A file of exactly 64 MiB loads as empty text, while one byte less loads whole.
    ASSERT_EQ(::truncate(Path("big").c_str(), limit), 0); // sparse: costs no disk
    EXPECT_EQ(File_Load(Path("big"), true), "");
    ASSERT_EQ(::truncate(Path("big").c_str(), limit - 1), 0);
    EXPECT_EQ(File_Load(Path("big"), true).size(), static_cast<size_t>(limit - 1));
}

TEST_F(WholeFile, SaveCreatesMissingFolders)
{
    const std::string name = Path("new/deeper ü/x.xml");
    ASSERT_TRUE(File_Save(name, "<Config/>", false));
    EXPECT_EQ(ReadAll(name), "<Config/>");
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // The umask can only be read by setting it, so the old mask goes back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With umask 022 the file must be 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "an ordinary file, not a private temporary one";
}

TEST_F(WholeFile, SaveReplacesAndKeepsNoTemporaryFile)
{
    Write("c.xml", "old and longer content");
    ASSERT_TRUE(File_Save(Path("c.xml"), "new", false));
    EXPECT_EQ(ReadAll(Path("c.xml")), "new");
    // Only the target remains, so no temporary name the save used is left behind.
    EXPECT_EQ(Entries(), std::vector<std::string>{"c.xml"});
}

TEST_F(WholeFile, SaveOverReadOnlyFileSucceeds)
{
    Write("ro.xml", "old");
    ASSERT_EQ(::chmod(Path("ro.xml").c_str(), 0444), 0);
    // The save succeeds even though the old file has no write permission.
    ASSERT_TRUE(File_Save(Path("ro.xml"), "new", false));
    EXPECT_EQ(ReadAll(Path("ro.xml")), "new");
}

TEST_F(WholeFile, SaveWritesThroughASymbolicLink)
{
    Write("target.xml", "old");
    fs::create_symlink(Path("target.xml"), Path("link.xml"));
    ASSERT_TRUE(File_Save(Path("link.xml"), "new", false));
    // The link stays a link and the target gets the new content.
    EXPECT_TRUE(fs::is_symlink(Path("link.xml")));
    EXPECT_EQ(ReadAll(Path("target.xml")), "new");
}

TEST_F(WholeFile, FailedWriteKeepsTheOldFile)
{
    // Each fake writer fails in its own way. The old content must survive both, and fresh.xml must
    // not appear.
    for (auto writer : {HalfThenFail, ShortWrite}) {
        Write("c.xml", "old content");
        SetSaveWriter(writer);
        EXPECT_FALSE(File_Save(Path("c.xml"), std::string(4000, 'n'), false));
        EXPECT_FALSE(File_Save(Path("fresh.xml"), "n", true));
        SetSaveWriter(nullptr);
        EXPECT_EQ(ReadAll(Path("c.xml")), "old content");
        EXPECT_EQ(Entries(), std::vector<std::string>{"c.xml"}) << "no temporary file and no half-new file";
    }
}

TEST_F(WholeFile, SaveRefusesWhatItCannotPlace)
{
    const std::string cwd = fs::current_path().string();
    // Working from the temp folder means relative names would land there, and the empty listing
    // below proves nothing was created.
    ASSERT_EQ(::chdir(dir_.path().toStdString().c_str()), 0);
    EXPECT_FALSE(File_Save("x.xml", "data", false)) << "no folder part";
    EXPECT_FALSE(File_Save("sub/x.xml", "data", false)) << "a relative folder is never created";
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_TRUE(Entries().empty());

    EXPECT_FALSE(File_Save("", "data", false));
    // An explicit count of zero or below is refused.
    EXPECT_FALSE(File_Save(Path("zero.xml"), "data", 0, false));
    EXPECT_FALSE(File_Save(Path("neg.xml"), "data", -1, false));
    Write("file", "f");
    EXPECT_FALSE(File_Save(Path("file/x.xml"), "data", false)) << "a file where a folder should be";
    fs::create_directory(Path("folder.xml"));
    // A folder at the target name is refused and left in place.
    EXPECT_FALSE(File_Save(Path("folder.xml"), "data", false));
    EXPECT_TRUE(fs::is_directory(Path("folder.xml")));
}

TEST_F(WholeFile, EmptyTextDeletesTheFile)
{
    Write("c.xml", "old");
    // Empty text deletes the file. A second call returns false because no file is left.
    EXPECT_TRUE(File_Save(Path("c.xml"), "", false));
    EXPECT_FALSE(fs::exists(Path("c.xml")));
    EXPECT_FALSE(File_Save(Path("c.xml"), "", false)) << "nothing was deleted";
    fs::create_directory(Path("sub"));
    EXPECT_FALSE(File_Save(Path("sub"), "", false));
    EXPECT_TRUE(fs::is_directory(Path("sub"))) << "a folder is never removed";
}

// A real full file system: a tiny tmpfs mounted in a private mount
// namespace of a child process, so nothing outlives the test. Needs the
// right to mount; skipped without it.
TEST_F(WholeFile, FullFileSystemKeepsTheOldFile)
{
    const std::string mnt = Path("mnt");
    fs::create_directory(mnt);
    // Fork so that the mount namespace and the tmpfs vanish with the child, which reports its
    // result through the exit code.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Private propagation keeps the tmpfs out of the parent's view. Any failure here exits 77,
        // which the parent reads as no right to mount.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        const std::string name = mnt + "/config.xml";
        // 1000 bytes fit in 64 KiB but 1 MiB cannot. The second save must fail, leaving the first
        // content and a single file.
        if (!File_Save(name, std::string(1000, 'o'), false))
            ::_exit(2);
        if (File_Save(name, std::string(1024 * 1024, 'n'), false))
            ::_exit(3);
        if (ReadAll(name) != std::string(1000, 'o'))
            ::_exit(4);
        if (std::distance(fs::directory_iterator(mnt), fs::directory_iterator()) != 1)
            ::_exit(5);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no right to mount a file system";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 mount, 2 first save, 3 save reported success, 4 old content lost, "
                                         "5 files left behind";
}

} // namespace
