/*
 * Foundation routines built on process-wide state: number formatting, a millisecond tick clock
 * with timers, a table that tracks every block allocated through it, a table of open file
 * descriptors, system memory and disk queries, and an exit report. The first growth of the block
 * table or the first opened file registers MemoryReport with atexit once, so leftovers are listed,
 * freed and closed at exit. Both tables remove an entry by moving the last one into its slot, so
 * indexes change across frees and closes. Allocating, opening and writing report their codes
 * through SetError; freeing and closing clear the warning.
 */
#include "Basic.h"

#include "Errors.h"
#include "string_utils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QStorageInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

constexpr int kMaxFill = 50;

uint32_t SystemTicks()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The milliseconds are cut to 32 bits, so the count wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

tick_source_func g_tick_source = nullptr;

// `fill` in front of `text` until it is `width` long, adding at most `limit`.
std::string PadLeft(std::string text, int64_t width, char fill, int64_t limit = kMaxFill)
{
    // At most limit fill characters are added: "7" to width 3 gives "007", but width 100 adds only
    // 50 with the default limit.
    int64_t missing = std::min<int64_t>(width - static_cast<int64_t>(text.size()), limit);
    if (missing > 0)
        text.insert(0, static_cast<size_t>(missing), fill);
    return text;
}

// Inserts "," before every group of three digits of the integer part of a
// number text (which may carry leading blanks and a sign).
std::string GroupThousands(const std::string& text)
{
    // Example: " -1234567.89" gives " -1,234,567.89": of seven integer digits, commas go before
    // positions 1 and 4, where the digits left are a multiple of three. Text with no digit before
    // the point comes back unchanged.
    size_t int_end = text.find('.');
    if (int_end == std::string::npos)
        int_end = text.size();
    size_t first_digit = text.find_first_of("0123456789");
    if (first_digit == std::string::npos || first_digit >= int_end)
        return text;
    std::string out = text.substr(0, first_digit);
    size_t digits = int_end - first_digit;
    for (size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out += ',';
        out += text[first_digit + i];
    }
    out += text.substr(int_end);
    return out;
}

} // namespace

std::string IntToStrW(int64_t value, int32_t code)
{
    std::string digits = std::to_string(value);
    // Codes of 200 and up pad with zeros to code - 200 characters, the sign included: -5 with 203
    // gives "-05".
    if (code >= 200) {
        bool negative = value < 0;
        std::string body = negative ? digits.substr(1) : digits;
        int64_t width = static_cast<int64_t>(code) - 200 - (negative ? 1 : 0);
        body = PadLeft(body, width, '0');
        return negative ? "-" + body : body;
    }
    // Codes 100 to 199 group thousands, then pad with blanks to code - 100, so 1234567 with 112
    // gives "   1,234,567"; below 100 the code is a plain blank-padded width, 0 meaning none.
    if (code >= 100)
        return PadLeft(GroupThousands(digits), static_cast<int64_t>(code) - 100, ' ');
    return PadLeft(digits, code, ' ');
}

std::string FixedToText(double value, int decimals)
{
    // Infinities and NaN give an empty string; negative decimals count as 0.
    if (!std::isfinite(value))
        return {};
    decimals = std::max(decimals, 0);
    // Shortest text that reads back as this value, in plain notation.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    size_t point = text.find('.');
    std::string int_part = point == std::string::npos ? text : text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);

    // Rounding looks only at the first dropped digit of the shortest digits and rounds the
    // magnitude up on 5 or more: 2.675 with 2 decimals gives "2.68".
    bool round_up = frac.size() > static_cast<size_t>(decimals) && frac[decimals] >= '5';
    frac.resize(static_cast<size_t>(decimals), '0');
    std::string digits = int_part + frac;
    // The carry runs into the integer digits: 9.96 with 1 decimal turns "99" into "100", so
    // "10.0"; 99.5 with 0 decimals carries past the first digit and gets a leading "1", giving
    // "100".
    if (round_up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0)
            digits.insert(0, 1, '1');
    }
    std::string out = digits.substr(0, digits.size() - decimals);
    if (decimals > 0) {
        out += '.';
        out.append(digits, digits.size() - decimals, std::string::npos);
    }
    // A value that rounds to zero is written without a sign.
    if (negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(0, 1, '-');
    return out;
}

std::string RealToStrW(int32_t code, int32_t decimals, double value)
{
    std::string text = FixedToText(value, decimals);
    // A real's field is plain field-width formatting, not the 50-blank fill.
    text = PadLeft(text, code % 100, ' ', INT64_MAX);
    if (code >= 100)
        text = GroupThousands(text);
    return text;
}

