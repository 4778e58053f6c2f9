/*
 * Tests the process-wide table of tracked open files and the last-error state, with each case
 * working in its own temporary folder. FOpen, TXTOpen and the write calls return a numeric code
 * that is also stored as LastError(). A failed open sets the id to -1 and adds no table entry. The
 * fixture calls MemoryReport before and after each case; that call closes leftover files and frees
 * tracked memory, so every case starts from an empty table. The last case checks memory and disk
 * queries against the running system.
 */
#include "Basic.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps CR LF pairs intact for byte-exact comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TrackedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        MemoryReport(); // no file left open by an earlier case
        // Clearing the last error means any code checked later comes from this case.
        SetError(0, 0, 0);
    }
    void TearDown() override { MemoryReport(); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    void Write(const std::string& name, const std::string& content) const
    {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the code under test opens the file.
        std::ofstream(Path(name), std::ios::binary) << content;
    }

    QTemporaryDir dir_;
};

TEST_F(TrackedFiles, FailedOpenNamesTheFileInTheErrorText)
{
    // The colon, backslash, blank and non-ASCII bytes show that the name reaches the error text
    // unaltered.
    const std::string name = Path("missing: a\\b ü.txt");
    int32_t id = 99;
    EXPECT_EQ(FOpen(id, name, FILE_READ), 1);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(LastError().family, ERR_FILE);
    EXPECT_EQ(LastError().code, 1);
    EXPECT_EQ(ErrorText(6, 1), "Cannot open file: " + name);
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(TrackedFiles, ModesOpenCreateAndAppend)
{
    // Only create mode, or an existing file in any mode, opens successfully. Append on a missing
    // file gives 7 instead of 1. The unknown mode 99 opens an existing file and gives 1 on a
    // missing one.
    struct Case {
        int32_t mode;
        bool exists;
        int32_t code;
    } cases[] = {
        {FILE_READ, false, 1},   {FILE_WRITE, false, 1},  {FILE_READ_WRITE, false, 1}, {FILE_APPEND, false, 7},
        {FILE_CREATE, false, 0}, {FILE_READ, true, 0},    {FILE_WRITE, true, 0},       {FILE_READ_WRITE, true, 0},
        {FILE_APPEND, true, 0},  {99, true, 0},           {99, false, 1},
    };
    for (const auto& c : cases) {
        const std::string name = Path("f.bin");
        ::unlink(name.c_str());
        if (c.exists)
            Write("f.bin", "old");
        int32_t id = -1;
        EXPECT_EQ(FOpen(id, name, c.mode), c.code) << "mode " << c.mode << " exists " << c.exists;
        EXPECT_EQ(LastError().code, c.code);
        if (c.code == 0)
            FClose(id);
    }

    int32_t id = -1;
    Write("log.txt", "one\r\n");
    // Append keeps the old content, and each TXTWrite adds CR LF, even for an empty line.
    ASSERT_EQ(TXTOpen(id, Path("log.txt"), FILE_APPEND), 0);
    EXPECT_EQ(TXTWrite(id, "two"), 0);
    EXPECT_EQ(TXTWrite(id, ""), 0);
    TXTClose(id);
    EXPECT_EQ(ReadAll(Path("log.txt")), "one\r\ntwo\r\n\r\n");

    // Create truncates a file that already exists.
    ASSERT_EQ(FOpen(id, Path("log.txt"), FILE_CREATE), 0);
    EXPECT_EQ(FWrite(id, "x", 1), 0);
    FClose(id);
    EXPECT_EQ(ReadAll(Path("log.txt")), "x") << "create empties an existing file";
}

TEST_F(TrackedFiles, FolderIsNoFile)
{
    int32_t id = -1;
    // A folder fails with 1 when read and 2 when created, and neither leaves an entry.
    EXPECT_EQ(FOpen(id, dir_.path().toStdString(), FILE_READ), 1);
    EXPECT_EQ(FOpen(id, dir_.path().toStdString(), FILE_CREATE), 2);
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(TrackedFiles, AppendThatCannotSeekIsRefusedAndClosed)
{
    const std::string fifo = Path("pipe");
    // The non-blocking reader lets the write side open without waiting. Append then cannot seek on
    // the pipe, so FOpen gives 5 and leaves nothing open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int32_t id = 0;
    EXPECT_EQ(FOpen(id, fifo, FILE_APPEND), 5);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(FileCount(), 0);
    ::close(reader);
}

TEST_F(TrackedFiles, WriteFailuresAreReported)
{
    int32_t id = -1;
    // /dev/full opens but fails every write that has data, so FWrite and TXTWrite give 4, while a
    // zero-length write gives 0.
    ASSERT_EQ(FOpen(id, "/dev/full", FILE_WRITE), 0);
    EXPECT_EQ(FWrite(id, "abc", 3), 4);
    EXPECT_EQ(LastError().code, 4);
    EXPECT_EQ(TXTWrite(id, "abc"), 4);
    EXPECT_EQ(FWrite(id, "abc", 0), 0) << "nothing to write";
    FClose(id);
    EXPECT_EQ(FWritePtr(id, "abc", 3), 4) << "a closed id writes nothing";
}

TEST_F(TrackedFiles, CloseMovesTheLastEntryAndIdsAreNeverReused)
{
    Write("a", "a");
    int32_t ids[3];
    for (auto& id : ids)
        ASSERT_EQ(FOpen(id, Path("a"), FILE_READ), 0);
    // Ids are handed out one after another. Closing moves the last entry into the freed slot,
    // FFind gives the slot index or -1, and a new id continues after the highest one issued so
    // far.
    EXPECT_EQ(ids[1], ids[0] + 1);
    FClose(ids[0]);
    ASSERT_EQ(FileCount(), 2);
    EXPECT_EQ(FileEntry(0).id, ids[2]);
    EXPECT_EQ(FFind(ids[2]), 0);
    EXPECT_EQ(FFind(ids[0]), -1);
    FClose(ids[0]); // already closed: nothing happens
    EXPECT_EQ(FileCount(), 2);
    int32_t next = -1;
    ASSERT_EQ(FOpen(next, Path("a"), FILE_READ), 0);
    EXPECT_EQ(next, ids[2] + 1);
    // FCloseFrom closes every entry from the given index to the end.
    FCloseFrom(1);
    EXPECT_EQ(FileCount(), 1);
    EXPECT_EQ(FileEntry(0).id, ids[2]);
}

TEST_F(TrackedFiles, TableHoldsAt256Files)
{
    Write("a", "a");
    std::vector<int32_t> ids(kMaxOpenFiles);
    for (auto& id : ids)
        ASSERT_EQ(FOpen(id, Path("a"), FILE_READ), 0);
    // With all kMaxOpenFiles slots taken, both FRegister and FOpen give 11. Once one slot is
    // freed, FRegister gives 0.
    EXPECT_EQ(FRegister(), 11);
    int32_t id = 0;
    EXPECT_EQ(FOpen(id, Path("a"), FILE_READ), 11);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(FileCount(), kMaxOpenFiles);
    FClose(ids[5]);
    EXPECT_EQ(FRegister(), 0);
}

TEST_F(TrackedFiles, ExitReportClosesOpenFiles)
{
    Write("a b.txt", "a");
    int32_t first = -1, second = -1;
    ASSERT_EQ(FOpen(first, Path("a b.txt"), FILE_READ), 0);
    ASSERT_EQ(FOpen(second, Path("a b.txt"), FILE_WRITE), 0);
    void* block = nullptr;
    // The block is left unfreed on purpose, so the report lists it next to both files. The report
    // then closes the files and frees the block, which the counts below show.
    ASSERT_EQ(_memalloc_(block, 10, 3, "kept", MEM_PLAIN), 0);
    // The expected count is built with the same call the report uses for it.
    const std::string highest = IntToStrW(MemHighestCount(), 100);
    EXPECT_EQ(MemoryReport(), "Max. allocated memory handles: " + highest +
                                  "\r\n"
                                  "Memory handles not freed:\r\n"
                                  "  C:3:kept:10 bytes\r\n"
                                  "Files not closed: 2\r\n"
                                  "  " + Path("a b.txt") + "\r\n"
                                  "  " + Path("a b.txt") + "\r\n");
    EXPECT_EQ(FileCount(), 0);
    EXPECT_EQ(MemCount(), 0);
}

TEST(SystemInformation, MemoryAndDisk)
{
    uint64_t total = 0, free = 0, swap_total = 0, swap_free = 0;
    // Results depend on the machine, so only their relations to each other are checked.
    GetMemoryStatus(total, free, swap_total, swap_free);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_LE(swap_free, swap_total);

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString();
    total = free = 0;
    GetDiskSpace(path, total, free);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    std::string fs_name;
    GetFileSystemName(path, fs_name);
    EXPECT_FALSE(fs_name.empty());

    total = free = 7;
    GetDiskSpace(path + "/missing/deeper", total, free);
    EXPECT_EQ(total, 7u) << "a failed query leaves the outputs alone";
    // An empty path gives an empty file system name.
    GetFileSystemName("", fs_name);
    EXPECT_EQ(fs_name, "");
}

} // namespace
