// A tagged value: empty, bool, 64-bit integer, real, text or bytes. The
// configuration tree and the row tables hold their values in it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using var_bytes = std::vector<uint8_t>;

// Raised by comparisons of values that cannot be compared (a text and a
// number, bytes and anything) and by conversions that cannot be made.
class variant_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Variant {
public:
    enum class Kind { Empty, Bool, Int, Real, Text, Bytes };

    Variant() = default;
    Variant(bool v) : value_(v) {}
    Variant(int v) : value_(int64_t(v)) {}
    Variant(unsigned v) : value_(int64_t(v)) {}
    Variant(long v) : value_(int64_t(v)) {}
    Variant(long long v) : value_(int64_t(v)) {}
    Variant(double v) : value_(v) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(var_bytes v) : value_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsEmpty() const { return kind() == Kind::Empty; }
    bool IsNumber() const { return kind() == Kind::Int || kind() == Kind::Real; }

    // The value as stored; asking for another kind raises variant_error.
    bool Bool() const;
    int64_t Int() const;
    double Real() const;
    const std::string& Text() const;
    const var_bytes& Bytes() const;

    // Conversions as a tagged value makes them: empty is 0, false or "",
    // true is -1 as a number, reals round halves to even, texts are read as
    // decimal numbers. What cannot convert raises variant_error.
    bool ToBool() const;
    int64_t ToInt() const;
    double ToReal() const;
    std::string ToText() const;

    // Equality of tagged values: numbers compare by value (3 equals 3.0),
    // texts byte by byte, bools with bools, empty only with empty. Values
    // that cannot be compared raise variant_error.
    static bool Equal(const Variant& a, const Variant& b);
    // Same kind and same stored value; never raises.
    bool Identical(const Variant& other) const { return value_ == other.value_; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, var_bytes> value_;
};
