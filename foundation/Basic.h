// Number text under width codes, the millisecond stopwatch, tracked memory
// blocks and files, system information and the exit report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

// Width code: below 100 a field of blanks of that width; 100..199 thousands
// groups with "," in a field of code - 100; 200 and above zero fill to
// code - 200 characters. At most 50 fill characters are ever added.
std::string IntToStrW(int64_t value, int32_t code);
std::string RealToStrW(int32_t code, int32_t decimals, double value);

// Fixed-point text with exactly `decimals` digits after a "." (none when 0).
// The value's shortest exact decimal form is rounded half away from zero, so
// 1.25 with one decimal is "1.3" and 29.97 with two is "29.97". Locale-free.
// A non-finite value gives the empty text.
std::string FixedToText(double value, int decimals);

// Round to the nearest integer, halves to even (the default rounding mode).
// A non-finite value gives 0 and a value beyond the 64-bit range saturates,
// so no real ever reaches an undefined integer conversion.
int64_t RoundHalfEven(long double value);

struct timer_rec {
    double seconds = 0;       // last result of TimerElapsed
    int64_t milliseconds = 0; // last elapsed tick count
    int64_t start = 0;        // tick count read by TimerStart (0 .. 2^32 - 1)
    int32_t reserved = 0;     // cleared by TimerStart, read by nothing
    int64_t offset = 0;       // milliseconds subtracted by TimerElapsed
};

void TimerStart(timer_rec& timer);
double TimerElapsed(timer_rec& timer);

// The 32-bit millisecond tick counter (wraps after about 49.7 days). Tests
// replace the source to drive the stopwatch without sleeping; nullptr
// restores the system clock.
using tick_source_func = uint32_t (*)();
uint32_t TickCount();
void SetTickSource(tick_source_func source);

// ---------------------------------------------------------------------------
// Tracked memory blocks
//
// A process-wide handle table of the blocks allocated through it. A block is
// resized or released through the pointer variable that holds it; whatever
// is still allocated when the process ends is listed by MemoryReport and
// released. Failures are returned as codes of the memory family and recorded
// in the error state; nothing here throws.

// Kinds of block; the kind's letter opens the description.
enum mem_kind : int32_t {
    MEM_PLAIN = 0,  // "C": plain heap, resized when the same variable asks again
    MEM_STRING = 1, // "S": heap block behind a prefix that holds its full length
    MEM_FRESH = 2,  // "F": plain heap, always a new handle
};

struct mem_handle_rec {
    void* block;
    const void* owner; // the pointer variable it was last allocated or resized through
    int32_t size;      // requested bytes
    char description[81];
};

// Allocates `size` bytes into `variable`, or resizes the block that this very
// variable holds (kinds C and S). Returns 0, or 1 allocation failed, 3 resize
// failed, 5 size 0 or less, 6 the table could not grow (the block then stays
// in the variable untracked).
int32_t _memalloc_(void*& variable, int32_t size, int32_t tag, const std::string& comment, int32_t kind);
// Releases the tracked block that `variable` holds and sets it to nullptr; a
// pointer the table does not hold is left alone.
void MemFree(void*& variable);
// Mode 1: the record whose block is the value in *variable; 2: whose owner is
// `variable`; 3: both. The first matching index, or -1.
int32_t MemFind(void* const* variable, int32_t mode);
// MemFree of every record from the last down to index `first`.
void MemFreeFrom(int32_t first);
void MemZero(void* buffer, int64_t count);

// A new handle for a block of `size` bytes, recorded with `owner` as the
// variable it belongs to (for callers whose variable is not a void*).
int32_t MemAllocNew(void*& block, const void* owner, int32_t size, int32_t tag, const std::string& comment,
                    int32_t kind);
// Index of the record of `block`, or -1.
int32_t MemIndexOf(const void* block);

// Builds a T in a new tracked block of kind C and stores it in `variable`;
// on failure the variable is unchanged and the code is returned.
template <class T, class... Args>
int32_t MemNew(T*& variable, int32_t tag, const std::string& comment, Args&&... args)
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "the heap aligns to max_align_t only");
    void* block = nullptr;
    int32_t code = MemAllocNew(block, &variable, static_cast<int32_t>(sizeof(T)), tag, comment, MEM_PLAIN);
    if (block == nullptr)
        return code;
    try {
        variable = ::new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        MemFree(block);
        throw;
    }
    return code;
}

// Destroys the T in a tracked block and releases the block; a pointer the
// table does not hold is left alone.
template <class T>
void MemDelete(T*& variable)
{
    if (variable == nullptr || MemIndexOf(variable) < 0)
        return;
    variable->~T();
    void* block = variable;
    MemFree(block);
    variable = nullptr;
}

// State of the table, for the exit report and for tests.
int32_t MemCount();
int32_t MemCapacity();
int32_t MemHighestCount();
int32_t MemRequestCount();
const mem_handle_rec& MemRecord(int32_t index);

// The heap underneath, realloc-like (a null block allocates). Tests install a
// failing one; nullptr restores std::realloc. Blocks are released by free.
using heap_realloc_func = void* (*)(void* block, size_t size);
void SetHeapAllocator(heap_realloc_func allocator);

// ---------------------------------------------------------------------------
// Tracked files
//
// A table of at most 256 files opened through FOpen, with ids that are never
// reused. Results are codes of the file family, also recorded in the error
// state: 1 cannot open, 2 cannot create, 4 cannot write, 5 cannot seek,
// 7 cannot append, 11 the table is full.

// FOpen modes; every mode but FILE_CREATE opens an existing file only.
enum file_mode : int32_t {
    FILE_READ = 1,      // also any value outside 2..5
    FILE_WRITE = 2,
    FILE_READ_WRITE = 3,
    FILE_CREATE = 4,    // read and write; created, or an existing one emptied
    FILE_APPEND = 5,    // write at the end
};

constexpr int32_t kMaxOpenFiles = 256;

struct open_file_rec {
    int32_t id;
    int handle;
    std::string file_name;
};

int32_t FOpen(int32_t& id, const std::string& name, int32_t mode);
int32_t FWrite(int32_t id, const void* buffer, int32_t count);
int32_t FWritePtr(int32_t id, const void* buffer, int32_t count);
void FClose(int32_t id);
void FCloseFrom(int32_t first);
int32_t TXTOpen(int32_t& id, const std::string& name, int32_t mode);
// Writes the line and CR LF.
int32_t TXTWrite(int32_t id, const std::string& line);
void TXTClose(int32_t id);
// 0 while the table has room, 11 when it is full.
int32_t FRegister();
int32_t FFind(int32_t id);
int32_t FileCount();
const open_file_rec& FileEntry(int32_t index);

// ---------------------------------------------------------------------------
// System information. An output stays as it was when the query fails.

void GetMemoryStatus(uint64_t& total_phys, uint64_t& free_phys, uint64_t& total_swap, uint64_t& free_swap);
void GetDiskSpace(const std::string& root, uint64_t& total, uint64_t& free);
// The file system's type name (for example ext4); empty when unknown.
void GetFileSystemName(const std::string& root, std::string& name);

// The exit report: lists every tracked block (releasing each and then the
// table) and every tracked file still open (closing each), hands the text to
// the trace and returns it. Runs by itself when the process ends.
std::string MemoryReport();
