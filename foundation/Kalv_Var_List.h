// A small table of rows of tagged values: lists of choices that carry data
// beside their text.
#pragma once

#include "Variant.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

using var_list_row = std::vector<Variant>;

struct var_list {
    static constexpr int32_t kMaxRows = 1048576;
    static constexpr int32_t kMaxCols = 1024;

    std::vector<var_list_row> rows; // [row][column]
    int32_t row_count = 0;
    int32_t col_count = 1;

    void Init(int32_t columns);
    void Clear();
    void SetSize(int32_t new_rows, int32_t columns);
    void AddRow(const std::vector<Variant>& values);
    void AddRowIf(bool flag, const std::vector<Variant>& values);
    // The first row from `start_row` on whose cell in `column` equals
    // `value`; `not_found` when there is none or the values cannot be
    // compared.
    int32_t FindRow(int32_t column, const Variant& value, int32_t not_found, int32_t start_row) const;
    Variant GetCell(int32_t key_column, const Variant& key, int32_t result_column, const Variant& def,
                    int32_t start_row) const;
};

// The number of bytes of a byte-array value; 0 for any other value.
int32_t Var_Bytes_Length(const Variant& value);
Variant Var_Bytes_From_Buffer(const void* buffer, int32_t size);
