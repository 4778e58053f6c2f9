/*
 * Turns audio and video parameters into display text, tests values for the Auto marker -1, and
 * stores custom profiles in the configuration tree as Profile1, Profile2 ... child nodes. Saving
 * writes a profile's key and the fields a user may change. Loading starts from the factory preset
 * with the stored id, takes over each stored field that passes its range check, and hands the
 * result to AddCustom. ProfilesMerge reads the same children without loading them, so that two
 * windows sharing one file can combine their custom profiles.
 */
#include "Profile_Utils.h"

#include "string_utils.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

std::string ChannelsText(int32_t channels)
{
    switch (channels) {
    case 0: return "-";
    case 1: return "mono";
    case 2: return "stereo";
    case 3: return "2.1 stereo";
    case 6: return "5.1 surround";
    case 7: return "6.1 surround";
    case 8: return "7.1 surround";
    // Counts without a name of their own are spelled out, so 4 gives "4-channels".
    default: return std::to_string(channels) + "-channels";
    }
}

std::string AudioFormatText(int32_t sample_rate, int32_t channels, int32_t bits)
{
    std::string text = std::to_string(sample_rate) + " Hz, " + ChannelsText(channels);
    if (bits > 0)
        text += ", " + std::to_string(bits) + "-bit";
    return text;
}

std::string VideoSizeText(int32_t width, int32_t height, int32_t bits)
{
    std::string text = std::to_string(width) + " x " + std::to_string(height);
    if (bits > 0)
        text += ", " + std::to_string(bits) + "-bit";
    return text;
}

bool IsSet(int32_t value)
{
    return value != -1;
}

bool IsSetReal(double value)
{
    // Auto is -1 within 1e-6, so -1.0000001 also counts as unset.
    return !(std::fabs(value - -1.0) <= 1e-6);
}

