// Services around output profiles that the windows share: format texts, the
// tests for Auto values, and the storage of custom profiles in the
// configuration tree.
#pragma once

#include "Kalv_Config.h"
#include "Output_Profile_List.h"

#include <cstdint>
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
