/*
 * Keeps the ordered list of output profiles that the format combo and the profile storage work on,
 * and builds the fixed tables of categories, resolutions, resize modes and naming modes. The
 * constructor adds one read-only item per factory preset, then fills the category table. Insert is
 * the one place that puts items in: it refuses a key (id plus description) already present and
 * derives each record's codec flags. AddCustom keeps custom items in a block in front of the first
 * non-custom item.
 */
#include "Output_Profile_List.h"

#include "string_utils.h"

#include <algorithm>

profile_list::profile_list()
{
    LoadFactoryPresets();
    BuildCategories();
}

void profile_list::Clear()
{
    for (auto& item : items_)
        item.reset();
    items_.clear();
}

void profile_list::LoadFactoryPresets()
{
    for (int32_t i = 0; i < Ffmpeg_PresetCount(); ++i) {
        auto item = std::make_unique<profile_item>();
        // A preset that Ffmpeg_GetPreset cannot fill is skipped, and its item is freed when the
        // loop goes on; one that Add refuses as a duplicate is freed the same way.
        if (!Ffmpeg_GetPreset(item->rec.preset, i))
            continue;
        item->rec.read_only = true;
        Add(item);
    }
}

void profile_list::BuildCategories()
{
    // Each row holds the shown name and the category id that presets carry; FillFormatCombo takes
    // its header texts from here.
    categories.Init(2);
    categories.AddRow({"Standard Video", 1});
    categories.AddRow({"Standard Audio", 2});
    categories.AddRow({"Mobile", 3});
    categories.AddRow({"Web", 4});
    categories.AddRow({"DVD", 5});
    categories.AddRow({"Custom", kCustomCategory});
}

int32_t profile_list::Add(std::unique_ptr<profile_item>& item)
{
    return Insert(Count(), item);
}

int32_t profile_list::Insert(int32_t index, std::unique_ptr<profile_item>& item)
{
    // An index equal to Count appends; a null item or an index outside 0..Count gives -1, and the
    // item stays with the caller.
    if (!item || index < 0 || index > Count())
        return -1;
    // The key check is exact, so an item whose id and description are both already present is not
    // inserted and the existing index comes back.
    int32_t existing = IndexOfProfile(item->rec.preset.id, item->rec.preset.desc, true);
    if (existing != -1)
        return existing;
    profile_rec& rec = item->rec;
    rec.has_video = !rec.preset.video_codec.empty();
    rec.has_audio = !rec.preset.audio_codec.empty();
    // Example: an audio codec with an empty video codec gives has_video false, has_audio true and
    // audio_only 1.
    rec.audio_only = rec.has_video ? 0 : 1;
    items_.insert(items_.begin() + index, std::move(item));
    return index;
}

int32_t profile_list::AddCustom(std::unique_ptr<profile_item>& item)
{
    if (!item || item->rec.preset.category != kCustomCategory)
        return -1;
    int32_t existing = IndexOfProfile(item->rec.preset.id, item->rec.preset.desc, true);
    if (existing != -1)
        return existing;
    // Custom items come first, so this index is the end of the custom block: with two custom items
    // ahead of the factory ones, p is 2 and the new item becomes the third custom one.
    int32_t p = FirstNonCustomIndex();
    Insert(p, item);
    return p;
}

void profile_list::Delete(int32_t index)
{
    // Read-only items and indexes out of range are left alone; erasing frees the item and moves
    // every later index down by one.
    if (index < 0 || index >= Count() || GetItem(index)->rec.read_only)
        return;
    items_.erase(items_.begin() + index);
}

int32_t profile_list::FindFactory(int32_t id) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->rec.read_only && GetItem(i)->rec.preset.id == id)
            return i;
    return -1;
}

int32_t profile_list::IndexOfProfile(int32_t id, const std::string& description, bool exact) const
{
    // Negative ids never match. The exact pass needs id and description together; when exact is
    // false and it fails, the first item with the id alone is taken, so id 7 with an unknown
    // description still finds the first profile with id 7.
    if (id < 0)
        return -1;
    for (int32_t i = 0; i < Count(); ++i) {
        const ffmpeg_preset& p = GetItem(i)->rec.preset;
        if (p.id == id && SameTextAscii(p.desc, description))
            return i;
    }
    if (!exact)
        for (int32_t i = 0; i < Count(); ++i)
            if (GetItem(i)->rec.preset.id == id)
                return i;
    return -1;
}

profile_item* profile_list::FindProfile(int32_t id, const std::string& description, bool exact) const
{
    int32_t i = IndexOfProfile(id, description, exact);
    return i < 0 ? nullptr : GetItem(i);
}

int32_t profile_list::IndexOfCategory(int32_t category, int32_t start) const
{
    for (int32_t i = std::max(start, 0); i < Count(); ++i)
        if (GetItem(i)->rec.preset.category == category)
            return i;
    return -1;
}

int32_t profile_list::FirstNonCustomIndex() const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->rec.preset.category != kCustomCategory)
            return i;
    // Count when every item is custom or the list is empty, which makes AddCustom append.
    return Count();
}

std::string Profile_Caption(const profile_rec& rec)
{
    std::string caption = rec.preset.name + "   (" + rec.preset.desc + ")";
    if (rec.preset.category == kCustomCategory)
        caption.insert(0, "Custom  ");
    return caption;
}

void Profile_ClampVideo(profile_rec& rec)
{
    ffmpeg_preset& p = rec.preset;
    Ffmpeg_ClampVideo(p.video_codec, p.width, p.height, p.frame_rate, p.video_bitrate);
}

var_list Resolution_Presets()
{
    var_list t;
    t.Init(3);
    // -1 for width and height is the Auto value that IsSet treats as unset.
    t.AddRow({"Original Size", -1, -1});
    t.AddRow({"Widescreen 360p", 640, 360});
    t.AddRow({"Widescreen 480p", 854, 480});
    t.AddRow({"Widescreen 720p HD", 1280, 720});
    t.AddRow({"Widescreen 1080p Full HD", 1920, 1080});
    t.AddRow({"DVD NTSC (American)", 720, 480});
    t.AddRow({"DVD PAL/SECAM (European)", 720, 576});
    t.AddRow({"VGA 320 x 240", 320, 240});
    t.AddRow({"VGA 480 x 360", 480, 360});
    t.AddRow({"VGA 640 x 480", 640, 480});
    t.AddRow({"VGA 800 x 600", 800, 600});
    t.AddRow({"VGA 1024 x 768", 1024, 768});
    return t;
}

var_list Resize_Modes()
{
    var_list t;
    t.Init(2);
    // The second column is the stored mode; 1 to 3 is also the range LoadProfile accepts for
    // VideoResizeMode.
    t.AddRow({"Best Fit  (don't enlarge low-resolution videos)", 2});
    t.AddRow({"Best Fit  (shrink or enlarge as needed)", 3});
    t.AddRow({"Exact Size  (ignore original proportions)", 1});
    return t;
}

var_list Naming_Modes()
{
    var_list t;
    t.Init(2);
    t.AddRow({"Rename  (to avoid overwriting)", 0});
    t.AddRow({"Overwrite  (old file is deleted)", 1});
    t.AddRow({"Skip  (existing file is not converted again)", 2});
    return t;
}
