/*
 * Holds the output window's rules that need no widget: which format row gets selected when a row
 * may be a category header, and the folder, naming-row and delete-question texts the window shows.
 */
#include "Output_Form_Rules.h"

#include "Output_Form_Texts.h"
#include "string_utils.h"

#include <algorithm>

int32_t SelectFormatRow(const std::vector<bool>& selectable, int32_t row)
{
    const int32_t n = static_cast<int32_t>(selectable.size());
    if (n == 0)
        return -1;
    row = std::clamp(row, 0, n - 1);
    for (int32_t i = row; i < n; ++i)
        if (selectable[static_cast<size_t>(i)])
            return i;
    // Nothing selectable from `row` down, so search back from the end: for rows header, profile,
    // header and row 2, the downward loop finds nothing and this loop returns 1.
    for (int32_t i = n - 1; i >= 0; --i)
        if (selectable[static_cast<size_t>(i)])
            return i;
    return -1;
}

std::string ChosenFolder(const std::string& folder)
{
    return AppendCharIfMissing(folder, '/');
}

QString NamingRowText(const std::string& name)
{
    return output_texts::kIndent + QString::fromStdString(name);
}

int32_t NamingRowOf(const var_list& naming, int32_t policy)
{
    return naming.FindRow(1, Variant(policy), 0, 0);
}

QString DeleteFormatQuestion(const std::string& caption)
{
    return output_texts::kAskDeletePrefix + ('"' + QString::fromStdString(caption) + '"') +
           output_texts::kAskDeleteSuffix;
}
