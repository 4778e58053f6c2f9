// The small windows run modally over a parent: while one runs, its global
// pointer names it; afterwards the pointer is clear, also when the parent
// went away while the window was open and took the window with it.
#include "About_Form.h"
#include "Adjust_Form.h"
#include "Options_Form.h"
#include "Output_Form.h"
#include "Output_Profile_List.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

struct modal_case {
    const char* name;
    // Runs the window over `parent`; whether the user confirmed.
    std::function<bool(QWidget* parent)> run;
    std::function<QWidget*()> current;
};

TEST(ModalWindows, AParentThatGoesTakesTheWindowWithIt)
{
    file_rec file;
    file.input_path = "/v/clip.mp4";
    file.duration = 90;
    file.trim_end = 60;
    bool explore = true, sound = false;
    profile_list profiles;
    output_format_rec rec;
    rec.output_folder = "/v/out/";
    rec.profile_index = 3;
    rec.profiles = &profiles;

    const modal_case cases[] = {
        {"adjust", [&](QWidget* parent) { return AdjustFile(file, parent); }, [] { return frmAdjust; }},
        {"options", [&](QWidget* parent) { return EditOptions(explore, sound, parent); },
         [] { return frmOptions; }},
        {"about",
         [](QWidget* parent) {
             ShowAbout(parent);
             return false;
         },
         [] { return frmAbout; }},
        {"output", [&](QWidget* parent) { return ShowOutputDialog(rec, parent); }, [] { return frmOutput; }},
    };
    for (const auto& c : cases) {
        QPointer<QWidget> parent = new QWidget;
        parent->show();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = c.current();
            ASSERT_NE(window, nullptr) << c.name;
            EXPECT_EQ(window->parentWidget(), parent.data()) << c.name;
            EXPECT_TRUE(window->isVisible()) << c.name;
            ran = true;
            delete parent.data();
        });
        EXPECT_FALSE(c.run(parent)) << c.name;
        EXPECT_TRUE(ran) << c.name;
        EXPECT_TRUE(parent.isNull()) << c.name;
        EXPECT_EQ(c.current(), nullptr) << c.name;
    }
    // Nothing came back from a window that was not confirmed.
    EXPECT_DOUBLE_EQ(file.trim_end, 60);
    EXPECT_TRUE(explore);
    EXPECT_FALSE(sound);
    EXPECT_FALSE(rec.started);
    EXPECT_EQ(rec.output_folder, "/v/out/");
    EXPECT_EQ(rec.profile_index, 3);
}

} // namespace
