/*
 * Collects a command line's plain values, walking a copy of the reader so the caller's position
 * never moves.
 */
#include "Main_Form_Command_Line.h"

std::vector<std::string> CommandLineFiles(const cmdline_rec& reader)
{
    std::vector<std::string> files;
    if (!reader.has_arguments)
        return files;
    cmdline_rec copy = reader;
    while (copy.Next())
        if (copy.switch_name.empty() && !copy.value.empty())
            files.push_back(copy.value);
    return files;
}
