// The output window's rules that need no window: which row of the format
// list gets selected, and the texts it builds.
#pragma once

#include "Kalv_Var_List.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The row to select for `row` in a list whose rows are profiles (true) or
// category headers (false): the row limited to the list, then the first
// profile row from it downward, else the last profile row of the list.
// -1 when the list holds no profile at all.
int32_t SelectFormatRow(const std::vector<bool>& selectable, int32_t row);

// A folder chosen in the folder picker, ending in "/" (the empty text stays
// empty).
std::string ChosenFolder(const std::string& folder);
// A row of the naming list: six blanks and the policy's name.
QString NamingRowText(const std::string& name);
// The row of the naming table (columns name, policy) whose policy is
// `policy`; row 0 when none is.
int32_t NamingRowOf(const var_list& naming, int32_t policy);
// "Delete output format "CAPTION"?"
QString DeleteFormatQuestion(const std::string& caption);
