/*
 * Tests cmdline_rec, which takes an argument list through Init and keeps its first item as
 * program_path. Each Next call then yields one item as a switch name and value. The cases fix
 * which items count as switches, which as plain values and which are skipped.
 */
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <utility>
#include <vector>

namespace {

using Item = std::pair<std::string, std::string>; // switch name, value

// Every item the reader yields, the way the main window loops over them.
std::vector<Item> ReadAll(cmdline_rec& rec)
{
    std::vector<Item> items;
    // Next fills switch_name and value for the current item and returns false once the list is
    // used up, so the loop collects the items in order.
    while (rec.Next())
        items.emplace_back(rec.switch_name, rec.value);
    return items;
}

TEST(CmdLine, ReadsSwitchesAndPlainValues)
{
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::string program;
        bool has_arguments;
        std::vector<Item> items;
    };
    // Only "--name" or "--name=value" forms a switch, and the name keeps its case. Everything
    // after the first "=" is the value, blanks included. A plain item is a value with an empty
    // name. Blank-only items are dropped and do not set has_arguments. Malformed switches such as
    // "--dry-run" or "--a b" are skipped without ending the read.
    const Case cases[] = {
        {"no list at all", {}, "", false, {}},
        {"only the program", {"/opt/zoravi/zoravi"}, "/opt/zoravi/zoravi", false, {}},
        {"only blank items after the program", {"zoravi", "", " \t"}, "zoravi", false, {}},
        {"a program path with blanks", {"/opt/My Apps/zoravi", "a.avi"}, "/opt/My Apps/zoravi", true,
         {{"", "a.avi"}}},
        {"switches, values, absolute paths",
         {"z", "--lang=de", "/home/u/My Videos/a.avi", "b.mp4", "--quiet"},
         "z",
         true,
         {{"lang", "de"}, {"", "/home/u/My Videos/a.avi"}, {"", "b.mp4"}, {"quiet", ""}}},
        {"only a \"=\" right behind the name introduces a value",
         {"z", "--out", "=", "x"},
         "z",
         true,
         {{"out", ""}, {"", "="}, {"", "x"}}},
        {"a value ends only with the item",
         {"z", "--v=a=b c", "--x= y ", "--n="},
         "z",
         true,
         {{"v", "a=b c"}, {"x", " y "}, {"n", ""}}},
        {"names keep their case and take digits, \"_\" and \"#\"",
         {"z", "--Lang=De", "--a_1#"},
         "z",
         true,
         {{"Lang", "De"}, {"a_1#", ""}}},
        {"a slash or a single dash makes no switch",
         {"z", "/", "/quiet", "-x", "-", "C:\\a b.avi"},
         "z",
         true,
         {{"", "/"}, {"", "/quiet"}, {"", "-x"}, {"", "-"}, {"", "C:\\a b.avi"}}},
        {"malformed items are skipped, and reading goes on",
         {"z", "--", "--=x", "--?", "--a b", "--dry-run", "", "  ", "--ok", "c.avi"},
         "z",
         true,
         {{"ok", ""}, {"", "c.avi"}}},
        {"quotes and blanks inside an item are the item's",
         {"z", "\"a b.avi", " lead.avi"},
         "z",
         true,
         {{"", "\"a b.avi"}, {"", " lead.avi"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cmdline_rec rec;
        // Each case gets a fresh reader, so no position from an earlier case can shape the result.
        rec.Init(c.argv);
        EXPECT_EQ(rec.program_path, c.program);
        EXPECT_EQ(rec.has_arguments, c.has_arguments);
        EXPECT_EQ(ReadAll(rec), c.items);
        // At the end the parts are empty, and the reader stays at the end.
        EXPECT_EQ(rec.switch_name, "");
        EXPECT_EQ(rec.value, "");
        EXPECT_FALSE(rec.Next());
    }
}

TEST(CmdLine, InitStartsAgainFromTheFirstArgument)
{
    cmdline_rec rec;
    // A reader never given a list acts as an empty one: Next returns false and has_arguments is
    // false.
    EXPECT_FALSE(rec.Next());
    EXPECT_FALSE(rec.has_arguments);
    rec.Init({"z", "a.avi", "b.avi"});
    ASSERT_TRUE(rec.Next());
    // A second Init drops the reader's place in the first list even mid-read, so only c.avi
    // follows.
    rec.Init({"y", "c.avi"});
    EXPECT_EQ(rec.program_path, "y");
    EXPECT_EQ(ReadAll(rec), (std::vector<Item>{{"", "c.avi"}}));
}

TEST(CmdLine, InitReadsTheApplicationArguments)
{
    const QStringList args = QCoreApplication::arguments();
    ASSERT_FALSE(args.isEmpty());
    cmdline_rec rec;
    rec.Init();
    EXPECT_EQ(rec.program_path, args.front().toStdString());
    // items holds the whole application list, program path included, so its size matches
    // arguments() one for one.
    EXPECT_EQ(rec.items.size(), static_cast<size_t>(args.size()));
}

} // namespace
