// Every output format the user can choose: a read-only profile for each
// factory row, and the custom profiles derived from them.
#pragma once

#include "Ffmpeg_Converter.h"
#include "Kalv_Var_List.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kCustomCategory = 100;

struct profile_rec {
    bool read_only = false;
    int32_t audio_only = 0; // 1 when there is no video codec
    bool has_video = false;
    bool has_audio = false;
    ffmpeg_preset preset;
};

struct profile_item {
    profile_rec rec;
};

class profile_list {
public:
    profile_list(); // the 42 factory profiles and the category table

    void Clear();
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // The caller guarantees 0 <= index < Count. Items keep their address
    // while they are in the list.
    profile_item* GetItem(int32_t index) const { return items_[static_cast<size_t>(index)].get(); }
    void LoadFactoryPresets();
    void BuildCategories();

    // These take the item over when they insert it (`item` is then empty);
    // a refused item stays with the caller. The result is the index of the
    // new item, the index of the profile that already has its key, or -1.
    int32_t Add(std::unique_ptr<profile_item>& item);
    int32_t Insert(int32_t index, std::unique_ptr<profile_item>& item);
    int32_t AddCustom(std::unique_ptr<profile_item>& item);

    // Removes and frees a custom profile; factory profiles stay.
    void Delete(int32_t index);
    int32_t FindFactory(int32_t id) const;
    int32_t IndexOfProfile(int32_t id, const std::string& description, bool exact) const;
    profile_item* FindProfile(int32_t id, const std::string& description, bool exact) const;
    int32_t IndexOfCategory(int32_t category, int32_t start) const;
    int32_t FirstNonCustomIndex() const;

    var_list categories; // name, id

private:
    std::vector<std::unique_ptr<profile_item>> items_;
};

// "MP3   (Voice)", and for custom profiles "Custom  MP3   (Voice)".
std::string Profile_Caption(const profile_rec& rec);
void Profile_ClampVideo(profile_rec& rec);
var_list Resolution_Presets();
var_list Resize_Modes();
var_list Naming_Modes();
