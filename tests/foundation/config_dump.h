// A readable dump of a configuration tree for comparisons in tests: one line
// per node, "name:type=value", children indented by two blanks; and trees
// written as text.
#pragma once

#include "Kalv_Config.h"
#include "string_utils.h"

#include <memory>
#include <string>

// The tree that `body` (the text form of the root's children) reads as.
inline std::unique_ptr<config_node> ConfigTree(const std::string& body)
{
    config_list tree("Config");
    tree.LoadFromString("<Config>" + body + "</Config>");
    return Config_Copy(*tree.Root());
}

inline std::string DumpValue(const Variant& v)
{
    switch (v.kind()) {
    case Variant::Kind::Empty: return "<empty>";
    case Variant::Kind::Bool: return v.Bool() ? "true" : "false";
    case Variant::Kind::Int: return std::to_string(v.Int()) + "i";
    case Variant::Kind::Real: return v.ToText() + "r";
    case Variant::Kind::Text: return "'" + v.Text() + "'";
    case Variant::Kind::Bytes: return "x" + BinToHex(v.Bytes().data(), static_cast<int64_t>(v.Bytes().size()));
    }
    return "?";
}

inline void DumpNode(const config_node& node, int depth, std::string& out)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.name + ":" + std::to_string(node.type) + "=" +
           DumpValue(node.value) + "\n";
    for (int32_t i = 0; i < node.ChildCount(); ++i)
        DumpNode(*node.ChildNode(i), depth + 1, out);
}

inline std::string Dump(const config_node& root)
{
    std::string out;
    DumpNode(root, 0, out);
    return out;
}
