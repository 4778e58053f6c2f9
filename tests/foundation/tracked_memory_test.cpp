/*
 * Exercises a tracked allocator. `_memalloc_` records each block in a table with the address of
 * the variable that owns it, its size and a short description. `MemFree` and `MemFreeFrom` release
 * records and close up the gaps, and `MemoryReport` lists what is left and empties the table. The
 * fixture calls `MemoryReport` before and after each test, so indexes always start at 0.
 * `CountedHeap` makes the heap fail on demand: install it with `SetHeapAllocator`, then set
 * `g_heap_calls_left`.
 */
#include "Basic.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Lets `g_heap_calls_left` calls through, then fails every one.
int g_heap_calls_left = 0;
// Same shape as `realloc`. Each call that gets through spends one from the counter, and once the
// counter is zero or below, every call returns null.
void* CountedHeap(void* block, size_t size)
{
    if (g_heap_calls_left <= 0)
        return nullptr;
    --g_heap_calls_left;
    return std::realloc(block, size);
}

class TrackedMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        MemoryReport(); // an empty table to start from
        // Clearing the error state lets each test read `LastError` without anything left over from
        // an earlier test.
        SetError(0, 0, 0);
    }
    void TearDown() override
    {
        // The default heap goes back first, so a `CountedHeap` a test has run dry cannot reach
        // into the report or into the next test.
        SetHeapAllocator(nullptr);
        MemoryReport();
    }
    static std::string Desc(int32_t index) { return MemRecord(index).description; }
};

TEST_F(TrackedMemory, AllocationIsRecordedWithItsDescription)
{
    SetError(ERR_FILE, 4, 1);
    void* p = nullptr;
    // The owner is recorded as `&p`, the variable's address, and later calls use it to tell a
    // resize from a new block. `MEM_PLAIN` shows as C, and 1234 is written as "1,234".
    ASSERT_EQ(_memalloc_(p, 100, 1234, "", MEM_PLAIN), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LastError().family, 0) << "a success clears the error state";
    const int32_t requests = MemRequestCount();
    ASSERT_EQ(MemCount(), 1);
    EXPECT_EQ(MemRecord(0).block, p);
    EXPECT_EQ(MemRecord(0).owner, &p);
    EXPECT_EQ(MemRecord(0).size, 100);
    // With an empty description the record is named by its index and the request count, read right
    // after the call, so the count includes this request.
    EXPECT_EQ(Desc(0), "C:1,234:Handle #0 - " + std::to_string(requests));

    void* s = nullptr;
    void* f = nullptr;
    ASSERT_EQ(_memalloc_(s, 8, 7, "text buffer", MEM_STRING), 0);
    ASSERT_EQ(_memalloc_(f, 8, 114, "input_file_list.FileItemAlloc.result", MEM_FRESH), 0);
    EXPECT_EQ(Desc(1), "S:7:text buffer");
    EXPECT_EQ(Desc(2), "F:114:input_file_list.FileItemAlloc.result");
    std::memset(s, 'x', 8); // the whole requested size is usable
    // A high-water mark, checked only as covering the three live blocks.
    EXPECT_EQ(MemHighestCount() >= 3, true);
}

TEST_F(TrackedMemory, SizeZeroOrLessAllocatesNothing)
{
    for (int32_t size : {0, -5}) {
        void* p = nullptr;
        const int32_t requests = MemRequestCount();
        // Both 0 and -5 return 5, record nothing and leave the request count unchanged.
        EXPECT_EQ(_memalloc_(p, size, 1, "", MEM_PLAIN), 5);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(MemCount(), 0);
        EXPECT_EQ(MemRequestCount(), requests);
        EXPECT_EQ(LastError().family, ERR_MEMORY);
        EXPECT_EQ(LastError().code, 5);
    }
}