int64_t RoundHalfEven(long double value)
{
    if (!std::isfinite(value))
        return 0;
    // nearbyint follows the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4. Non-finite input gives 0, and values beyond int64 are clamped.
    long double r = std::nearbyint(value);
    if (r >= 9223372036854775807.0L)
        return INT64_MAX;
    if (r <= -9223372036854775808.0L)
        return INT64_MIN;
    return static_cast<int64_t>(r);
}

uint32_t TickCount()
{
    return g_tick_source ? g_tick_source() : SystemTicks();
}

void SetTickSource(tick_source_func source)
{
    g_tick_source = source;
}

void TimerStart(timer_rec& timer)
{
    timer.start = static_cast<int64_t>(TickCount());
    timer.reserved = 0;
    timer.offset = 0;
}

double TimerElapsed(timer_rec& timer)
{
    int64_t ms = static_cast<int64_t>(TickCount()) - timer.start;
    // One wrap of the 32-bit count is undone by adding 2^32; the offset, zeroed by TimerStart,
    // comes off before the conversion to seconds.
    if (ms < 0)
        ms += int64_t(1) << 32;
    timer.milliseconds = ms;
    timer.seconds = static_cast<double>(ms - timer.offset) * 0.001;
    return timer.seconds;
}

// ---------------------------------------------------------------------------
// Tracked memory blocks

