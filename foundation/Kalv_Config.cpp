/*
 * Keeps a tree of named, typed configuration values: nodes that hold a name, a type and a value; a
 * list that walks them by "/"-separated paths; a copier, comparer and three-way merger of
 * subtrees; and a writer and reader of the XML text form. config_list owns the root and keeps a
 * current node. Paths without a leading "/" start from that node, and selecting, adding and
 * loading move or reset it. SaveToString hands the root to export_xml, which builds the text in
 * one string_buffer. LoadFromString clears the tree and lets import_xml rebuild it, and the reader
 * records errors in its own fields instead of throwing.
 */
#include "Kalv_Config.h"

#include "string_utils.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// A name is made only of ASCII letters, digits and "_". Reading a name stops at the first other
// byte, so "a-b" reads as "a".
bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Every byte up to 32 counts as blank: the control bytes and the space. The cast stops bytes of
// 128 and above from turning negative and counting as blank.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Containers start untyped with an integer zero as value. The writer never writes the value of an
// untyped node.
std::unique_ptr<config_node> NewContainer(const std::string& name)
{
    return std::make_unique<config_node>(name, Variant(0), CFG_NONE);
}

// The raw pointer is taken before ownership moves into the parent, and it stays valid as long as
// the parent keeps the child.
config_node* Append(config_node& parent, std::unique_ptr<config_node> child)
{
    config_node* raw = child.get();
    parent.InsertChild(parent.ChildCount(), std::move(child));
    return raw;
}

} // namespace

const char* Config_TypeName(int32_t type)
{
    static const char* const names[] = {"", "bool", "int", "real", "str", "bin"};
    // Types 1 to 5 index the table. CFG_NONE and any other number give the empty text, which
    // TypeIndex maps back to CFG_NONE.
    return (type >= CFG_BOOL && type <= CFG_BIN) ? names[type] : "";
}

// ---------------------------------------------------------------------------
// Nodes

void config_node::Clear()
{
    base_node::Clear();
    type = CFG_NONE;
    value = Variant();
}

void config_node::ResetValue()
{
    // Each type gets a zero value of its own kind. CFG_BIN, CFG_NONE and unknown types get the
    // empty variant, which the writer writes as no bytes for a bin node.
    switch (type) {
    case CFG_BOOL: value = Variant(false); break;
    case CFG_INT: value = Variant(0); break;
    case CFG_REAL: value = Variant(0.0); break;
    case CFG_STR: value = Variant(std::string()); break;
    default: value = Variant(); break;
    }
}

void config_node::SetType(int32_t new_type)
{
    // Setting the same type keeps the value. Any change replaces it with the new type's zero
    // value, and EnsureValue relies on this to keep an existing value of the right kind.
    if (new_type == type)
        return;
    type = new_type;
    ResetValue();
}

void config_node::SetValue(const Variant& new_value)
{
    // An empty variant has kind CFG_NONE, so it leaves an untyped node untyped.
    if (type == CFG_NONE) {
        type = KindOfVariant(new_value);
        value = new_value;
    } else if (KindsMatch(KindOfVariant(new_value), type)) {
        value = new_value;
    }
}

int32_t config_node::IndexOfChild(std::string_view child_name) const
{
    // The comparison ignores ASCII letter case and returns the first match, so of two children
    // "Ab" and "ab" only the first can be reached by path.
    if (child_name.empty())
        return -1;
    for (int32_t i = 0; i < ChildCount(); ++i)
        if (SameTextAscii(ChildNode(i)->name, child_name))
            return i;
    return -1;
}

int32_t config_node::KindOfVariant(const Variant& v)
{
    switch (v.kind()) {
    case Variant::Kind::Bool: return CFG_BOOL;
    case Variant::Kind::Int: return CFG_INT;
    case Variant::Kind::Real: return CFG_REAL;
    case Variant::Kind::Text: return CFG_STR;
    case Variant::Kind::Bytes: return CFG_BIN;
    case Variant::Kind::Empty: break;
    }
    return CFG_NONE;
}

