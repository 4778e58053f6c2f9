#include "Main_Form_Settings.h"

#include "Gui_Msg_Form.h"
#include "Main_Form_Texts.h"
#include "Output_Profile_List.h"
#include "Profile_Utils.h"
#include "os_utils.h"
#include "string_utils.h"

#include <QLockFile>
#include <QString>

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

// The lock is held only while the file is read, merged and written, a few
// milliseconds; one older than the stale time was left by a copy that hangs
// or died on another machine (a copy that died on this one is seen at once).
constexpr int kLockWaitMs = 15000;
constexpr int kStaleLockMs = 10000;
int g_lock_wait_ms = kLockWaitMs;

// Held while the settings file is read and written, so that running copies
// of the program take turns.
class config_lock {
public:
    explicit config_lock(const std::string& path)
        : lock_(QString::fromStdString(path + main_texts::kConfigLockSuffix))
    {
        lock_.setStaleLockTime(kStaleLockMs);
        locked_ = lock_.tryLock(g_lock_wait_ms);
    }
    bool Locked() const { return locked_; }

private:
    QLockFile lock_;
    bool locked_ = false;
};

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

enum class file_state { missing, read, unread };

// Reads the settings file into `root` (emptied first); `bytes` gets what the
// file held. Missing: no file, or an empty one. Unread: one that could not be
// read in full (unreadable, without the header, or damaged after it).
file_state ReadConfigFile(const std::string& path, config_node& root, std::string& bytes)
{
    root.Clear();
    bytes.clear();
    if (path.empty() || !HasContent(path))
        return file_state::missing;
    bytes = File_Load(path, true);
    std::string text = bytes;
    if (!StripHeader(text))
        return file_state::unread;
    import_xml reader;
    reader.Parse(text, root);
    return reader.error ? file_state::unread : file_state::read;
}

enum class aside_result { kept, gone, failed };

// Moves the unread file to a free "config.xml.bad" name (never over an older
// kept file); `kept` gets the new path. `bytes` are what the file held when
// it was read: a file that holds something else by now was replaced by
// another copy of the program and is left alone (gone), as is one that is
// no longer there. The caller holds the lock.
aside_result KeepAside(const std::string& path, const std::string& bytes, std::string& kept)
{
    try {
        FaultPoint(4);
        if (!HasContent(path) || (!bytes.empty() && File_Load(path, true) != bytes))
            return aside_result::gone;
        const std::string target = File_UniqueName(path + main_texts::kConfigBadSuffix);
        std::error_code ec;
        fs::rename(path, target, ec);
        if (ec)
            return aside_result::failed;
        kept = target;
        return aside_result::kept;
    } catch (...) {
        return aside_result::failed;
    }
}

const config_node* ChildOf(const config_node* node, const char* name)
{
    const int32_t i = node ? node->IndexOfChild(name) : -1;
    return i < 0 ? nullptr : node->ChildNode(i);
}