namespace {

constexpr int32_t kTableStep = 1024;
constexpr size_t kDescriptionMax = 80;
// The string kind's length prefix; as long as the heap's alignment, so the
// caller's address stays aligned.
constexpr size_t kStringPrefix = alignof(std::max_align_t);

// The first g_mem_count slots hold records; the table grows by kTableStep records at a time and is
// released only by MemoryReport.
mem_handle_rec* g_mem_table = nullptr;
int32_t g_mem_count = 0;
int32_t g_mem_capacity = 0;
int32_t g_mem_highest = 0;
int32_t g_mem_requests = 0;
heap_realloc_func g_heap = nullptr;

void* HeapRealloc(void* block, size_t size)
{
    return g_heap ? g_heap(block, size) : std::realloc(block, size);
}

// The exit report runs before the error state is torn down: registered after
// its objects were built, it runs before their destructors.
void EnsureExitReport()
{
    static const bool registered = [] {
        std::atexit([] { MemoryReport(); });
        return true;
    }();
    (void)registered;
}

char KindLetter(int32_t kind)
{
    // The letter becomes the description's first character, which Release and Allocate read back
    // to tell a block's kind.
    return kind == MEM_STRING ? 'S' : kind == MEM_FRESH ? 'F' : 'C';
}

void SetDescription(mem_handle_rec& rec, char letter, int32_t tag, const std::string& comment, int32_t index)
{
    // Tag 1234 on a string block with no comment gives "S:1,234:Handle #3 - 57" for index 3 after
    // 57 requests; Utf8Head then shortens it to kDescriptionMax.
    std::string text = std::string(1, letter) + ":" + IntToStrW(tag, 100) + ":";
    if (comment.empty())
        text += "Handle #" + IntToStrW(index, 0) + " - " + IntToStrW(g_mem_requests, 0);
    else
        text += comment;
    text.resize(Utf8Head(text, kDescriptionMax).size());
    std::memcpy(rec.description, text.c_str(), text.size() + 1);
}

// The string kind: [prefix | caller's bytes], the prefix's last 32 bits
// holding the full length.
void* StringAlloc(void* old_block, int32_t size)
{
    // With a 16-byte prefix, 10 requested bytes make a 26-byte block that holds 26 in the prefix's
    // last four bytes, and the caller gets base + 16; a grown block goes back to the heap at its
    // real start.
    size_t full = static_cast<size_t>(size) + kStringPrefix;
    char* base = old_block ? static_cast<char*>(old_block) - kStringPrefix : nullptr;
    char* fresh = static_cast<char*>(HeapRealloc(base, full));
    if (fresh == nullptr)
        return nullptr;
    uint32_t length = static_cast<uint32_t>(full);
    std::memcpy(fresh + kStringPrefix - sizeof length, &length, sizeof length);
    return fresh + kStringPrefix;
}

void Release(void* block, char letter)
{
    if (letter == 'S')
        std::free(static_cast<char*>(block) - kStringPrefix);
    else
        std::free(block);
}

// Adds the record of a new block; false when the table cannot grow.
bool AddRecord(void* block, const void* owner, int32_t size, char letter, int32_t tag, const std::string& comment)
{
    if (g_mem_count == g_mem_capacity) {
        // When growth fails, the old table and count stay as they were.
        size_t bytes = static_cast<size_t>(g_mem_capacity + kTableStep) * sizeof(mem_handle_rec);
        auto* grown = static_cast<mem_handle_rec*>(HeapRealloc(g_mem_table, bytes));
        if (grown == nullptr)
            return false;
        g_mem_table = grown;
        g_mem_capacity += kTableStep;
        EnsureExitReport();
    }
    mem_handle_rec& rec = g_mem_table[g_mem_count];
    rec.block = block;
    rec.owner = owner;
    rec.size = size;
    SetDescription(rec, letter, tag, comment, g_mem_count);
    ++g_mem_count;
    g_mem_highest = std::max(g_mem_highest, g_mem_count);
    return true;
}

int32_t FindRecord(const void* block, const void* owner, int32_t mode)
{
    for (int32_t i = 0; i < g_mem_count; ++i) {
        bool same_block = g_mem_table[i].block == block;
        bool same_owner = g_mem_table[i].owner == owner;
        // Mode 1 matches the block, 2 the owner, 3 both; the first matching record wins.
        if ((mode == 1 && same_block) || (mode == 2 && same_owner) || (mode == 3 && same_block && same_owner))
            return i;
    }
    return -1;
}

int32_t Allocate(void*& variable, const void* owner, int32_t size, int32_t tag, const std::string& comment,
                 int32_t kind, bool always_new)
{
    TraceEnter("Basic._memalloc_");
    int32_t code = 0;
    // A size of 0 or less gives code 5 and changes nothing, not even the request count.
    if (size <= 0) {
        code = 5;
    } else {
        ++g_mem_requests;
        const char letter = KindLetter(kind);
        // Fresh kinds and MemAllocNew always make a new block; otherwise a record holding the
        // variable's current block under the same owner is resized instead.
        const bool fresh = always_new || letter == 'F';
        const int32_t found = fresh ? -1 : FindRecord(variable, owner, 3);
        if (found >= 0) {
            mem_handle_rec& rec = g_mem_table[found];
            // The block keeps the kind it was made as: its letter names the
            // allocator that will release it.
            const char made_as = rec.description[0];
            void* block = made_as == 'S' ? StringAlloc(rec.block, size) : HeapRealloc(rec.block, static_cast<size_t>(size));
            // When the resize fails, code 3 leaves the variable and the record as they were.
            if (block == nullptr) {
                code = 3;
            } else {
                variable = block;
                rec.block = block;
                rec.owner = owner;
                rec.size = size;
                SetDescription(rec, made_as, tag, comment, found);
            }
        } else {
            void* block = letter == 'S' ? StringAlloc(nullptr, size) : HeapRealloc(nullptr, static_cast<size_t>(size));
            if (block == nullptr) {
                code = 1;
            } else {
                variable = block;
                // Code 6: the block exists and is in the variable, but the table could not grow to
                // record it.
                if (!AddRecord(block, owner, size, letter, tag, comment))
                    code = 6;
            }
        }
    }
    SetError(ERR_MEMORY, code, 258);
    TraceLeave();
    return code;
}

} // namespace

int32_t _memalloc_(void*& variable, int32_t size, int32_t tag, const std::string& comment, int32_t kind)
{
    // The variable's own address is the owner, so a later call with the same variable finds its
    // record by block and owner and resizes it.
    return Allocate(variable, &variable, size, tag, comment, kind, false);
}

int32_t MemAllocNew(void*& block, const void* owner, int32_t size, int32_t tag, const std::string& comment,
                    int32_t kind)
{
    return Allocate(block, owner, size, tag, comment, kind, true);
}

void MemFree(void*& variable)
{
    TraceEnter("Basic.MemFree");
    ClearWarning();
    // The block is looked up alone, whoever owns it; a null or untracked pointer is left
    // unchanged.
    const int32_t found = variable ? FindRecord(variable, nullptr, 1) : -1;
    if (found >= 0) {
        Release(g_mem_table[found].block, g_mem_table[found].description[0]);
        // The last record fills the gap, so it now has this index.
        g_mem_table[found] = g_mem_table[g_mem_count - 1];
        --g_mem_count;
        variable = nullptr;
    }
    TraceLeave();
}

int32_t MemFind(void* const* variable, int32_t mode)
{
    if (variable == nullptr || mode < 1 || mode > 3)
        return -1;
    return FindRecord(*variable, variable, mode);
}

