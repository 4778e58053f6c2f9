/*
 * Checks the rules of `Variant`: numbers compare across int and real, while text against number,
 * bool against number, or any bytes throws. It also covers the `var_list` table. `Init` sets the
 * column count, clamped to 1..1024, and drops the rows. Rows are padded to the column count, and
 * `SetSize` keeps the cells that still fit. `FindRow` and `GetCell` search one column.
 */
#include "Kalv_Var_List.h"
#include "Variant.h"

#include <gtest/gtest.h>

namespace {

TEST(Variant, Equality)
{
    EXPECT_TRUE(Variant::Equal(3, 3.0));
    EXPECT_TRUE(Variant::Equal(3.0, 3));
    // Text compares case-sensitively. An empty variant equals only another empty one, never 0 or
    // "".
    EXPECT_FALSE(Variant::Equal(3, 4));
    EXPECT_TRUE(Variant::Equal(int64_t(1) << 40, int64_t(1) << 40));
    EXPECT_TRUE(Variant::Equal("Web", "Web"));
    EXPECT_FALSE(Variant::Equal("Web", "web"));
    EXPECT_TRUE(Variant::Equal(true, true));
    EXPECT_TRUE(Variant::Equal(Variant(), Variant()));
    EXPECT_FALSE(Variant::Equal(Variant(), 0));
    EXPECT_FALSE(Variant::Equal("", Variant()));
    EXPECT_THROW(Variant::Equal("3", 3), variant_error);
    EXPECT_THROW(Variant::Equal(true, 1), variant_error);
    EXPECT_THROW(Variant::Equal(var_bytes{1}, var_bytes{1}), variant_error);
}

TEST(Variant, Conversions)
{
    EXPECT_EQ(Variant(2.5).ToInt(), 2);
    // Halves round to even: 2.5 becomes 2 and 3.5 becomes 4. True converts to -1, and text is
    // trimmed before parsing.
    EXPECT_EQ(Variant(3.5).ToInt(), 4);
    EXPECT_EQ(Variant(true).ToInt(), -1);
    EXPECT_EQ(Variant(" 12 ").ToInt(), 12);
    EXPECT_EQ(Variant().ToInt(), 0);
    EXPECT_THROW(Variant("12abc").ToInt(), variant_error);
    EXPECT_THROW(Variant(1e300).ToInt(), variant_error);
    EXPECT_EQ(Variant("2.5").ToReal(), 2.5);
    EXPECT_EQ(Variant(7).ToText(), "7");
    EXPECT_EQ(Variant(0.1).ToText(), "0.1");
    EXPECT_TRUE(Variant(5).ToBool());
    EXPECT_THROW(Variant(var_bytes{}).ToText(), variant_error);
    // `Text()` only reads a variant that already holds text, whereas `ToText` converts.
    EXPECT_THROW(Variant(5).Text(), variant_error);
}

TEST(VarList, SizesAndRows)
{
    var_list t;
    t.row_count = 77; // whatever the record held
    // `Init` resets `row_count` whatever it held. Zero columns becomes 1, and 5000 is clamped to
    // 1024.
    t.Init(0);
    EXPECT_EQ(t.col_count, 1);
    EXPECT_EQ(t.row_count, 0);
    t.Init(5000);
    EXPECT_EQ(t.col_count, 1024);

    t.Init(3);
    t.AddRow({"Mobile", 3});
    EXPECT_EQ(t.row_count, 1);
    // A row given fewer values is filled out with empty cells.
    EXPECT_TRUE(t.rows[0][2].IsEmpty());
    t.AddRowIf(false, {"never"});
    t.AddRowIf(true, {"Web", 4});
    EXPECT_EQ(t.row_count, 2);

    // Cells inside the new size keep their values, and cells added by growing are empty.
    t.SetSize(2, 3);
    EXPECT_TRUE(t.rows[1][0].Identical(Variant("Web")));
    t.SetSize(3, 5);
    EXPECT_TRUE(t.rows[0][0].Identical(Variant("Mobile")));
    EXPECT_TRUE(t.rows[1][1].Identical(Variant(4)));
    EXPECT_TRUE(t.rows[2][4].IsEmpty());
    t.SetSize(1, 1);
    EXPECT_TRUE(t.rows[0][0].Identical(Variant("Mobile")));
    // Negative rows become 0 and zero columns become 1.
    t.SetSize(-5, 0);
    EXPECT_EQ(t.row_count, 0);
    EXPECT_EQ(t.col_count, 1);
    t.Clear();
    EXPECT_EQ(t.row_count, 0);
}

TEST(VarList, FindAndGet)
{
    var_list t;
    t.Init(2);
    t.AddRow({"Mobile", 3});
    t.AddRow({"Web", 4});
    EXPECT_EQ(t.FindRow(1, 3, -1, 0), 0);
    EXPECT_EQ(t.FindRow(1, 3.0, -1, 0), 0);
    // The last argument is the starting row: 1 skips row 0, 5 is past the end, and a negative
    // start still reaches row 1.
    EXPECT_EQ(t.FindRow(1, 3, -1, 1), -1);
    EXPECT_EQ(t.FindRow(1, 3, -1, 5), -1);
    EXPECT_EQ(t.FindRow(1, 4, -7, -3), 1);
    EXPECT_EQ(t.FindRow(0, "Web", -1, 0), 1);
    // A text against numbers cannot be compared: not found, nothing raised.
    EXPECT_EQ(t.FindRow(1, "3", -1, 0), -1);
    // A column past the table finds nothing.
    EXPECT_EQ(t.FindRow(9, 3, -1, 0), -1);
    // Finds the row whose column 1 holds 4 and returns its column 0. With no match, as for 5, the
    // default is returned.
    EXPECT_TRUE(t.GetCell(1, 4, 0, "none", 0).Identical(Variant("Web")));
    EXPECT_TRUE(t.GetCell(1, 5, 0, "none", 0).Identical(Variant("none")));
}

TEST(VarList, FullTableTakesNoMoreRows)
{
    var_list t;
    t.Init(1);
    t.SetSize(var_list::kMaxRows, 1);
    // A table already at `kMaxRows` ignores `AddRow`, so the last row stays empty.
    t.AddRow({1});
    EXPECT_EQ(t.row_count, var_list::kMaxRows);
    EXPECT_TRUE(t.rows.back()[0].IsEmpty());
}

TEST(VarBytes, FromBufferAndLength)
{
    const uint8_t data[16] = {1, 2, 3};
    // All 16 bytes are copied, including the zeros after the first three.
    Variant v = Var_Bytes_From_Buffer(data, 16);
    EXPECT_EQ(Var_Bytes_Length(v), 16);
    EXPECT_EQ(v.Bytes()[2], 3);
    // Any variant that is not bytes has length 0.
    EXPECT_EQ(Var_Bytes_Length(Variant(16)), 0);
    EXPECT_EQ(Var_Bytes_Length(Var_Bytes_From_Buffer(nullptr, 0)), 0);
}

} // namespace