// The rules work one way only. An integer kind fits an int or a real type, while a real kind fits
// only real. Any kind against CFG_NONE, and CFG_NONE against any type, gives false.
bool config_node::KindsMatch(int32_t kind, int32_t type)
{
    switch (kind) {
    case CFG_BOOL: return type == CFG_BOOL;
    case CFG_INT: return type == CFG_INT || type == CFG_REAL;
    case CFG_REAL: return type == CFG_REAL;
    case CFG_STR: return type == CFG_STR;
    case CFG_BIN: return type == CFG_BIN;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Tree

config_list::config_list(const std::string& root_name) : root_(NewContainer(root_name)), current_(root_.get()) {}

// Clearing the root keeps its name. current_ must go back to the root because the node it pointed
// at may have been deleted.
void config_list::Clear()
{
    root_->Clear();
    current_ = root_.get();
}

void config_list::SelectParent()
{
    // At the root the call does nothing.
    if (current_->Parent())
        current_ = current_->ParentNode();
}

void config_list::ClearCurrent()
{
    // Only the children, type and value go. The node itself and its name stay, so current_ remains
    // valid.
    current_->Clear();
}

config_node* config_list::FindNode(std::string_view path, bool create, bool& created)
{
    // created is set as soon as any node on the way is made. A newly made node has no children, so
    // every later part is made too, and created therefore also means that the returned node is
    // new.
    created = false;
    config_node* node = current_;
    // pos is 1-based. A leading "/" starts the walk at the root and skips that slash with pos 2;
    // otherwise the walk starts at the current node.
    int32_t pos = 1;
    if (Config_IsAbsolutePath(path)) {
        node = root_.get();
        pos = 2;
    }
    for (;;) {
        std::string part = Config_NextPathPart(path, pos);
        // The walk ends at the first empty part. For "/a/b" the parts are "a" and then "b"; after
        // that pos passes the end, and the empty part returns the node for "b". A path with no
        // parts returns the starting node itself.
        if (part.empty())
            return node;
        int32_t i = node->IndexOfChild(part);
        if (i >= 0) {
            node = node->ChildNode(i);
        } else if (!create) {
            return nullptr;
        } else {
            node = Append(*node, NewContainer(part));
            created = true;
        }
    }
}

config_node* config_list::GetNode(std::string_view path, bool create)
{
    bool created = false;
    return FindNode(path, create, created);
}

bool config_list::SelectPath(std::string_view path, bool create)
{
    if (path.empty())
        return false;
    // Any exception from the lookup leaves current_ unchanged and is reported as false, the same
    // as a missing node when create is false.
    try {
        if (config_node* node = GetNode(path, create)) {
            current_ = node;
            return true;
        }
    } catch (...) {
    }
    return false;
}

void config_list::AddChildAndSelect(const std::string& name)
{
    // The new container becomes current, so later AddValue calls land inside it until SelectParent
    // is called.
    current_ = Append(*current_, NewContainer(name));
}

config_node* config_list::AddValue(const std::string& name, const Variant& value, int32_t type)
{
    // No check is made for an existing child of the same name, and IndexOfChild only ever finds
    // the first one.
    return Append(*current_, std::make_unique<config_node>(name, value, type));
}

Variant config_list::ReadValue(std::string_view path, const Variant& def)
{
    config_node* node = GetNode(path, false);
    if (!node)
        return def;
    // The node's value is returned only if its kind fits the default's kind by KindsMatch. A
    // stored integer 5 with default 2.5 gives 5 as an integer variant, while a stored 2.5 with
    // default 0 gives 0. An empty default never matches, so it always comes back.
    if (config_node::KindsMatch(config_node::KindOfVariant(node->value), config_node::KindOfVariant(def)))
        return node->value;
    return def;
}

config_node* config_list::EnsureValue(std::string_view path, const Variant& value)
{
    bool created = false;
    // FindNode is called with create true, so node is never null here.
    config_node* node = FindNode(path, true, created);
    // An existing node of the same type keeps its value. An existing node of another type gets
    // that type's zero value, not the given value. Only a newly made node takes value:
    // EnsureValue("/w", 3) stores 3 on a missing node and keeps 7 on a node holding 7.
    node->SetType(config_node::KindOfVariant(value));
    if (created)
        node->SetValue(value);
    return node;
}

std::string config_list::SaveToString() const
{
    export_xml writer;
    return writer.Export(*root_);
}

void config_list::LoadFromString(std::string_view text)
{
    import_xml reader;
    // Clear puts current_ at the root, and Parse clears the root again. The reader's error state
    // is thrown away with the reader when this returns.
    Clear();
    reader.Parse(text, *root_);
    current_ = root_.get();
}

// ---------------------------------------------------------------------------
// Copying, comparing and merging trees

std::unique_ptr<config_node> Config_Copy(const config_node& node)
{
    auto copy = std::make_unique<config_node>(node.name, node.value, node.type);
    copy->data = node.data;
    for (int32_t i = 0; i < node.ChildCount(); ++i)
        Append(*copy, Config_Copy(*node.ChildNode(i)));
    return copy;
}

bool Config_SameContent(const config_node& a, const config_node& b)
{
    // Type and child count are checked first, so the children below can be paired by index.
    if (a.type != b.type || a.ChildCount() != b.ChildCount())
        return false;
    // The value of an untyped node is never written.
    if (a.type != CFG_NONE && !a.value.Identical(b.value))
        return false;
    for (int32_t i = 0; i < a.ChildCount(); ++i) {
        const config_node& x = *a.ChildNode(i);
        const config_node& y = *b.ChildNode(i);
        // Child names are compared exactly, letter case included, while lookups by path ignore
        // case.
        if (x.name != y.name || !Config_SameContent(x, y))
            return false;
    }
    return true;
}

namespace {

// A child's place among its siblings: its name as the tree looks it up, and
// how many earlier siblings have that name.
using child_key = std::pair<std::string, int32_t>;

// Names are lowered in ASCII and counted as they appear, so children "A", "a", "b" get the keys
// ("a", 0), ("a", 1), ("b", 0). A missing node gives no keys.
std::vector<std::pair<child_key, const config_node*>> KeyedChildren(const config_node* node)
{
    std::vector<std::pair<child_key, const config_node*>> result;
    if (!node)
        return result;
    std::map<std::string, int32_t> seen;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        const config_node* child = node->ChildNode(i);
        std::string name = AsciiLowerCase(child->name);
        const int32_t n = seen[name]++;
        result.push_back({{std::move(name), n}, child});
    }
    return result;
}

bool Unchanged(const config_node* base, const config_node* ours)
{
    // Both missing counts as unchanged; exactly one missing counts as changed.
    if (!base || !ours)
        return !base && !ours;
    return Config_SameContent(*base, *ours);
}

} // namespace

std::unique_ptr<config_node> Config_Merge(const config_node* base, const config_node* ours, const config_node* theirs)
{
    // When ours matches base, or both are absent, the other side's version is taken whole, which
    // also carries over their additions and deletions.
    if (Unchanged(base, ours))
        return theirs ? Config_Copy(*theirs) : nullptr;
    // This is reached only when base existed, so ours deleted the node and the deletion wins.
    if (!ours)
        return nullptr; // deleted here
    // Theirs is missing but ours differs from base, so the change or addition made by ours is kept
    // with its whole subtree.
    if (!theirs)
        return Config_Copy(*ours);

    auto merged = std::make_unique<config_node>(ours->name, ours->value, ours->type);
    // Our own value counts as unchanged when the type matches base and, for a typed node, the
    // value does too. In that case theirs' type and value are taken. The name always comes from
    // ours.
    if (base && base->type == ours->type && (ours->type == CFG_NONE || base->value.Identical(ours->value))) {
        merged->type = theirs->type;
        merged->value = theirs->value;
    }
    const auto base_children = KeyedChildren(base);
    const auto our_children = KeyedChildren(ours);
    // The maps let each key of theirs find its counterpart in base and in ours.
    std::map<child_key, const config_node*> base_map(base_children.begin(), base_children.end());
    std::map<child_key, const config_node*> our_map(our_children.begin(), our_children.end());
    std::set<child_key> done;
    auto find = [](const std::map<child_key, const config_node*>& map, const child_key& key) -> const config_node* {
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    };
    // The children of theirs are walked first, so the result keeps their order. Each key is
    // recorded in done so that the second loop skips it.
    for (const auto& [key, child] : KeyedChildren(theirs)) {
        done.insert(key);
        // A child whose merge is null, because it was deleted on one side and left unchanged on
        // the other, is left out.
        if (auto m = Config_Merge(find(base_map, key), find(our_map, key), child))
            Append(*merged, std::move(m));
    }
    for (const auto& [key, child] : our_children) {
        if (done.count(key))
            continue;
        // These children exist in ours but not in theirs. If base had them and ours left them
        // unchanged, theirs deleted them and the merge gives null. Otherwise ours added or changed
        // them, and a copy is kept.
        if (auto m = Config_Merge(find(base_map, key), child, nullptr))
            Append(*merged, std::move(m));
    }
    return merged;
}

// ---------------------------------------------------------------------------
// Path and text routines

bool Config_IsAbsolutePath(std::string_view path)
{
    return !path.empty() && path[0] == '/';
}

std::string Config_NextPathPart(std::string_view path, int32_t& pos)
{
    // pos is 1-based and raised to at least 1. On return it is 1 past the slash that ended the
    // part, or length + 1 at the end. For "ab/c" starting at 1, the calls give "ab" with pos 4,
    // then "c" with pos 5, then the empty text.
    pos = std::max(pos, 1);
    if (static_cast<size_t>(pos) > path.size()) {
        pos = static_cast<int32_t>(path.size()) + 1;
        return {};
    }
    size_t begin = static_cast<size_t>(pos) - 1;
    size_t slash = path.find('/', begin);
    if (slash == std::string_view::npos) {
        pos = static_cast<int32_t>(path.size()) + 1;
        return std::string(path.substr(begin));
    }
    pos = static_cast<int32_t>(slash) + 2;
    return std::string(path.substr(begin, slash - begin));
}

bool Config_FindFrom(std::string_view sub, std::string_view text, int32_t& pos, int32_t bound)
{
    // Positions are 1-based. When nothing is found, pos is left at length + 1.
    const int32_t not_found = static_cast<int32_t>(text.size()) + 1;
    if (sub.empty() || sub.size() > text.size()) {
        pos = not_found;
        return false;
    }
    pos = std::max(pos, 1);
    // bound is the last 1-based start allowed for a match. It is cut to the last start at which
    // sub still fits, so for sub "type" in a text of 10 bytes it becomes at most 7.
    bound = std::min<int64_t>(bound, static_cast<int64_t>(text.size() - sub.size()) + 1);
    if (pos <= bound) {
        size_t at = text.find(sub, static_cast<size_t>(pos) - 1);
        // A match counts only if it starts at or before bound, even though find may have looked
        // further.
        if (at != std::string_view::npos && static_cast<int64_t>(at) + 1 <= bound) {
            pos = static_cast<int32_t>(at) + 1;
            return true;
        }
    }
    pos = not_found;
    return false;
}

bool Config_StartsWithText(std::string& text, std::string_view prefix, bool remove)
{
    // The prefix is compared ignoring ASCII letter case. An empty prefix always matches and
    // removes nothing.
    if (text.size() < prefix.size() || !SameTextAscii(std::string_view(text).substr(0, prefix.size()), prefix))
        return false;
    if (remove)
        text.erase(0, prefix.size());
    return true;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// Fixed notation with up to 15 decimals; a value that those would not give
// back exactly (1e-20, 1/3) is written in its shortest exact form instead,
// which the reader takes as well. A non-finite value gives the empty text.
std::string RealText(double v)
{
    std::string text = RealToText(v, 15, true);
    if (text.empty() || ParseReal(text) == v)
        return text;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

} // namespace

std::string export_xml::Export(const config_node& root)
{
    // The buffer is emptied before and after each export, so an export_xml can be reused and keeps
    // no text between calls.
    buffer_.Clear();
    depth_ = 0;
    WriteNode(root);
    std::string text = buffer_.Text();
    buffer_.Clear();
    return text;
}

void export_xml::WriteNode(const config_node& node)
{
    // A node with an empty name is left out together with its whole subtree.
    if (node.name.empty())
        return;
    // mark is the 1-based write position before this node, so SetLength(mark - 1) below drops
    // exactly the text written for it.
    const int32_t mark = buffer_.Pos();
    const bool has_children = node.ChildCount() > 0;
    const bool typed = node.type >= CFG_BOOL && node.type <= CFG_BIN;
    // Indentation is depth_ spaces, 2 more for each level, with the root at 0. Lines end in CR LF.
    buffer_.AppendChars(' ', depth_);
    buffer_.Append("<");
    buffer_.Append(node.name);
    // A node with children is written as a plain container, so that the
    // text always reads back.
    if (typed && !has_children) {
        buffer_.Append(" type=\"");
        buffer_.Append(Config_TypeName(node.type));
        buffer_.Append("\"");
    }
    buffer_.Append(">");
    if (has_children) {
        buffer_.Append("\r\n");
        // Children are indented 2 more. The closing tag of a container goes on its own line at the
        // container's indentation.
        depth_ += 2;
        for (int32_t i = 0; i < node.ChildCount(); ++i)
            WriteNode(*node.ChildNode(i));
        depth_ -= 2;
        buffer_.AppendChars(' ', depth_);
    } else if (!typed) {
        // An untyped node without children writes nothing at all, not even its indentation.
        buffer_.SetLength(mark - 1); // no empty elements
        return;
    } else {
        // A typed leaf with a short value stays on one line. An int node "w" holding 3 at depth 2
        // gives two spaces, then <w type="int">3</w>, then CR LF.
        WriteValue(node);
    }
    buffer_.Append("</");
    buffer_.Append(node.name);
    buffer_.Append(">\r\n");
}

void export_xml::WriteValue(const config_node& node)
{
    switch (node.type) {
    // Booleans are written as "1" or "0", the only texts the reader accepts for bool.
    case CFG_BOOL: buffer_.Append(node.value.ToBool() ? "1" : "0"); break;
    case CFG_INT: buffer_.Append(std::to_string(node.value.ToInt())); break;
    case CFG_REAL: buffer_.Append(RealText(node.value.ToReal())); break;
    case CFG_STR: WriteEscaped(node.value.ToText()); break;
    case CFG_BIN:
        // A bin node holding the empty variant writes an element with no content. Any value other
        // than bytes or the empty variant raises variant_error.
        if (node.value.kind() == Variant::Kind::Bytes)
            WriteHex(node.value.Bytes());
        else if (!node.value.IsEmpty())
            throw variant_error("Invalid variant type conversion (to bin)");
        break;
    default: break;
    }
}

void export_xml::WriteEscaped(std::string_view text)
{
    auto needs_escape = [](unsigned char c) {
        // Bytes up to 32, both quote marks, "&", "<", ">" and byte 255 are written as "&#", the
        // decimal code and ";", so the value holds no markup and no blanks. For example "a b"
        // becomes "a&#32;b", and Unescape turns it back.
        return c <= 32 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>' || c == 255;
    };
    size_t run = 0;
    // The loop runs one step past the end so that the last run of plain bytes is written. run is
    // the 0-based start of the pending run and is passed to AppendPart as a 1-based position.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !needs_escape(static_cast<unsigned char>(text[i])))
            continue;
        if (i > run)
            buffer_.AppendPart(text, static_cast<int32_t>(run) + 1, static_cast<int32_t>(i - run));
        if (i < text.size()) {
            buffer_.Append("&#");
            buffer_.Append(std::to_string(static_cast<unsigned char>(text[i])));
            buffer_.Append(";");
        }
        run = i + 1;
    }
}

void export_xml::WriteHex(const var_bytes& bytes)
{
    constexpr size_t kRun = 64;
    // Up to 64 bytes, the hex stays on the tag's line. Longer data is written 64 bytes per line,
    // each line indented 2 deeper than the tag, and the closing tag then starts a new line. For
    // example, 130 bytes give lines of 64, 64 and 2 bytes. ParseHex skips these line breaks and
    // spaces.
    if (bytes.size() <= kRun) {
        buffer_.Append(BinToHex(bytes.data(), static_cast<int64_t>(bytes.size())));
        return;
    }
    for (size_t at = 0; at < bytes.size(); at += kRun) {
        buffer_.Append("\r\n");
        buffer_.AppendChars(' ', depth_ + 2);
        buffer_.Append(BinToHex(bytes.data() + at, static_cast<int64_t>(std::min(kRun, bytes.size() - at))));
    }
    buffer_.Append("\r\n");
    buffer_.AppendChars(' ', depth_);
}

// ---------------------------------------------------------------------------
// Reader

void import_xml::ResetError()
{
    error = false;
    error_text.clear();
}

void import_xml::SetError(const std::string& text)
{
    error = true;
    error_text = text;
}

void import_xml::PositionError(int64_t pos)
{
    SetError("Parser error at position " + std::to_string(pos));
}

int32_t import_xml::TypeIndex(std::string_view name)
{
    // An empty name, as in type="", gives CFG_NONE, which makes the element a container. A name
    // that matches none of the five gives -1, and for that no node is made.
    if (name.empty())
        return CFG_NONE;
    for (int32_t t = CFG_BOOL; t <= CFG_BIN; ++t)
        if (SameTextAscii(name, Config_TypeName(t)))
            return t;
    return -1;
}

std::string import_xml::Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Only "&#" opens an escape; any other "&" is copied as it is. The code is decimal from 0
        // to 255 and becomes one byte, so "&#32;" gives a space.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '#') {
            size_t semi = text.find(';', i + 2);
            if (semi == std::string_view::npos) {
                // Positions in these messages count within text, 1-based, not within the whole
                // document. On either error the result is empty, and ParseValue stores that empty
                // text as the value.
                SetError("Invalid escape sequence. Pos: " + std::to_string(text.size() + 1));
                return {};
            }
            std::string_view code = text.substr(i + 2, semi - i - 2);
            int value = -1;
            auto res = std::from_chars(code.data(), code.data() + code.size(), value);
            // from_chars skips no blanks and takes no "+", so "&#+32;" and "&# 32;" fail. "-1"
            // parses but is then rejected by the range check.
            if (code.empty() || res.ec != std::errc() || res.ptr != code.data() + code.size() || value < 0 ||
                value > 255) {
                SetError("Invalid escape code. Pos: " + std::to_string(semi + 1));
                return {};
            }
            out += static_cast<char>(value);
            i = semi + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool import_xml::ParseValue(int32_t type, std::string_view text, Variant& value)
{
    // String values are not trimmed. Blanks around them are data, which the writer always escapes.
    if (type == CFG_STR) {
        // An empty text is the empty string, so that it survives a save and
        // a load.
        value = Variant(Unescape(text));
        return true;
    }
    if (type != CFG_BOOL && type != CFG_INT && type != CFG_REAL)
        return false;
    // The other types are trimmed with TrimCtl before parsing. An empty result gives false, so no
    // node is made.
    const std::string t = TrimCtl(text);
    if (t.empty())
        return false;
    switch (type) {
    case CFG_BOOL:
        if (t == "1" || t == "0") {
            value = Variant(t == "1");
            return true;
        }
        return false;
    case CFG_INT: {
        int64_t v = 0;
        // One leading "+" is skipped because from_chars rejects it. A "+" alone, trailing bytes,
        // or a value outside the int64 range give false.
        const char* b = t.data() + (t[0] == '+' ? 1 : 0);
        auto res = std::from_chars(b, t.data() + t.size(), v);
        if (b == t.data() + t.size() || res.ec != std::errc() || res.ptr != t.data() + t.size())
            return false;
        value = Variant(v);
        return true;
    }
    default: {
        std::optional<double> v = ParseReal(t);
        if (!v)
            return false;
        value = Variant(*v);
        return true;
    }
    }
}

bool import_xml::ParseHex(std::string_view text, var_bytes& bytes)
{
    std::string digits;
    for (char c : text) {
        // Every ASCII letter and digit is collected, and HexToBin is left to judge the letters.
        // Tab, LF, CR and space are skipped, so the line breaks that WriteHex adds read back. Any
        // other byte is an error.
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            digits += c;
        } else if (c != '\t' && c != '\n' && c != '\r' && c != ' ') {
            SetError("Invalid char detected in \"" + std::string(text) + "\"");
            return false;
        }
    }
    // No digits gives false without an error, so no node is made.
    if (digits.empty())
        return false;
    if (digits.size() % 2 != 0) {
        SetError("Odd number of hex characters detected");
        return false;
    }
    bytes.assign(digits.size() / 2, 0);
    HexToBin(digits, bytes.data(), static_cast<int64_t>(bytes.size()));
    return true;
}