// Puts `node` in the place of the child at `at`, under that child's name.
void ReplaceChild(config_node& parent, int32_t at, std::unique_ptr<config_node> node)
{
    node->name = parent.ChildNode(at)->name;
    parent.DeleteChildren(at, 1);
    parent.InsertChild(at, std::move(node));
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

void SetSettingsLockWait(int milliseconds)
{
    g_lock_wait_ms = milliseconds < 0 ? kLockWaitMs : milliseconds;
}

std::unique_ptr<config_node> Settings_Merge(const config_node& base, const config_node& ours, const config_node* file)
{
    if (!ChildOf(file, "Settings"))
        return Config_Copy(ours);
    std::unique_ptr<config_node> merged = Config_Merge(&base, &ours, file);
    if (!merged)
        return Config_Copy(ours);
    merged->name = ours.name;

    // Custom formats are known by their key, not by their place.
    auto profiles = ProfilesMerge(ChildOf(&base, "CustomProfiles"), ChildOf(&ours, "CustomProfiles"),
                                  ChildOf(file, "CustomProfiles"));
    const int32_t at = merged->IndexOfChild("CustomProfiles");
    if (at >= 0) {
        ReplaceChild(*merged, at, std::move(profiles));
    } else {
        merged->InsertChild(merged->ChildCount(), std::move(profiles));
    }

    // A key the file lacks is written as this window has it, in its place.
    const config_node* our_settings = ChildOf(&ours, "Settings");
    int32_t s = merged->IndexOfChild("Settings");
    if (s < 0 && our_settings) {
        merged->InsertChild(0, Config_Copy(*our_settings));
        s = 0;
    }
    if (s < 0 || !our_settings)
        return merged;
    config_node& settings = *merged->ChildNode(s);
    int32_t next = 0;
    for (int32_t k = 0; k < SET_COUNT; ++k) {
        const char* name = Key(settings_key(k)).name;
        const int32_t i = settings.IndexOfChild(name);
        if (i >= 0) {
            next = i + 1;
        } else if (const config_node* mine = ChildOf(our_settings, name)) {
            settings.InsertChild(next, Config_Copy(*mine));
            ++next;
        }
    }
    return merged;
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
    base_ = Config_Copy(*tree_.Root());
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
    unread_left_ = false;
    unread_bytes_.clear();
    const std::string path = ConfigPath();
    bool unread = false;
    std::string bytes;
    std::unique_ptr<config_node> read_settings; // "Settings" as the file held it

    // Stage 1: the file.
    try {
        nodes_.fill(nullptr);
        if (ReadConfigFile(path, *tree_.Root(), bytes) == file_state::unread) {
            // What a damaged file still gave is not to be trusted: the
            // defaults, and the file is kept whole aside.
            unread = true;
            tree_.Clear();
        } else if (const config_node* settings = ChildOf(tree_.Root(), "Settings")) {
            read_settings = Config_Copy(*settings);
        }
        FaultPoint(1);
        EnsureNodes();
        if (tree_.SelectPath("CustomProfiles", false))
            ProfilesLoad(profiles, tree_);
        tree_.SelectRoot();
    } catch (...) {
        unread = !path.empty() && HasContent(path);
        read_settings.reset();
        ResetToDefaults();
        Msg_Error(main_texts::kErrorReadingConfig);
    }
    // A file that was not read in full goes aside now, so that no save
    // overwrites it (its custom formats would be lost) and the user learns
    // where it is.
    if (unread)
        KeepUnreadFileAside(path, bytes);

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

    StoreProfiles(profiles);
    RememberBase(read_settings.get());
}

void main_settings::KeepUnreadFileAside(const std::string& path, const std::string& bytes)
{
    std::string kept;
    aside_result result = aside_result::failed;
    {
        config_lock lock(path);
        if (lock.Locked())
            result = KeepAside(path, bytes, kept);
    }
    if (result == aside_result::gone)
        return; // another copy of the program has dealt with it
    unread_left_ = result != aside_result::kept;
    if (unread_left_)
        unread_bytes_ = bytes;
    const std::string text = unread_left_ ? FormatSafe(main_texts::kConfigUnreadLeft, {path})
                                          : FormatSafe(main_texts::kConfigUnreadKept, {kept});
    Msg_Warning(QString::fromStdString(text + "\n" + main_texts::kConfigDefaultsUsed));
}

void main_settings::StoreProfiles(const profile_list& profiles)
{
    tree_.SelectRoot();
    tree_.SelectPath("CustomProfiles", true);
    ProfilesSave(profiles, tree_);
    tree_.SelectRoot();
}

void main_settings::RememberBase(const config_node* read_settings)
{
    base_ = Config_Copy(*tree_.Root());
    const int32_t s = base_->IndexOfChild("Settings");
    if (!read_settings || s < 0)
        return;
    // The keys as the file held them, so that what Load repaired or
    // resolved counts as changed here and is written. A key the file lacked
    // counts as read with the value Load gave it: a default is no change.
    auto settings = Config_Copy(*read_settings);
    const config_node& loaded = *base_->ChildNode(s);
    for (int32_t i = 0; i < loaded.ChildCount(); ++i)
        if (settings->IndexOfChild(loaded.ChildNode(i)->name) < 0)
            settings->InsertChild(settings->ChildCount(), Config_Copy(*loaded.ChildNode(i)));
    ReplaceChild(*base_, s, std::move(settings));
}

bool main_settings::WriteMerged(const std::string& path, std::string& kept)
{
    // The lock file lies beside the settings file.
    if (!Folder_Force(ConfigFolder()))
        return false;
    config_lock lock(path);
    if (!lock.Locked())
        return false;
    config_node now("Config", Variant(), CFG_NONE);
    std::string bytes;
    file_state state = ReadConfigFile(path, now, bytes);
    // A file that cannot be read in full (or the one that Load could not
    // read) goes aside first; when even that fails, it is left as it is
    // rather than overwritten.
    if (state == file_state::unread || (state == file_state::read && unread_left_ && bytes == unread_bytes_)) {
        if (KeepAside(path, bytes, kept) == aside_result::failed)
            return false;
        state = file_state::missing;
    }
    const std::unique_ptr<config_node> merged =
        state == file_state::read ? Settings_Merge(*base_, *tree_.Root(), &now) : Config_Copy(*tree_.Root());
    const std::string text = std::string(main_texts::kConfigHeader) + "\r\n" + export_xml().Export(*merged);
    return File_Save(path, text, true);
}

bool main_settings::Save(const profile_list& profiles)
{
    bool saved = false;
    std::string kept;
    try {
        Node(SET_APP_NAME)->SetValue(Variant(main_texts::kCaption));
        StoreProfiles(profiles);
        FaultPoint(3);
        const std::string path = ConfigPath();
        saved = !path.empty() && WriteMerged(path, kept);
    } catch (...) {
        tree_.SelectRoot();
        saved = false;
    }
    if (!kept.empty())
        Msg_Warning(QString::fromStdString(FormatSafe(main_texts::kConfigUnreadKept, {kept})));
    if (!saved) {
        Msg_Error(main_texts::kErrorWritingSettings);
        return false;
    }
    // What is changed from here on is this window's change.
    base_ = Config_Copy(*tree_.Root());
    unread_left_ = false;
    unread_bytes_.clear();
    return true;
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