int32_t MemIndexOf(const void* block)
{
    return block ? FindRecord(block, nullptr, 1) : -1;
}

void MemFreeFrom(int32_t first)
{
    // Working from the end keeps the records below each freed one where they are; the bound check
    // skips an index the count has fallen below.
    for (int32_t i = g_mem_count - 1; i >= std::max(first, 0); --i) {
        if (i >= g_mem_count)
            continue;
        void* block = g_mem_table[i].block;
        MemFree(block);
    }
}

void MemZero(void* buffer, int64_t count)
{
    if (buffer != nullptr && count > 0)
        std::memset(buffer, 0, static_cast<size_t>(count));
}

int32_t MemCount() { return g_mem_count; }
int32_t MemCapacity() { return g_mem_capacity; }
int32_t MemHighestCount() { return g_mem_highest; }
int32_t MemRequestCount() { return g_mem_requests; }
const mem_handle_rec& MemRecord(int32_t index) { return g_mem_table[index]; }
void SetHeapAllocator(heap_realloc_func allocator) { g_heap = allocator; }

// ---------------------------------------------------------------------------
// Tracked files

namespace {

std::vector<open_file_rec> g_files;
// Ids start at 1 and rise by one per open, so a closed id is not handed out again.
int32_t g_next_file_id = 1;

// Opens `name` as the mode says; the code of a failure, 0 on success.
int32_t OpenByMode(const std::string& name, int32_t mode, int& fd)
{
    // O_CLOEXEC keeps the descriptor from passing to started programs; O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    int flags = O_CLOEXEC | O_NOCTTY;
    // Failure codes: 2 for create, 7 for append, 1 for the other modes, and 5 when append cannot
    // seek to the end.
    int32_t fail = 1;
    switch (mode) {
    case FILE_WRITE: flags |= O_WRONLY; break;
    case FILE_READ_WRITE: flags |= O_RDWR; break;
    case FILE_CREATE:
        // Create truncates an existing file; the 0666 permissions, less the umask, apply only when
        // the file is new.
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        fail = 2;
        break;
    case FILE_APPEND:
        flags |= O_WRONLY;
        fail = 7;
        break;
    default: flags |= O_RDONLY; break;
    }
    do
        fd = ::open(name.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail;
    // A folder opens for reading here, but it is no file.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail;
    }
    if (mode == FILE_APPEND && ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return 5;
    }
    return 0;
}

int32_t WriteAll(const char* name, int32_t id, const void* buffer, int32_t count)
{
    TraceEnter(name);
    int32_t code = 0;
    // A count of 0 or less writes nothing and gives code 0.
    if (count > 0) {
        const int32_t index = FFind(id);
        if (index < 0) {
            code = 4; // nothing was written
        } else {
            const char* data = static_cast<const char*>(buffer);
            size_t left = static_cast<size_t>(count);
            // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
            // interrupt retries, and a zero or failed write ends it with code 4.
            while (left > 0) {
                ssize_t n = ::write(g_files[static_cast<size_t>(index)].handle, data, left);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                data += n;
                left -= static_cast<size_t>(n);
            }
            if (left > 0)
                code = 4;
        }
    }
    SetError(ERR_FILE, code, 795);
    TraceLeave();
    return code;
}

} // namespace

int32_t FOpen(int32_t& id, const std::string& name, int32_t mode)
{
    TraceEnter("Basic.FOpen");
    SetLastFileName(name);
    // Code 11 when kMaxOpenFiles files are already open; then nothing is opened and the id becomes
    // -1.
    int32_t code = FRegister();
    int fd = -1;
    if (code == 0)
        code = OpenByMode(name, mode, fd);
    if (code == 0) {
        EnsureExitReport();
        g_files.push_back({g_next_file_id, fd, name});
        id = g_next_file_id++;
    } else {
        id = -1;
    }
    SetError(ERR_FILE, code, 753);
    TraceLeave();
    return code;
}

int32_t FWrite(int32_t id, const void* buffer, int32_t count)
{
    return WriteAll("Basic.FWrite", id, buffer, count);
}

int32_t FWritePtr(int32_t id, const void* buffer, int32_t count)
{
    return WriteAll("Basic.FWritePtr", id, buffer, count);
}

void FClose(int32_t id)
{
    TraceEnter("Basic.FClose");
    ClearWarning();
    const int32_t index = FFind(id);
    if (index >= 0) {
        ::close(g_files[static_cast<size_t>(index)].handle);
        // Unknown ids are ignored; the last entry is moved into the closed one's slot.
        g_files[static_cast<size_t>(index)] = std::move(g_files.back());
        g_files.pop_back();
    }
    TraceLeave();
}

