// Services around output profiles that the windows share: format texts, the
// tests for Auto values, and the storage of custom profiles in the
// configuration tree.
#pragma once

#include "Kalv_Config.h"
#include "Output_Profile_List.h"

#include <cstdint>
#include <memory>
#include <string>

// "44100 Hz, stereo" (", 16-bit" appended when bits > 0).
std::string AudioFormatText(int32_t sample_rate, int32_t channels, int32_t bits);
// "1280 x 720" (", 24-bit" appended when bits > 0).
std::string VideoSizeText(int32_t width, int32_t height, int32_t bits);
std::string ChannelsText(int32_t channels);

bool IsSet(int32_t value);
bool IsSetReal(double value);

// Replaces the current node's content with the custom profiles of `list`,
// as Profile1, Profile2 ... The current node stays current.
void ProfilesSave(const profile_list& list, config_list& config);
// Adds a custom profile to `list` for each readable Profile1, Profile2 ...
// under the current node. The current node stays current.
void ProfilesLoad(profile_list& list, config_list& config);

// The custom profiles to store when two windows share one file: `ours` (the
// "CustomProfiles" node as ProfilesSave fills it now) merged into `theirs`
// (the node as the file holds it now), given `base` (`ours` as it was when
// this window last loaded or saved the file). A profile is known by its
// format id and description, as the profile list compares them. One that
// this window added or changed is written as it has it, one that it deleted
// is left out, and every other one is kept as `theirs` holds it. Any of the
// three may be nullptr. The result is a "CustomProfiles" node holding
// Profile1, Profile2 ...
std::unique_ptr<config_node> ProfilesMerge(const config_node* base, const config_node* ours, const config_node* theirs);
