// The program's settings and the configuration file "config.xml".
//
// The configuration tree (root "Config") is the only store: the eight keys
// under "Settings" are nodes of it, read and written through the typed
// accessors below, and every other node the file holds (the custom formats
// under "CustomProfiles", nodes of later versions) is kept and written back.
#pragma once

#include "Kalv_Config.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class profile_list;

// The keys under "Config" / "Settings", in the order in which a new file
// holds them.
enum settings_key : int32_t {
    SET_APP_NAME = 0,
    SET_LAST_INPUT_FOLDER,
    SET_LAST_OUTPUT_FOLDER,
    SET_LAST_PROFILE_ID,
    SET_LAST_PROFILE_DESC,
    SET_NAMING_POLICY,
    SET_AUTO_EXPLORE,
    SET_PLAY_SOUND,
    SET_COUNT,
};

// The key's name in the file ("AppName", "LastInputFolder", ...).
const char* SettingsKeyName(settings_key key);

// Naming policies for an output file that exists already.
enum naming_policy : int32_t {
    NAMING_RENAME = 0,
    NAMING_OVERWRITE = 1,
    NAMING_SKIP = 2,
};

// The policy when it is 0, 1 or 2, else 0 (rename).
int32_t ClampNamingPolicy(int64_t policy);

// The user's application-data folder + "Zoravi/"; empty when there is none.
std::string ConfigFolder();
// ConfigFolder() + "config.xml"; empty when there is no folder, never a
// relative name.
std::string ConfigPath();

// The tree to write when this window saves: `ours` (its tree now, custom
// formats stored) merged into `file` (the tree the file holds now, or
// nullptr), given `base` (`ours` as it was when this window last loaded or
// saved the file). What this window changed since then wins; everything else
// is taken from the file as it is now, unknown nodes included. Custom formats
// are matched by format id and description: one this window added or changed
// is written, one it deleted is left out, the others stay as the file has
// them. The result always holds the eight settings keys. A file without the
// node "Settings" holds nothing to keep: the result is `ours`.
std::unique_ptr<config_node> Settings_Merge(const config_node& base, const config_node& ours, const config_node* file);

class main_settings {
public:
    // An empty tree with the eight keys at their defaults.
    main_settings();
    main_settings(const main_settings&) = delete;
    main_settings& operator=(const main_settings&) = delete;

    // Reads ConfigPath() into the tree and adds the custom formats it holds
    // to `profiles`, then resolves the two folders (the output folder is
    // created when missing) and clamps the naming policy. Missing or empty
    // files give the defaults silently. A file that exists but cannot be read
    // in full gives the defaults too: it is kept aside as "config.xml.bad"
    // (a free name when taken) and the user is told where; when it cannot be
    // moved, the user is told that it was left untouched. The errors of the
    // two stages are reported with their messages.
    void Load(profile_list& profiles);
    // Writes the tree with the custom formats of `profiles` into
    // ConfigPath(), merged with what the file holds now (see Settings_Merge)
    // while the lock file beside it is held, and replacing the old file only
    // once the new one is complete. A file there that cannot be read in full
    // is kept aside first (the user is told where) and is never written over.
    // Reports and returns false on failure, also when the lock cannot be had
    // in time. Call it as often as needed.
    bool Save(const profile_list& profiles);

    // The whole tree; its "Settings" nodes must not be deleted.
    config_list& Tree() { return tree_; }
    const config_list& Tree() const { return tree_; }
    config_node* Node(settings_key key) const { return nodes_[static_cast<size_t>(key)]; }

    // Whether the last Load met a file that it could not read in full and
    // could not keep aside, and no Save has kept it aside since.
    bool UnreadFilePending() const { return unread_left_; }

    std::string LastInputFolder() const;
    void SetLastInputFolder(const std::string& folder);
    // The destination folder, ending in "/" unless empty.
    std::string LastOutputFolder() const;
    void SetLastOutputFolder(const std::string& folder);
    // -1 when no profile was chosen yet (or the stored id is out of range).
    int32_t LastProfileId() const;
    void SetLastProfileId(int32_t id);
    std::string LastProfileDesc() const;
    void SetLastProfileDesc(const std::string& desc);
    // Always 0, 1 or 2.
    int32_t NamingPolicy() const;
    void SetNamingPolicy(int32_t policy);
    bool AutoExplore() const;
    void SetAutoExplore(bool on);
    bool PlaySound() const;
    void SetPlaySound(bool on);

private:
    void EnsureNodes();
    void ResetToDefaults();
    void StoreProfiles(const profile_list& profiles);
    void RememberBase(const config_node* read_settings);
    void KeepUnreadFileAside(const std::string& path, const std::string& bytes);
    bool WriteMerged(const std::string& path, std::string& kept);

    config_list tree_;
    std::array<config_node*, SET_COUNT> nodes_{};
    // The tree as this window last loaded or saved the file: what differs
    // from it now was changed here.
    std::unique_ptr<config_node> base_;
    bool unread_left_ = false;
    std::string unread_bytes_; // what that file held
};

// Test seam: called at fixed points of Load (stage 1 after the file was
// parsed: 1; stage 2: 2), of Save (before writing: 3) and of keeping an
// unread file aside (4); a hook that throws simulates a failure there. An
// empty hook removes it.
using settings_fault_func = std::function<void(int point)>;
void SetSettingsFaultHook(settings_fault_func hook);

// Test seam: how long Load and Save wait for the lock file, in
// milliseconds; a negative value restores the normal wait.
void SetSettingsLockWait(int milliseconds);