namespace {

const char* const kFormatId = "FormatId";
const char* const kDesc = "Desc";
const char* const kInvalidDesc = "<invalid description>";

// The integer values a custom profile can change, with the range that a
// stored value must lie in (besides -1, Auto) to be taken.
struct int_field {
    const char* key;
    // A member pointer, so one table row drives both the save and the load of its field.
    int32_t ffmpeg_preset::*field;
    int64_t lo, hi;
};

const int_field kVideoSize[] = {
    {"VideoResX", &ffmpeg_preset::width, 1, 1000000},
    {"VideoResY", &ffmpeg_preset::height, 1, 1000000},
    {"VideoResizeMode", &ffmpeg_preset::resize_mode, 1, 3},
};
const int_field kVideoBitrate = {"VideoBitRate", &ffmpeg_preset::video_bitrate, 1, 10000000};
const int_field kAudio[] = {
    {"AudioSampleRate", &ffmpeg_preset::sample_rate, 1, 10000000},
    {"AudioChannels", &ffmpeg_preset::channels, 1, 255},
    {"AudioBitRate", &ffmpeg_preset::audio_bitrate, 1, 10000000},
};
const char* const kFrameRate = "VideoFrameRate";
const char* const kSpeed = "VideoEncodingSpeed";

void SaveProfile(const ffmpeg_preset& p, config_list& config)
{
    ffmpeg_preset factory;
    const bool has_factory = Ffmpeg_GetPreset(factory, p.id);
    config.AddValue(kFormatId, Variant(p.id), CFG_INT);
    config.AddValue(kDesc, Variant(p.desc), CFG_STR);
    // Auto is written as -1 where the factory row has a value of its own, so
    // that it does not come back as that value.
    auto save_int = [&](const int_field& f) {
        // Example: width -1 with a factory width of 1280 writes VideoResX -1; with a factory width
        // of -1 as well, nothing is written and loading keeps the factory's -1.
        if (IsSet(p.*f.field))
            config.AddValue(f.key, Variant(p.*f.field), CFG_INT);
        else if (has_factory && IsSet(factory.*f.field))
            config.AddValue(f.key, Variant(-1), CFG_INT);
    };
    for (const auto& f : kVideoSize)
        save_int(f);
    if (IsSetReal(p.frame_rate))
        config.AddValue(kFrameRate, Variant(p.frame_rate), CFG_REAL);
    else if (has_factory && IsSetReal(factory.frame_rate))
        config.AddValue(kFrameRate, Variant(-1.0), CFG_REAL);
    save_int(kVideoBitrate);
    // A speed of 0 or less is not written, so loading keeps the factory speed.
    if (p.speed > 0)
        config.AddValue(kSpeed, Variant(p.speed), CFG_INT);
    for (const auto& f : kAudio)
        save_int(f);
}

// A stored integer when it is one, fits, and is Auto or in range.
std::optional<int32_t> ReadInt(config_list& config, const char* key, int64_t lo, int64_t hi)
{
    const config_node* node = config.GetNode(key, false);
    // A missing key or a value that is not an integer gives nothing, so the caller keeps the
    // factory value; AudioChannels 300 lies outside 1..255 and is ignored the same way.
    if (!node || node->value.kind() != Variant::Kind::Int)
        return std::nullopt;
    const int64_t n = node->value.Int();
    if (n == -1 || (n >= lo && n <= hi))
        return static_cast<int32_t>(n);
    return std::nullopt;
}

bool LoadProfile(profile_list& list, config_list& config)
{
    Variant id_value = config.ReadValue(kFormatId, Variant(-1));
    // The id must be an integer in 0..INT32_MAX naming a factory profile; otherwise nothing is
    // added and the result is false.
    if (id_value.kind() != Variant::Kind::Int || id_value.Int() < 0 || id_value.Int() > INT32_MAX)
        return false;
    const int32_t factory_index = list.FindFactory(static_cast<int32_t>(id_value.Int()));
    if (factory_index == -1)
        return false;

    auto item = std::make_unique<profile_item>();
    ffmpeg_preset& p = item->rec.preset;
    // Copying the factory preset first means any key that is absent or rejected keeps the factory
    // value.
    p = list.GetItem(factory_index)->rec.preset;
    Variant desc = config.ReadValue(kDesc, Variant(kInvalidDesc));
    p.desc = desc.Text();
    auto load_int = [&](const int_field& f) {
        if (auto v = ReadInt(config, f.key, f.lo, f.hi))
            p.*f.field = *v;
    };
    for (const auto& f : kVideoSize)
        load_int(f);
    Variant rate = config.ReadValue(kFrameRate, Variant(p.frame_rate));
    const double fr = rate.ToReal();
    // A rate is taken when finite and either Auto or in (0, 1000], Auto being stored as exactly
    // -1.0; 29.97 is taken, 0 and 1500 are not.
    if (std::isfinite(fr) && (!IsSetReal(fr) || (fr > 0 && fr <= 1000)))
        p.frame_rate = IsSetReal(fr) ? fr : -1.0;
    load_int(kVideoBitrate);
    if (auto speed = ReadInt(config, kSpeed, 1, 8); speed && (*speed == 1 || *speed == 2 || *speed == 4 || *speed == 8))
        p.speed = *speed;
    for (const auto& f : kAudio)
        load_int(f);
    // Forced to custom and writable whatever the factory row was, so AddCustom accepts it.
    p.category = kCustomCategory;
    item->rec.read_only = false;
    // When the list already has this id and description, AddCustom returns that index and the new
    // item is freed on return; the result is true all the same.
    list.AddCustom(item);
    return true;
}

// Runs `work` with the named child current, and makes the parent current
// again afterwards, whatever happens.
bool InChild(config_list& config, const std::string& name, bool create, const std::function<void()>& work)
{
    // With create the child is made and selected; otherwise a missing child gives false before
    // work runs, leaving the current node as it was.
    if (create)
        config.AddChildAndSelect(name);
    else if (!config.SelectPath(name, false))
        return false;
    try {
        work();
    } catch (...) {
        config.SelectParent();
        throw;
    }
    config.SelectParent();
    return true;
}

// A stored profile with its key, as ProfilesLoad would read it; no key when
// it would be skipped.
struct stored_profile {
    const config_node* node;
    std::optional<int32_t> id;
    std::string desc;

    bool SameKey(const stored_profile& other) const
    {
        // A profile without a readable id matches none, not even another keyless one.
        return id && other.id && *id == *other.id && SameTextAscii(desc, other.desc);
    }
};

// Profile1, Profile2 ... up to the first gap, as ProfilesLoad reads them.
std::vector<stored_profile> StoredProfiles(const config_node* parent)
{
    std::vector<stored_profile> result;
    if (!parent)
        return result;
    // Reading stops at the first missing ProfileN: with Profile1 and Profile3 only Profile1 is
    // returned.
    for (int n = 1;; ++n) {
        const int32_t i = parent->IndexOfChild("Profile" + std::to_string(n));
        if (i < 0)
            break;
        stored_profile p{parent->ChildNode(i), std::nullopt, kInvalidDesc};
        const int32_t id_index = p.node->IndexOfChild(kFormatId);
        if (id_index >= 0) {
            const Variant& id = p.node->ChildNode(id_index)->value;
            if (id.kind() == Variant::Kind::Int && id.Int() >= 0 && id.Int() <= INT32_MAX)
                p.id = static_cast<int32_t>(id.Int());
        }
        const int32_t desc_index = p.node->IndexOfChild(kDesc);
        // A missing or non-text description keeps kInvalidDesc, the default LoadProfile reads.
        if (desc_index >= 0 && p.node->ChildNode(desc_index)->value.kind() == Variant::Kind::Text)
            p.desc = p.node->ChildNode(desc_index)->value.Text();
        result.push_back(std::move(p));
    }
    return result;
}

const stored_profile* FindKey(const std::vector<stored_profile>& list, const stored_profile& key)
{
    for (const stored_profile& p : list)
        if (p.SameKey(key))
            return &p;
    return nullptr;
}

} // namespace

