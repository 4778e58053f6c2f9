#include "Main_Form_Settings.h"

#include "Gui_Msg_Form.h"
#include "Main_Form_Texts.h"
#include "Output_Profile_List.h"
#include "Profile_Utils.h"
#include "os_utils.h"
#include "string_utils.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {

settings_fault_func g_fault_hook;

void FaultPoint(int point)
{
    if (g_fault_hook)
        g_fault_hook(point);
}

struct key_rec {
    const char* name;
    Variant def;
};

// The keys with their defaults, in the order they are ensured. The profile
// id is an int node; the folders start empty and are resolved by Load.
const key_rec& Key(settings_key key)
{
    static const key_rec keys[SET_COUNT] = {
        {"AppName", Variant(main_texts::kCaption)},
        {"LastInputFolder", Variant(std::string())},
        {"LastOutputFolder", Variant(std::string())},
        {"LastProfileId", Variant(-1)},
        {"LastProfileDesc", Variant(std::string())},
        {"NamingPolicy", Variant(0)},
        {"AutoExplore", Variant(true)},
        {"PlaySound", Variant(true)},
    };
    return keys[key];
}

// Removes the header line from the start of the file's text: the header in
// any ASCII letter case, ended by CR LF or by LF alone, after an optional
// UTF-8 byte-order mark. False when the text does not begin with it.
bool StripHeader(std::string& text)
{
    std::string rest = text;
    static const std::string bom = "\xEF\xBB\xBF";
    if (rest.compare(0, bom.size(), bom) == 0)
        rest.erase(0, bom.size());
    if (!Config_StartsWithText(rest, main_texts::kConfigHeader, true))
        return false;
    if (rest.compare(0, 2, "\r\n") == 0)
        rest.erase(0, 2);
    else if (rest.compare(0, 1, "\n") == 0)
        rest.erase(0, 1);
    else
        return false;
    text = std::move(rest);
    return true;
}

// A regular file with content is something a failed read could lose.
bool HasContent(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

// A folder text that is not absolute counts as missing.
std::string AbsoluteOrEmpty(const std::string& folder)
{
    std::string text = TrimCtl(folder);
    return !text.empty() && text[0] == '/' ? text : std::string();
}

std::string NodeText(const config_node* node)
{
    try {
        return node->value.ToText();
    } catch (...) {
        return {};
    }
}

int64_t NodeInt(const config_node* node, int64_t def)
{
    try {
        return node->value.ToInt();
    } catch (...) {
        return def;
    }
}

bool NodeBool(const config_node* node, bool def)
{
    try {
        return node->value.ToBool();
    } catch (...) {
        return def;
    }
}

} // namespace

void SetSettingsFaultHook(settings_fault_func hook)
{
    g_fault_hook = std::move(hook);
}

const char* SettingsKeyName(settings_key key)
{
    return key >= 0 && key < SET_COUNT ? Key(key).name : "";
}

int32_t ClampNamingPolicy(int64_t policy)
{
    return policy >= NAMING_RENAME && policy <= NAMING_SKIP ? static_cast<int32_t>(policy) : NAMING_RENAME;
}

std::string ConfigFolder()
{
    const std::string app_data = Folder_AppData();
    if (app_data.empty())
        return {};
    return AppendCharIfMissing(app_data + main_texts::kConfigFolderName, '/');
}

std::string ConfigPath()
{
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + main_texts::kConfigFileName;
}

main_settings::main_settings() : tree_("Config")
{
    EnsureNodes();
}

void main_settings::EnsureNodes()
{
    tree_.SelectRoot();
    tree_.SelectPath("Settings", true);
    for (int32_t k = 0; k < SET_COUNT; ++k)
        nodes_[static_cast<size_t>(k)] = tree_.EnsureValue(Key(settings_key(k)).name, Key(settings_key(k)).def);
    tree_.SelectRoot();
}

void main_settings::ResetToDefaults()
{
    nodes_.fill(nullptr);
    tree_.Clear();
    EnsureNodes();
}

