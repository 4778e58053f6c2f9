/*
 * Checks that CommandLineFiles returns the plain values of an initialised cmdline_rec in their
 * order, leaving out the program path, switches and malformed items, and that it leaves the
 * reader's position where it was.
 */
#include "Main_Form_Command_Line.h"

#include <gtest/gtest.h>

namespace {

// Builds a fresh reader from argv, whose first entry is the program path, so each case starts from
// the reader's initial position.
std::vector<std::string> Files(const std::vector<std::string>& argv)
{
    cmdline_rec reader;
    reader.Init(argv);
    return CommandLineFiles(reader);
}

TEST(CommandLineFiles, PlainValuesInOrder)
{
    EXPECT_EQ(Files({"/usr/bin/zoravi", "--lang=de", "/v/My Videos/a.avi", "b.mp4", "--quiet"}),
              (std::vector<std::string>{"/v/My Videos/a.avi", "b.mp4"}));
}

TEST(CommandLineFiles, SwitchesAloneAddNothing)
{
    EXPECT_TRUE(Files({"/usr/bin/zoravi", "--lang=de", "--quiet"}).empty());
    EXPECT_TRUE(Files({"/usr/bin/zoravi"}).empty());
}

TEST(CommandLineFiles, AMalformedItemIsSkippedNotTheRest)
{
    // "--=x" and the blank "  " are each dropped on their own, and the values after them are still
    // returned.
    EXPECT_EQ(Files({"/usr/bin/zoravi", "--=x", "/v/a.avi", "  ", "/v/b.avi"}),
              (std::vector<std::string>{"/v/a.avi", "/v/b.avi"}));
}

TEST(CommandLineFiles, TheReaderIsNotAdvanced)
{
    cmdline_rec reader;
    reader.Init({"/usr/bin/zoravi", "/v/a.avi"});
    // The position is saved before the call so that any advance by CommandLineFiles would show up.
    const size_t position = reader.position;
    EXPECT_EQ(CommandLineFiles(reader).size(), 1u);
    EXPECT_EQ(reader.position, position);
}

} // namespace