TEST_F(TrackedMemory, SameVariableAgainResizesAndKeepsTheContent)
{
    for (int32_t kind : {int32_t(MEM_PLAIN), int32_t(MEM_STRING)}) {
        void* other = nullptr;
        void* p = nullptr;
        ASSERT_EQ(_memalloc_(other, 4, 1, "", kind), 0);
        ASSERT_EQ(_memalloc_(p, 4, 1, "", kind), 0);
        std::memcpy(p, "abcd", 4);
        // The owner `&p` is found in the table, so the block at index 1 is resized in place rather
        // than recorded again.
        ASSERT_EQ(_memalloc_(p, 100000, 1, "", kind), 0);
        EXPECT_EQ(MemCount(), 2) << "kind " << kind;
        EXPECT_EQ(MemFind(&p, 3), 1);
        EXPECT_EQ(MemRecord(1).size, 100000);
        EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
        const char letter = kind == MEM_STRING ? 'S' : 'C';
        // The resize counts as a request and rewrites the handle name with the new count.
        EXPECT_EQ(Desc(1), std::string(1, letter) + ":1:Handle #1 - " + std::to_string(MemRequestCount()));
        // Asking through a copy of the variable is a new block, not a resize.
        void* copy = p;
        // `copy` has its own address, so no record owns it.
        ASSERT_EQ(_memalloc_(copy, 8, 1, "", kind), 0);
        EXPECT_NE(copy, p);
        EXPECT_EQ(MemCount(), 3);
        // Empties the table so that the next kind again lands at indexes 0 and 1.
        MemoryReport();
    }
}

TEST_F(TrackedMemory, ResizeKeepsTheKindTheBlockWasMadeAs)
{
    void* p = nullptr;
    ASSERT_EQ(_memalloc_(p, 16, 1, "", MEM_STRING), 0);
    // The record still shows S after a resize asked for as `MEM_PLAIN`.
    ASSERT_EQ(_memalloc_(p, 32, 1, "", MEM_PLAIN), 0);
    EXPECT_EQ(Desc(0)[0], 'S') << "the letter names the allocator that releases it";
    MemFree(p); // releasing through the wrong allocator would abort here
    EXPECT_EQ(MemCount(), 0);
}

TEST_F(TrackedMemory, FreshKindAlwaysMakesANewHandle)
{
    void* p = nullptr;
    ASSERT_EQ(_memalloc_(p, 10, 1, "", MEM_FRESH), 0);
    void* first = p;
    // `MEM_FRESH` skips the owner lookup. The first record keeps `&p` as its owner, although `p`
    // now points elsewhere.
    ASSERT_EQ(_memalloc_(p, 10, 1, "", MEM_FRESH), 0);
    EXPECT_NE(p, first);
    EXPECT_EQ(MemCount(), 2);
    EXPECT_GE(MemIndexOf(first), 0) << "the first block stays tracked until the exit report";
}

