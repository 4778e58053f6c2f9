/*
 * Fills a QComboBox from the profile list, a header row for each run of items sharing a category
 * and then an indented row per profile carrying its profile_item pointer, and maps combo indexes
 * back to profiles.
 */
#include "Profile_Utils_Combo.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVariant>

#include <algorithm>

namespace {

profile_item* ItemOf(const QComboBox* combo, int index)
{
    // Header rows carry no data, so value<void*>() gives nullptr for them.
    return static_cast<profile_item*>(combo->itemData(index).value<void*>());
}

} // namespace

void FillFormatCombo(QComboBox* combo, const profile_list& list)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->setEditable(false);
    combo->setCurrentText(QString());
    int32_t last = -1;
    for (int32_t i = 0; i < list.Count(); ++i) {
        profile_item* item = list.GetItem(i);
        const int32_t category = item->rec.preset.category;
        // A category split into separate runs gets a header for each run.
        if (category != last) {
            last = category;
            Variant name = list.categories.GetCell(1, category, 0, Variant(""), 0);
            combo->addItem(QString::fromStdString(name.kind() == Variant::Kind::Text ? name.Text() : std::string()));
        }
        combo->addItem(QString::fromStdString("      " + Profile_Caption(item->rec)),
                       QVariant::fromValue(static_cast<void*>(item)));
    }
    combo->setMaxVisibleItems(std::min(combo->count(), 20));
}

bool IsSelectableIndex(const QComboBox* combo, int32_t index)
{
    return index >= 0 && index < combo->count() && ItemOf(combo, index) != nullptr;
}

profile_item* ProfileAt(const QComboBox* combo, int32_t index)
{
    return IsSelectableIndex(combo, index) ? ItemOf(combo, index) : nullptr;
}

int32_t ComboIndexOfProfile(const QComboBox* combo, const profile_item* item)
{
    if (!item)
        return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (ItemOf(combo, i) == item)
            return i;
    return -1;
}

int32_t FindProfileIndex(const QComboBox* combo, int32_t id, const std::string& description, const profile_list& list)
{
    if (combo->count() == 0)
        return -1;
    // The lookup is not exact, so an unknown description falls back to the first profile with the
    // id; -1 when that profile is not in the combo.
    return ComboIndexOfProfile(combo, list.FindProfile(id, description, false));
}