bool import_xml::SkipComment(std::string_view text, size_t& pos, size_t bound)
{
    bound = std::min(bound, text.size());
    // pos must stand at "<!--" with at least one byte after it before bound; otherwise pos does
    // not move.
    if (text.compare(pos, 4, "<!--") != 0 || pos + 4 >= bound)
        return false;
    size_t end = text.find("-->", pos + 4);
    // A comment that never ends runs to the end of the text.
    pos = (end == std::string_view::npos || end + 3 >= bound) ? bound : end + 3;
    return true;
}

void import_xml::Parse(std::string_view text, config_node& root)
{
    ResetError();
    root.Clear();
    const size_t n = text.size();
    size_t pos = 0; // 0-based; messages give 1-based positions
    // e is the element that new children are appended to. It starts at the root, moves down at
    // each opening container tag and moves up at each closing one.
    config_node* e = &root;
    int32_t level = 1; // of e
    // The first container element stands for the root itself. No node is made for it, its name
    // goes into the root's value, and its closing tag must match the root's own name and ends the
    // parse.
    bool root_pending = true;

    auto skip_blanks = [&] {
        while (pos < n && IsBlank(text[pos]))
            ++pos;
    };
    auto read_name = [&] {
        size_t begin = pos;
        while (pos < n && IsNameChar(text[pos]))
            ++pos;
        return std::string(text.substr(begin, pos - begin));
    };
    auto here = [&] { return static_cast<int64_t>(std::min(pos, n)) + 1; };
    auto closing_name_error = [&](const std::string& expected, const std::string& got) {
        SetError("Closing name invalid. Expected \"" + expected + "\", got \"" + got + "\". Pos: " +
                 std::to_string(here()));
    };

    // An empty text leaves an empty root and sets no error.
    while (pos < n) {
        size_t lt = text.find('<', pos);
        // Text between tags outside values is passed over. With no further "<", pos lands at n and
        // the empty name below reports an error at n + 1, so the text must reach the root's
        // closing tag.
        pos = lt == std::string_view::npos ? n : lt + 1;

        if (pos < n && text[pos] == '/') {
            ++pos;
            if (pos >= n)
                return PositionError(n + 1);
            std::string name = read_name();
            // The closing name must match the current element, ignoring ASCII letter case.
            if (!SameTextAscii(name, e->name))
                return closing_name_error(e->name, name);
            if (pos >= n || text[pos] != '>')
                return PositionError(here());
            // Closing the root ends the parse; the rest of the text is never read.
            if (e == &root)
                return;
            // pos stays on ">", and the next search for "<" passes it.
            e = e->ParentNode();
            --level;
            continue;
        }

        skip_blanks();
        std::string name = read_name();
        // A name must follow "<" at once or after blanks, so a comment or "<?" outside a value is
        // reported here as an error.
        if (name.empty())
            return PositionError(here());
        skip_blanks();
        int32_t type = CFG_NONE;
        if (pos >= n || text[pos] != '>') {
            int32_t at = static_cast<int32_t>(pos) + 1;
            // Any attributes before "type" are passed over by searching for the text "type" from
            // here to the end of the text. at is 1-based.
            if (!Config_FindFrom("type", text, at, static_cast<int32_t>(n))) {
                SetError("Value without type. Pos: " + std::to_string(n + 1));
                return;
            }
            // at - 1 is the 0-based start of "type", and adding 4 steps past it.
            pos = static_cast<size_t>(at) - 1 + 4;
            skip_blanks();
            if (pos >= n || text[pos] != '=')
                return PositionError(here());
            ++pos;
            skip_blanks();
            if (pos >= n || text[pos] != '"')
                return PositionError(here());
            ++pos;
            size_t quote = text.find('"', pos);
            if (quote == std::string_view::npos)
                return PositionError(n + 1);
            std::string_view type_name = text.substr(pos, quote - pos);
            pos = quote + 1;
            if (pos >= n)
                return PositionError(n + 1);
            type = TypeIndex(type_name);
            // Whatever follows the closing quote, up to the next ">", is passed over.
            size_t gt = text.find('>', pos);
            if (gt == std::string_view::npos)
                return PositionError(n + 1);
            pos = gt + 1;
        }

        if (type == CFG_NONE) {
            if (root_pending) {
                root.value = Variant(name);
                root_pending = false;
            } else {
                // level counts the root as 1, so a child is added only while its parent is below
                // level 256. Anything deeper is an error.
                if (level >= kMaxDepth)
                    return PositionError(here());
                e = Append(*e, NewContainer(name));
                ++level;
            }
            continue;
        }

        if (level >= kMaxDepth)
            return PositionError(here());
        // The value runs to the next "<"; comments inside it are passed over.
        std::string value_text;
        // Each pass takes the text up to the next "<". If that "<" opens a comment, the comment is
        // dropped and the search goes on, so "1<!-- c -->2" reads as "12". Otherwise pos stays on
        // the "<" of the closing tag.
        for (;;) {
            size_t next = text.find('<', pos);
            if (next == std::string_view::npos) {
                value_text.append(text.substr(pos));
                pos = n;
                break;
            }
            value_text.append(text.substr(pos, next - pos));
            pos = next;
            if (!SkipComment(text, pos, n))
                break;
        }
        if (type == CFG_BIN) {
            var_bytes bytes;
            // A value that does not parse adds no node, and parsing goes on. Only Unescape and
            // ParseHex record errors here, so error can be set while the rest of the tree is still
            // read.
            if (ParseHex(value_text, bytes))
                Append(*e, std::make_unique<config_node>(name, Variant(std::move(bytes)), CFG_BIN));
        } else {
            Variant value;
            if (ParseValue(type, value_text, value))
                Append(*e, std::make_unique<config_node>(name, value, config_node::KindOfVariant(value)));
        }

        // The closing tag follows at once.
        if (pos >= n)
            return PositionError(n + 1);
        // pos is on "<" here. The checks step over "<" and "/" and then demand the element's own
        // name and ">". A value element never becomes e.
        ++pos;
        if (pos >= n)
            return PositionError(n + 1);
        if (text[pos] != '/')
            return PositionError(here());
        ++pos;
        if (pos >= n)
            return PositionError(n + 1);
        std::string closing = read_name();
        if (!SameTextAscii(closing, name))
            return closing_name_error(name, closing);
        if (pos >= n || text[pos] != '>')
            return PositionError(here());
    }
}
