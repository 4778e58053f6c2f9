// The typed configuration tree: named nodes with a typed value, addressed by
// "/"-separated paths, with a text form in the program's own XML dialect.
#pragma once

#include "Kalv_Classes.h"
#include "Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Node types; the text form names types 1 to 5.
enum config_type : int32_t {
    CFG_NONE = 0,
    CFG_BOOL = 1,
    CFG_INT = 2,
    CFG_REAL = 3,
    CFG_STR = 4,
    CFG_BIN = 5,
};

const char* Config_TypeName(int32_t type); // "" for none and unknown types

class config_node : public base_node {
public:
    config_node(std::string name, Variant value, int32_t type)
        : name(std::move(name)), type(type), value(std::move(value))
    {
    }

    // Deletes the children and empties the value; the name stays.
    void Clear() override;
    void ResetValue();
    void SetType(int32_t new_type);
    // On an untyped node takes any value and its kind as type; on a typed
    // node only a value of a matching kind, silently ignoring others.
    void SetValue(const Variant& new_value);
    int32_t IndexOfChild(std::string_view child_name) const;
    config_node* ChildNode(int32_t index) const { return static_cast<config_node*>(Child(index)); }
    config_node* ParentNode() const { return static_cast<config_node*>(Parent()); }

    static int32_t KindOfVariant(const Variant& v);
    static bool KindsMatch(int32_t kind, int32_t type);

    std::string name;
    int32_t type = CFG_NONE;
    Variant value;
};

class config_list {
public:
    explicit config_list(const std::string& root_name);

    config_node* Root() const { return root_.get(); }
    config_node* Current() const { return current_; }

    void Clear();
    void SelectRoot() { current_ = root_.get(); }
    void SelectParent();
    void ClearCurrent();
    config_node* FindNode(std::string_view path, bool create, bool& created);
    config_node* GetNode(std::string_view path, bool create);
    bool SelectPath(std::string_view path, bool create);
    void AddChildAndSelect(const std::string& name);
    config_node* AddValue(const std::string& name, const Variant& value, int32_t type);
    Variant ReadValue(std::string_view path, const Variant& def);
    config_node* EnsureValue(std::string_view path, const Variant& value);

    // The XML text form of the whole tree. Saving raises variant_error for
    // a node whose value does not convert to its type.
    std::string SaveToString() const;
    // Rebuilds the tree from text; whatever was read before an error stays.
    void LoadFromString(std::string_view text);

private:
    std::unique_ptr<config_node> root_;
    config_node* current_;
};

// A copy of the node with its whole subtree.
std::unique_ptr<config_node> Config_Copy(const config_node& node);
// Whether two nodes hold the same: type, value (of a typed node) and
// children, with their names, in order. The two nodes' own names are not
// compared.
bool Config_SameContent(const config_node& a, const config_node& b);
// Three-way merge of a node that two writers share: `base` as this writer
// last read or wrote it, `ours` as it holds it now, `theirs` as the other
// side holds it now; any of them may be missing (nullptr). What `ours`
// changed since `base` wins (a value, an added child, a deleted child, all
// the way down); everything else is taken from `theirs`. Children are paired
// by name (ASCII letter case ignored; the n-th of equal names with the n-th)
// and keep the order of `theirs`, followed by those that only `ours` has.
// nullptr when the merged node does not exist.
std::unique_ptr<config_node> Config_Merge(const config_node* base, const config_node* ours, const config_node* theirs);

bool Config_IsAbsolutePath(std::string_view path);
std::string Config_NextPathPart(std::string_view path, int32_t& pos);
bool Config_FindFrom(std::string_view sub, std::string_view text, int32_t& pos, int32_t bound);
bool Config_StartsWithText(std::string& text, std::string_view prefix, bool remove);

// The writer of the text form.
class export_xml {
public:
    std::string Export(const config_node& root);

private:
    void WriteNode(const config_node& node);
    void WriteEscaped(std::string_view text);
    void WriteHex(const var_bytes& bytes);
    void WriteValue(const config_node& node);

    string_buffer buffer_;
    int32_t depth_ = 0;
};

// The reader of the text form, with an error state of its own.
class import_xml {
public:
    // Elements nest at most this deep (the root element is level 1).
    static constexpr int32_t kMaxDepth = 256;

    void ResetError();
    void SetError(const std::string& text);
    void PositionError(int64_t pos);
    void Parse(std::string_view text, config_node& root);
    static int32_t TypeIndex(std::string_view name);
    std::string Unescape(std::string_view text);
    bool ParseValue(int32_t type, std::string_view text, Variant& value);
    bool ParseHex(std::string_view text, var_bytes& bytes);
    // `pos` 0-based here; see the reader.
    static bool SkipComment(std::string_view text, size_t& pos, size_t bound);

    bool error = false;
    std::string error_text;
};