void FCloseFrom(int32_t first)
{
    for (int32_t i = FileCount() - 1; i >= std::max(first, 0); --i)
        if (i < FileCount())
            FClose(g_files[static_cast<size_t>(i)].id);
}

int32_t TXTOpen(int32_t& id, const std::string& name, int32_t mode)
{
    TraceEnter("Basic.TXTOpen");
    int32_t code = FOpen(id, name, mode);
    TraceLeave();
    return code;
}

int32_t TXTWrite(int32_t id, const std::string& line)
{
    TraceEnter("Basic.TXTWrite");
    // A line longer than INT32_MAX bytes is cut, and CRLF is written only after the line itself
    // was.
    int32_t code = FWritePtr(id, line.data(), static_cast<int32_t>(std::min<size_t>(line.size(), INT32_MAX)));
    if (code == 0)
        code = FWritePtr(id, "\r\n", 2);
    TraceLeave();
    return code;
}

void TXTClose(int32_t id)
{
    TraceEnter("Basic.TXTClose");
    FClose(id);
    TraceLeave();
}

int32_t FRegister()
{
    return FileCount() >= kMaxOpenFiles ? 11 : 0;
}

int32_t FFind(int32_t id)
{
    for (size_t i = 0; i < g_files.size(); ++i)
        if (g_files[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t FileCount() { return static_cast<int32_t>(g_files.size()); }
const open_file_rec& FileEntry(int32_t index) { return g_files[static_cast<size_t>(index)]; }

// ---------------------------------------------------------------------------
// System information

void GetMemoryStatus(uint64_t& total_phys, uint64_t& free_phys, uint64_t& total_swap, uint64_t& free_swap)
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return;
    // A mem_unit of 0 is taken as 1; when sysinfo fails the outputs keep the caller's values.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    total_phys = static_cast<uint64_t>(info.totalram) * unit;
    free_phys = static_cast<uint64_t>(info.freeram) * unit;
    total_swap = static_cast<uint64_t>(info.totalswap) * unit;
    free_swap = static_cast<uint64_t>(info.freeswap) * unit;
}

void GetDiskSpace(const std::string& root, uint64_t& total, uint64_t& free)
{
    QStorageInfo storage(QString::fromStdString(root));
    // total and free are left untouched for an empty root or a volume not both valid and ready;
    // negative sizes become 0.
    if (root.empty() || !storage.isValid() || !storage.isReady())
        return;
    total = static_cast<uint64_t>(std::max<qint64>(storage.bytesTotal(), 0));
    free = static_cast<uint64_t>(std::max<qint64>(storage.bytesAvailable(), 0));
}

void GetFileSystemName(const std::string& root, std::string& name)
{
    // Cleared first, so the name is empty for an empty or invalid root.
    name.clear();
    QStorageInfo storage(QString::fromStdString(root));
    if (!root.empty() && storage.isValid())
        name = storage.fileSystemType().toStdString();
}

// ---------------------------------------------------------------------------
// Exit report

std::string MemoryReport()
{
    std::string report;
    if (g_mem_count > 0) {
        report += "Max. allocated memory handles: " + IntToStrW(g_mem_highest, 100) + "\r\n";
        report += "Memory handles not freed:\r\n";
        // Leftover blocks are listed from the last record down and each is freed; then the table
        // is released with the counters zeroed, the highest count kept. Open files are listed and
        // closed next, and the text goes to the trace only when something was left.
        for (int32_t i = g_mem_count - 1; i >= 0; --i) {
            const mem_handle_rec& rec = g_mem_table[i];
            report += "  " + std::string(rec.description) + ":" + IntToStrW(rec.size, 100) + " bytes\r\n";
            void* block = rec.block;
            MemFree(block);
        }
    }
    if (g_mem_table != nullptr) {
        std::free(g_mem_table);
        g_mem_table = nullptr;
        g_mem_count = 0;
        g_mem_capacity = 0;
    }
    if (!g_files.empty()) {
        report += "Files not closed: " + IntToStrW(FileCount(), 100) + "\r\n";
        for (int32_t i = FileCount() - 1; i >= 0; --i) {
            report += "  " + g_files[static_cast<size_t>(i)].file_name + "\r\n";
            FClose(g_files[static_cast<size_t>(i)].id);
        }
    }
    if (!report.empty())
        TraceWriteText(report);
    return report;
}
