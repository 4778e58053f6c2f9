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

class main_settings {
public:
    // An empty tree with the eight keys at their defaults.
    main_settings();
    main_settings(const main_settings&) = delete;
    main_settings& operator=(const main_settings&) = delete;

    // Reads ConfigPath() into the tree and adds the custom formats it holds
    // to `profiles`, then resolves the two folders (the output folder is
    // created when missing) and clamps the naming policy. Missing, foreign
    // or damaged files give the defaults; the errors of the two stages are
    // reported with their messages. A file that exists but could not be read
    // in full is kept aside as "config.xml.bad" by the next Save.
    void Load(profile_list& profiles);
    // Writes the tree with the custom formats of `profiles` into
    // ConfigPath(), replacing the old file only once the new one is
    // complete; reports and returns false on failure. Call it as often as
    // needed.
    bool Save(const profile_list& profiles);

    // The whole tree; its "Settings" nodes must not be deleted.
    config_list& Tree() { return tree_; }
    const config_list& Tree() const { return tree_; }
    config_node* Node(settings_key key) const { return nodes_[static_cast<size_t>(key)]; }

    // Whether the last Load met a file that it could not read in full and
    // that no Save has kept aside yet.
    bool UnreadFilePending() const { return keep_aside_; }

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
    bool KeepUnreadFileAside(const std::string& path);

    config_list tree_;
    std::array<config_node*, SET_COUNT> nodes_{};
    bool keep_aside_ = false;
};

// Test seam: called at fixed points of Load (stage 1 after the file was
// parsed: 1; stage 2: 2) and of Save (before writing: 3); a hook that throws
// simulates a failure there. An empty hook removes it.
using settings_fault_func = std::function<void(int point)>;
void SetSettingsFaultHook(settings_fault_func hook);
