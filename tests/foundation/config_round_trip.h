// The property that the configuration reader and writer keep for any input:
// reading never crashes, and the text the writer makes of what was read
// reads back to the same data.
#pragma once

#include "Kalv_Config.h"
#include "string_utils.h"

#include <string>
#include <string_view>

namespace config_check {

// One line per node that carries data somewhere below it; containers
// without any value are left out, as the writer leaves them out.
inline bool DataDump(const config_node& node, int depth, std::string& out)
{
    std::string own(static_cast<size_t>(depth) * 2, ' ');
    own += node.name + ":" + std::to_string(node.type) + "=";
    const Variant& v = node.value;
    switch (v.kind()) {
    case Variant::Kind::Empty: own += "-"; break;
    case Variant::Kind::Bool: own += v.Bool() ? "1" : "0"; break;
    case Variant::Kind::Int: own += std::to_string(v.Int()); break;
    case Variant::Kind::Real: own += v.ToText(); break;
    case Variant::Kind::Text: own += "'" + BinToHex(reinterpret_cast<const uint8_t*>(v.Text().data()), static_cast<int64_t>(v.Text().size())) + "'"; break;
    case Variant::Kind::Bytes: own += "x" + BinToHex(v.Bytes().data(), static_cast<int64_t>(v.Bytes().size())); break;
    }
    own += "\n";
    std::string below;
    bool data = node.type != CFG_NONE;
    for (int32_t i = 0; i < node.ChildCount(); ++i)
        data |= DataDump(*node.ChildNode(i), depth + 1, below);
    if (data)
        out += own + below;
    return data;
}

inline std::string DataDump(const config_list& cfg)
{
    std::string out;
    const config_node& root = *cfg.Root();
    for (int32_t i = 0; i < root.ChildCount(); ++i)
        DataDump(*root.ChildNode(i), 1, out);
    return out;
}

// Empty when the property holds, else what went wrong.
inline std::string Check(std::string_view input)
{
    config_list read("Config");
    read.LoadFromString(input);
    const std::string text = read.SaveToString();

    config_list again("Config");
    import_xml reader;
    reader.Parse(text, *again.Root());
    if (!text.empty() && reader.error)
        return "the writer's text does not read: " + reader.error_text;
    if (DataDump(read) != DataDump(again))
        return "the writer's text reads back to other data";
    // A container whose children were all left out is written empty, and an
    // empty container is left out next time: the text may shrink, the data
    // may not.
    config_list third("Config");
    third.LoadFromString(again.SaveToString());
    if (DataDump(third) != DataDump(again))
        return "writing again loses data";
    return {};
}

} // namespace config_check
