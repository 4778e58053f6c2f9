// The format combo: every output profile grouped under category headers.
// Kept apart from the engine library because it needs Qt Widgets.
#pragma once

#include "Output_Profile_List.h"

#include <cstdint>
#include <string>

class QComboBox;

// Header rows carry no profile; profile rows carry their profile_item.
void FillFormatCombo(QComboBox* combo, const profile_list& list);
bool IsSelectableIndex(const QComboBox* combo, int32_t index);
profile_item* ProfileAt(const QComboBox* combo, int32_t index);
int32_t ComboIndexOfProfile(const QComboBox* combo, const profile_item* item);
int32_t FindProfileIndex(const QComboBox* combo, int32_t id, const std::string& description, const profile_list& list);