TEST_F(TrackedMemory, FreeReleasesOnceAndIgnoresWhatItDoesNotHold)
{
    void* p = nullptr;
    ASSERT_EQ(_memalloc_(p, 10, 1, "", MEM_PLAIN), 0);

    void* none = nullptr;
    // A null pointer and an address not in the table are both ignored.
    MemFree(none);
    int local = 0;
    void* untracked = &local;
    MemFree(untracked);
    EXPECT_EQ(untracked, &local) << "an untracked pointer keeps its value";
    EXPECT_EQ(MemCount(), 1);

    // Freed through another variable: the owner still holds the old address,
    // and freeing through it again must not release the block twice.
    void* copy = p;
    // `MemFree` matches by block address, whichever variable is passed in, and nulls that
    // variable.
    MemFree(copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(MemCount(), 0);
    void* stale = p;
    // The address has left the table, so this is the untracked case: nothing is released and
    // `stale` is untouched.
    MemFree(stale);
    EXPECT_EQ(stale, p);
    // `copy` is null by now, so this frees nothing.
    MemFree(copy);
    EXPECT_EQ(MemCount(), 0);
}

TEST_F(TrackedMemory, FreeMovesTheLastRecordIntoTheGap)
{
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    _memalloc_(a, 1, 1, "a", MEM_PLAIN);
    _memalloc_(b, 2, 1, "b", MEM_PLAIN);
    _memalloc_(c, 3, 1, "c", MEM_PLAIN);
    // The last record moves into the freed slot, so a free can change the index of another block.
    // Here c moves from 2 to 0.
    MemFree(a);
    ASSERT_EQ(MemCount(), 2);
    EXPECT_EQ(MemRecord(0).block, c);
    EXPECT_EQ(Desc(0), "C:1:c");
    EXPECT_EQ(MemRecord(1).block, b);
}

TEST_F(TrackedMemory, FindModes)
{
    void* p = nullptr;
    void* q = nullptr;
    _memalloc_(p, 1, 1, "", MEM_PLAIN);
    _memalloc_(q, 1, 1, "", MEM_PLAIN);
    void* copy_of_q = q;
    // Mode 1 matches by block address, so a copy of `q` finds it. Modes 2 and 3 match by owner
    // address, so only `&q` finds it.
    EXPECT_EQ(MemFind(&copy_of_q, 1), 1);
    EXPECT_EQ(MemFind(&copy_of_q, 2), -1);
    EXPECT_EQ(MemFind(&copy_of_q, 3), -1);
    EXPECT_EQ(MemFind(&q, 2), 1);
    EXPECT_EQ(MemFind(&q, 3), 1);
    // Mode 4 finds nothing, and neither does a null owner.
    EXPECT_EQ(MemFind(&q, 4), -1);
    EXPECT_EQ(MemFind(nullptr, 1), -1);
}

TEST_F(TrackedMemory, FreeFromReleasesTheTail)
{
    void* v[4] = {};
    for (auto& p : v)
        _memalloc_(p, 8, 1, "", MEM_FRESH);
    // A start past the count does nothing. Start 1 releases indexes 1 to 3 and keeps 0.
    MemFreeFrom(9);
    EXPECT_EQ(MemCount(), 4);
    MemFreeFrom(1);
    ASSERT_EQ(MemCount(), 1);
    EXPECT_EQ(MemRecord(0).block, v[0]);
}

TEST_F(TrackedMemory, TableGrowsBy1024Records)
{
    std::vector<void*> blocks(1025, nullptr);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(_memalloc_(blocks[i], 1, 1, "", MEM_FRESH), 0);
    // The table starts at 1024 records. The 1025th record grows it by another 1024, to 2048.
    EXPECT_EQ(MemCapacity(), 1024);
    ASSERT_EQ(_memalloc_(blocks[1024], 1, 1, "", MEM_FRESH), 0);
    EXPECT_EQ(MemCapacity(), 2048);
    EXPECT_EQ(MemCount(), 1025);
}

TEST_F(TrackedMemory, FailuresLeaveVariableAndRecordAsTheyWere)
{
    void* p = nullptr;
    ASSERT_EQ(_memalloc_(p, 16, 1, "", MEM_PLAIN), 0);
    void* const before = p;
    SetHeapAllocator(CountedHeap);
    g_heap_calls_left = 0;

    void* q = nullptr;
    // With no heap calls left, a new block fails with 1 and `q` stays null.
    EXPECT_EQ(_memalloc_(q, 16, 1, "", MEM_PLAIN), 1);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(LastError().code, 1);

    // A failed resize returns 3 and keeps both the old address and the recorded size of 16.
    EXPECT_EQ(_memalloc_(p, 64, 1, "", MEM_PLAIN), 3);
    EXPECT_EQ(p, before);
    EXPECT_EQ(MemRecord(0).size, 16);
    EXPECT_EQ(MemCount(), 1);
}

TEST_F(TrackedMemory, TableThatCannotGrowLeavesTheBlockUntracked)
{
    std::vector<void*> blocks(1024, nullptr);
    for (auto& b : blocks)
        ASSERT_EQ(_memalloc_(b, 1, 1, "", MEM_FRESH), 0);
    SetHeapAllocator(CountedHeap);
    g_heap_calls_left = 1; // the block, not the table
    void* p = nullptr;
    // The block is allocated, but the full table cannot grow, so the call returns 6 and hands back
    // an untracked block.
    EXPECT_EQ(_memalloc_(p, 8, 1, "", MEM_PLAIN), 6);
    EXPECT_EQ(MemCapacity(), 1024);
    EXPECT_EQ(MemCount(), 1024);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemIndexOf(p), -1);
    // `MemFree` would ignore an untracked block, and `CountedHeap` uses `realloc`, so `std::free`
    // releases it.
    std::free(p);
}

