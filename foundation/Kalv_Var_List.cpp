/*
 * Holds var_list, a table of Variant cells with row_count rows of col_count columns, clamped to
 * kMaxRows and to 1 .. kMaxCols, plus two helpers for byte variants. AddRow adds rows at the end,
 * and FindRow and GetCell look up a row by the value in one column.
 */
#include "Kalv_Var_List.h"

#include <algorithm>
#include <cstring>

void var_list::Init(int32_t columns)
{
    rows.clear();
    row_count = 0;
    // Columns are clamped to 1 .. kMaxCols, so a table always has at least one column.
    col_count = std::clamp(columns, 1, kMaxCols);
}

void var_list::Clear()
{
    SetSize(0, 0);
}

void var_list::SetSize(int32_t new_rows, int32_t columns)
{
    new_rows = std::clamp(new_rows, 0, kMaxRows);
    columns = std::clamp(columns, 1, kMaxCols);
    // Nothing changes when the clamped size is the same. Otherwise every row is resized: new cells
    // are default-constructed and cells past the new column count are dropped.
    if (new_rows == row_count && columns == col_count)
        return;
    rows.resize(static_cast<size_t>(new_rows));
    for (auto& row : rows)
        row.resize(static_cast<size_t>(columns));
    row_count = new_rows;
    col_count = columns;
}

void var_list::AddRow(const std::vector<Variant>& values)
{
    // A full table silently ignores the row. Values beyond col_count are dropped, and cells with
    // no value given keep their default.
    if (row_count >= kMaxRows)
        return;
    SetSize(row_count + 1, col_count);
    var_list_row& row = rows.back();
    size_t i = 0;
    for (const Variant& v : values) {
        if (i >= row.size())
            break;
        row[i++] = v;
    }
}

void var_list::AddRowIf(bool flag, const std::vector<Variant>& values)
{
    if (flag)
        AddRow(values);
}

int32_t var_list::FindRow(int32_t column, const Variant& value, int32_t not_found, int32_t start_row) const
{
    if (column < 0 || column >= col_count)
        return not_found;
    // A variant_error raised by Variant::Equal ends the search with not_found, even if a later row
    // would match.
    try {
        for (int32_t r = std::max(start_row, 0); r < row_count; ++r)
            if (Variant::Equal(rows[static_cast<size_t>(r)][static_cast<size_t>(column)], value))
                return r;
    } catch (const variant_error&) {
    }
    return not_found;
}

Variant var_list::GetCell(int32_t key_column, const Variant& key, int32_t result_column, const Variant& def,
                          int32_t start_row) const
{
    // def comes back when no row from start_row on matches, or when result_column is out of range.
    int32_t r = FindRow(key_column, key, -1, start_row);
    if (r < 0 || result_column < 0 || result_column >= col_count)
        return def;
    return rows[static_cast<size_t>(r)][static_cast<size_t>(result_column)];
}

int32_t Var_Bytes_Length(const Variant& value)
{
    return value.kind() == Variant::Kind::Bytes ? static_cast<int32_t>(value.Bytes().size()) : 0;
}

Variant Var_Bytes_From_Buffer(const void* buffer, int32_t size)
{
    // A negative size gives no bytes. With a null buffer the bytes are sized but nothing is copied
    // into them.
    var_bytes bytes(static_cast<size_t>(std::max(size, 0)));
    if (!bytes.empty() && buffer)
        std::memcpy(bytes.data(), buffer, bytes.size());
    return Variant(std::move(bytes));
}