void ProfilesSave(const profile_list& list, config_list& config)
{
    // Any exception ends the save quietly; the children written before it stay in the node.
    try {
        // Cleared first, so a list without custom profiles leaves the node empty.
        config.ClearCurrent();
        int32_t i = list.IndexOfCategory(kCustomCategory, 0);
        if (i < 0)
            return;
        // Only the unbroken run of custom items from the first one is saved, numbered from 1.
        for (int32_t n = 1; i < list.Count() && list.GetItem(i)->rec.preset.category == kCustomCategory; ++i, ++n) {
            const ffmpeg_preset& p = list.GetItem(i)->rec.preset;
            InChild(config, "Profile" + std::to_string(n), true, [&] { SaveProfile(p, config); });
        }
    } catch (...) {
    }
}

void ProfilesLoad(profile_list& list, config_list& config)
{
    for (int n = 1;; ++n) {
        bool found = false;
        try {
            // InChild gives false only at the first missing ProfileN, which ends the loop; a false
            // from LoadProfile does not.
            found = InChild(config, "Profile" + std::to_string(n), false, [&] { LoadProfile(list, config); });
        } catch (...) {
            // A profile that cannot be read is skipped; the next ones are
            // still read.
            found = true;
        }
        if (!found)
            break;
    }
}

std::unique_ptr<config_node> ProfilesMerge(const config_node* base, const config_node* ours, const config_node* theirs)
{
    // Example: base holds A and B; ours holds a changed A and a new C; theirs holds A, B and D.
    // The first loop writes our A, drops B as deleted here and keeps D; the second adds C, giving
    // Profile1 A, Profile2 D, Profile3 C.
    const std::vector<stored_profile> base_list = StoredProfiles(base);
    // Keyless entries of ours are found in neither theirs nor base, so the second loop always adds
    // them.
    const std::vector<stored_profile> our_list = StoredProfiles(ours);
    std::vector<const stored_profile*> written; // keyed ones, to write each key once
    auto merged = std::make_unique<config_node>("CustomProfiles", Variant(), CFG_NONE);
    auto add = [&](const config_node& entry) {
        auto copy = Config_Copy(entry);
        // Children are renumbered in the order added, whatever name the copied entry had.
        copy->name = "Profile" + std::to_string(merged->ChildCount() + 1);
        merged->InsertChild(merged->ChildCount(), std::move(copy));
    };
    auto changed_here = [&](const stored_profile& ours_p) {
        const stored_profile* was = FindKey(base_list, ours_p);
        // Changed here means absent from base, or with content that differs from base's.
        return !was || !Config_SameContent(*was->node, *ours_p.node);
    };

    // The file's order first; a key that is there twice is written once,
    // as the profile list would load it.
    const std::vector<stored_profile> their_list = StoredProfiles(theirs);
    for (const stored_profile& p : their_list) {
        if (!p.id) {
            // Entries without an id cannot be matched and are kept as the file holds them.
            add(*p.node);
            continue;
        }
        bool seen = false;
        for (const stored_profile* w : written)
            seen = seen || w->SameKey(p);
        if (seen)
            continue;
        written.push_back(&p);
        const stored_profile* mine = FindKey(our_list, p);
        // When this window holds the key unchanged since base, the file's version is the one kept.
        if (mine && changed_here(*mine))
            add(*mine->node);
        else if (!mine && FindKey(base_list, p))
            continue; // deleted here
        else
            add(*p.node);
    }
    // Then what the file does not hold: added or changed here. One that is
    // unchanged here was deleted in the file, and stays deleted.
    for (const stored_profile& p : our_list)
        if (!FindKey(their_list, p) && changed_here(p))
            add(*p.node);
    return merged;
}
