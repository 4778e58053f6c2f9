// The tree node under the configuration tree, and the growable text buffer
// that the configuration writer builds its text in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A node that knows its parent and owns its children.
class base_node {
public:
    base_node() = default;
    base_node(const base_node&) = delete;
    base_node& operator=(const base_node&) = delete;
    // Frees the whole subtree without recursing, so no depth of tree can
    // exhaust the stack.
    virtual ~base_node();

    virtual void AssignData(const base_node& source) { data = source.data; }
    // Deletes every child.
    virtual void Clear();

    base_node* Parent() const { return parent_; }
    int32_t ChildCount() const { return static_cast<int32_t>(children_.size()); }
    // Throws std::out_of_range outside 0 .. count - 1.
    base_node* Child(int32_t index) const;
    // Takes ownership; index = count appends.
    void InsertChild(int32_t index, std::unique_ptr<base_node> child);
    void DeleteChildren(int32_t start, int32_t count);
    size_t ChildCapacity() const { return children_.capacity(); }

    int32_t data = 0;

private:
    base_node* parent_ = nullptr;
    std::vector<std::unique_ptr<base_node>> children_;
};

// A growable byte text with a 1-based write position. A write always ends
// the text: bytes after the written ones are dropped.
class string_buffer {
public:
    void Clear() { SetLength(0); }
    void Reserve(int32_t need);
    void SetPos(int32_t p);
    std::string Text() const { return storage_.substr(0, static_cast<size_t>(length_)); }
    void SetLength(int32_t n);
    void Append(std::string_view s);
    void AppendPart(std::string_view s, int32_t start, int32_t count);
    void AppendChars(char ch, int32_t count);
    void AppendBuf(const void* bytes, int32_t count);

    int32_t Pos() const { return pos_; }
    int32_t Length() const { return length_; }
    int32_t Capacity() const { return capacity_; }

private:
    void Write(const char* bytes, int32_t n);

    std::string storage_;
    int32_t pos_ = 1;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};
