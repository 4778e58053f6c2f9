// Operating-system services: the program's own folder and the search for
// programs on PATH.
#pragma once

#include <string>

// The folder of the running program file, ending in "/".
std::string Folder_App();

// Whether `path` names a regular file that this process may execute.
bool File_IsExecutable(const std::string& path);

// The full path of `name` found on PATH, or the empty text.
std::string FindOnPath(const std::string& name);
