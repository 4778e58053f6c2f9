// Helpers shared by the tests of the output window and the format editor:
// custom formats in a profile list, choosing a row of a drop-down list as
// the user does, and a modal window run with a script.
#pragma once

#include "Output_Profile_List.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace format_test {

// A custom format derived from the factory format `factory_id`, changed by
// `change`; its index.
template <class Change>
int32_t AddCustom(profile_list& list, int32_t factory_id, const std::string& desc, Change&& change)
{
    auto item = std::make_unique<profile_item>();
    item->rec = list.GetItem(list.FindFactory(factory_id))->rec;
    item->rec.read_only = false;
    item->rec.preset.category = kCustomCategory;
    item->rec.preset.desc = desc;
    change(item->rec.preset);
    return list.AddCustom(item);
}

inline int32_t AddCustom(profile_list& list, int32_t factory_id, const std::string& desc)
{
    return AddCustom(list, factory_id, desc, [](ffmpeg_preset&) {});
}

// The user picks a row of a drop-down list (as the popup does).
inline void Choose(QComboBox* combo, int row)
{
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

// Runs a modal window through `run`; `act` gets the window (`current` while
// it runs) once it shows. The window is closed afterwards in any case (as
// Esc does), so a failed step never leaves the test waiting in the dialog.
template <class Window>
bool RunModal(Window* const& current, const std::function<bool()>& run, const std::function<void(Window&)>& act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        Window* window = current;
        EXPECT_NE(window, nullptr);
        if (!window)
            return;
        EXPECT_EQ(QApplication::activeModalWidget(), window);
        acted = true;
        act(*window);
        if (window->isVisible())
            window->reject();
    });
    const bool result = run();
    EXPECT_TRUE(acted);
    EXPECT_EQ(current, nullptr);
    return result;
}

} // namespace format_test
