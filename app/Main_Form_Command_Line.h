// The files named on the program's command line.
#pragma once

#include "os_utils.h"

#include <string>
#include <vector>

// The plain values of the command line, in order, from the reader's current
// position on; switches ("--name", "--name=value") and malformed items are
// left out. The reader itself is not advanced.
std::vector<std::string> CommandLineFiles(const cmdline_rec& reader);