TEST_F(TrackedMemory, LongDescriptionIsCutAt80Bytes)
{
    void* p = nullptr;
    _memalloc_(p, 1, 1, std::string(200, 'x'), MEM_STRING);
    // The 80-byte limit covers the "S:1:" prefix: 4 + 76 = 80.
    EXPECT_EQ(Desc(0), "S:1:" + std::string(76, 'x'));
    // A character of two bytes across the limit is left out whole.
    void* q = nullptr;
    _memalloc_(q, 1, 1, std::string(75, 'x') + "\xC3\xA9" + "yy", MEM_PLAIN);
    // 4 + 75 = 79 bytes. The two-byte character would end at 81, so the description stops at 79.
    EXPECT_EQ(Desc(1), "C:1:" + std::string(75, 'x'));
}

struct Tracked {
    std::string name;
    // Passing `fail` as true makes construction throw.
    explicit Tracked(std::string n, bool fail = false) : name(std::move(n))
    {
        if (fail)
            throw std::runtime_error("refused");
    }
};

TEST_F(TrackedMemory, ObjectsAreBuiltAndDestroyedInTrackedBlocks)
{
    Tracked* item = nullptr;
    // Arguments after the description go to the constructor. The long name makes the string hold
    // heap memory of its own.
    ASSERT_EQ(MemNew(item, 114, "input_file_list.FileItemAlloc.result", "clip with a name longer than SSO.mp4"), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "clip with a name longer than SSO.mp4");
    ASSERT_EQ(MemCount(), 1);
    EXPECT_EQ(Desc(0), "C:114:input_file_list.FileItemAlloc.result");
    EXPECT_EQ(MemRecord(0).owner, &item);
    MemDelete(item);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(MemCount(), 0);

    Tracked* broken = nullptr;
    // The constructor throws, so `broken` stays null and the table ends empty.
    EXPECT_THROW(MemNew(broken, 114, "", "x", true), std::runtime_error);
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(MemCount(), 0) << "a constructor that throws gives its block back";
}

TEST_F(TrackedMemory, ExitReportListsAndReleasesEverything)
{
    void* a = nullptr;
    void* b = nullptr;
    _memalloc_(a, 1234567, 114, "input_file_list.FileItemAlloc.result", MEM_PLAIN);
    _memalloc_(b, 16, 7, "", MEM_STRING);
    const std::string b_desc = Desc(1);
    const std::string highest = IntToStrW(MemHighestCount(), 100);

    // Records are listed from last to first, with sizes grouped by commas and CRLF line ends.
    // Afterwards the table and its storage are gone.
    EXPECT_EQ(MemoryReport(), "Max. allocated memory handles: " + highest +
                                  "\r\n"
                                  "Memory handles not freed:\r\n"
                                  "  " + b_desc + ":16 bytes\r\n"
                                  "  C:114:input_file_list.FileItemAlloc.result:1,234,567 bytes\r\n");
    EXPECT_EQ(MemCount(), 0);
    EXPECT_EQ(MemCapacity(), 0) << "the table itself is released";
    EXPECT_EQ(MemoryReport(), "") << "nothing left to report";
}

TEST(MemZero, ClearsTheGivenBytesOnly)
{
    char buffer[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    // Only the given bytes are cleared. A count of 0, or a null pointer, changes nothing.
    MemZero(buffer + 1, 3);
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0\0\0ef", 6));
    MemZero(buffer, 0);
    MemZero(nullptr, 4);
    EXPECT_EQ(buffer[0], 'a');
}

} // namespace
