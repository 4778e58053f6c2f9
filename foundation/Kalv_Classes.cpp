/*
 * Holds an owning tree node and a growable byte buffer with 1-based positions. A base_node owns
 * its children through unique_ptr and sets each child's parent when it is inserted. A
 * string_buffer writes at its current position, growing its storage in steps, and every append
 * moves both the position and the length.
 */
#include "Kalv_Classes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

base_node::~base_node()
{
    // The subtree is torn down iteratively: each node's children are moved onto the pending list
    // before the node itself is destroyed, so a very deep chain does not recurse once per level.
    std::vector<std::unique_ptr<base_node>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<base_node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

void base_node::Clear()
{
    if (!children_.empty())
        DeleteChildren(0, ChildCount());
}

base_node* base_node::Child(int32_t index) const
{
    // Indices run from 0 to ChildCount() - 1; anything else throws instead of reading past the
    // vector.
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return children_[static_cast<size_t>(index)].get();
}

void base_node::InsertChild(int32_t index, std::unique_ptr<base_node> child)
{
    if (index < 0 || index > ChildCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    // Index may equal ChildCount() to append; the parent link is set before ownership moves into
    // the vector.
    child->parent_ = this;
    children_.insert(children_.begin() + index, std::move(child));
}

void base_node::DeleteChildren(int32_t start, int32_t count)
{
    const int32_t n = ChildCount();
    // The range is clipped to the children present: start 2, count 10 with 5 children erases 2..4;
    // start -3, count 5 erases 0..1.
    int64_t last = static_cast<int64_t>(start) + count - 1;
    if (static_cast<int64_t>(start) + count >= n)
        last = n - 1;
    start = std::max(start, 0);
    if (last >= start)
        children_.erase(children_.begin() + start, children_.begin() + last + 1);
    // Storage is shrunk only once more than 256 slots are unused, so repeated small deletions do
    // not reallocate each time.
    if (children_.capacity() > children_.size() + 256)
        children_.shrink_to_fit();
}

void string_buffer::Reserve(int32_t need)
{
    if (capacity_ >= need)
        return;
    // Grows to at least 512 bytes, otherwise to half again what is needed: need 1000 gives
    // capacity 1500.
    capacity_ = need <= 512 ? 512 : need + need / 2;
    storage_.resize(static_cast<size_t>(capacity_));
}

void string_buffer::SetPos(int32_t p)
{
    // The position may sit one past the last byte, which is where appending happens.
    pos_ = std::clamp(p, 1, length_ + 1);
}

void string_buffer::SetLength(int32_t n)
{
    n = std::max(n, 0);
    if (n == length_)
        return;
    Reserve(n);
    length_ = n;
    SetPos(pos_);
}

void string_buffer::Write(const char* bytes, int32_t n)
{
    if (n < 1)
        return;
    // The last written byte lands at index pos_ + n - 1 (1-based), which is what must fit.
    Reserve(pos_ + n - 1);
    std::memcpy(&storage_[static_cast<size_t>(pos_ - 1)], bytes, static_cast<size_t>(n));
    pos_ += n;
    // The length always ends at the write's end, so writing at position 3 of a 10-byte buffer with
    // 2 bytes leaves length 4.
    length_ = pos_ - 1;
}

void string_buffer::Append(std::string_view s)
{
    Write(s.data(), static_cast<int32_t>(s.size()));
}

void string_buffer::AppendPart(std::string_view s, int32_t start, int32_t count)
{
    if (start < 1 || static_cast<size_t>(start) > s.size())
        return;
    // The count is cut to the bytes left from start: size 5, start 4, count 10 copies 2 bytes.
    count = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size()) - start + 1));
    if (count < 1)
        return;
    Write(s.data() + start - 1, count);
}

void string_buffer::AppendChars(char ch, int32_t count)
{
    if (count < 1)
        return;
    std::string run(static_cast<size_t>(count), ch);
    Write(run.data(), count);
}

void string_buffer::AppendBuf(const void* bytes, int32_t count)
{
    Write(static_cast<const char*>(bytes), count);
}