void main_settings::Load(profile_list& profiles)
{
    keep_aside_ = false;
    const std::string path = ConfigPath();
    const bool has_content = !path.empty() && HasContent(path);

    // Stage 1: the file.
    try {
        bool read_in_full = false;
        if (has_content) {
            std::string text = File_Load(path, true);
            if (StripHeader(text)) {
                import_xml reader;
                nodes_.fill(nullptr);
                reader.Parse(text, *tree_.Root());
                read_in_full = !reader.error;
            }
        }
        // A file that was not read in full must not be overwritten at the
        // next save: its custom formats would be lost without a word.
        keep_aside_ = has_content && !read_in_full;
        FaultPoint(1);
        EnsureNodes();
        if (tree_.SelectPath("CustomProfiles", false))
            ProfilesLoad(profiles, tree_);
        tree_.SelectRoot();
    } catch (...) {
        keep_aside_ = has_content;
        ResetToDefaults();
        Msg_Error(main_texts::kErrorReadingConfig);
    }

    // Stage 2: the values.
    try {
        FaultPoint(2);
        SetLastInputFolder(Folder_Resolve(AbsoluteOrEmpty(LastInputFolder()), Folder_Documents(), false));
        // With no documents folder the fall-back is relative and is never
        // created: the setting stays empty and the batch asks for a folder.
        SetLastOutputFolder(Folder_Resolve(AbsoluteOrEmpty(LastOutputFolder()),
                                           Folder_Documents() + main_texts::kDefaultOutputFolderName, true));
        SetNamingPolicy(ClampNamingPolicy(NodeInt(Node(SET_NAMING_POLICY), 0)));
    } catch (...) {
        Msg_Error(main_texts::kErrorUpdatingSettings);
    }
}

bool main_settings::KeepUnreadFileAside(const std::string& path)
{
    if (!keep_aside_)
        return true;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        keep_aside_ = false;
        return true;
    }
    // Never over an older kept file.
    const std::string target = File_UniqueName(path + main_texts::kConfigBadSuffix);
    fs::rename(path, target, ec);
    if (ec)
        return false;
    keep_aside_ = false;
    return true;
}

bool main_settings::Save(const profile_list& profiles)
{
    bool saved = false;
    try {
        Node(SET_APP_NAME)->SetValue(Variant(main_texts::kCaption));
        tree_.SelectRoot();
        tree_.SelectPath("CustomProfiles", true);
        ProfilesSave(profiles, tree_);
        tree_.SelectRoot();
        const std::string text = std::string(main_texts::kConfigHeader) + "\r\n" + tree_.SaveToString();
        FaultPoint(3);
        const std::string path = ConfigPath();
        // The old file goes aside first when it could not be read; when
        // even that fails, it is left as it is rather than overwritten.
        saved = !path.empty() && KeepUnreadFileAside(path) && File_Save(path, text, true);
    } catch (...) {
        tree_.SelectRoot();
        saved = false;
    }
    if (!saved)
        Msg_Error(main_texts::kErrorWritingSettings);
    return saved;
}

std::string main_settings::LastInputFolder() const
{
    return NodeText(Node(SET_LAST_INPUT_FOLDER));
}

void main_settings::SetLastInputFolder(const std::string& folder)
{
    Node(SET_LAST_INPUT_FOLDER)->SetValue(Variant(folder));
}

std::string main_settings::LastOutputFolder() const
{
    return NodeText(Node(SET_LAST_OUTPUT_FOLDER));
}

void main_settings::SetLastOutputFolder(const std::string& folder)
{
    Node(SET_LAST_OUTPUT_FOLDER)->SetValue(Variant(folder));
}

int32_t main_settings::LastProfileId() const
{
    const int64_t id = NodeInt(Node(SET_LAST_PROFILE_ID), -1);
    if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(id);
}

void main_settings::SetLastProfileId(int32_t id)
{
    Node(SET_LAST_PROFILE_ID)->SetValue(Variant(id));
}

std::string main_settings::LastProfileDesc() const
{
    return NodeText(Node(SET_LAST_PROFILE_DESC));
}

void main_settings::SetLastProfileDesc(const std::string& desc)
{
    Node(SET_LAST_PROFILE_DESC)->SetValue(Variant(desc));
}

int32_t main_settings::NamingPolicy() const
{
    return ClampNamingPolicy(NodeInt(Node(SET_NAMING_POLICY), 0));
}

void main_settings::SetNamingPolicy(int32_t policy)
{
    Node(SET_NAMING_POLICY)->SetValue(Variant(policy));
}

bool main_settings::AutoExplore() const
{
    return NodeBool(Node(SET_AUTO_EXPLORE), true);
}

void main_settings::SetAutoExplore(bool on)
{
    Node(SET_AUTO_EXPLORE)->SetValue(Variant(on));
}

bool main_settings::PlaySound() const
{
    return NodeBool(Node(SET_PLAY_SOUND), true);
}

void main_settings::SetPlaySound(bool on)
{
    Node(SET_PLAY_SOUND)->SetValue(Variant(on));
}
