/*
 * Implements the accessors, conversions and equality of the tagged value. The strict accessors
 * return the stored alternative or throw variant_error through Mismatch. The To* conversions
 * switch on kind() and drop through to Mismatch for anything they cannot turn into the wanted
 * type, so every failure surfaces as the same exception with a short label. Equal builds on the
 * accessors and on ToReal to compare across the two number kinds.
 */
#include "Variant.h"

#include "Basic.h"
#include "string_utils.h"

#include <charconv>
#include <cmath>

namespace {

// Being noreturn lets each accessor end straight after its failed get_if test with no return
// statement.
[[noreturn]] void Mismatch(const char* what)
{
    throw variant_error(std::string("Invalid variant type conversion (") + what + ")");
}

} // namespace

bool Variant::Bool() const
{
    if (auto p = std::get_if<bool>(&value_))
        return *p;
    Mismatch("bool");
}

int64_t Variant::Int() const
{
    if (auto p = std::get_if<int64_t>(&value_))
        return *p;
    Mismatch("int");
}

double Variant::Real() const
{
    if (auto p = std::get_if<double>(&value_))
        return *p;
    Mismatch("real");
}

const std::string& Variant::Text() const
{
    if (auto p = std::get_if<std::string>(&value_))
        return *p;
    Mismatch("str");
}

const var_bytes& Variant::Bytes() const
{
    if (auto p = std::get_if<var_bytes>(&value_))
        return *p;
    Mismatch("bin");
}

bool Variant::ToBool() const
{
    switch (kind()) {
    case Kind::Empty: return false;
    case Kind::Bool: return Bool();
    case Kind::Int: return Int() != 0;
    case Kind::Real: return Real() != 0;
    case Kind::Text:
        // Only "1", "0" and true/false in any ASCII case convert; any other text, such as "yes" or
        // " 1", falls through to Mismatch.
        if (Text() == "1" || SameTextAscii(Text(), "true"))
            return true;
        if (Text() == "0" || SameTextAscii(Text(), "false"))
            return false;
        break;
    case Kind::Bytes: break;
    }
    Mismatch("to bool");
}

int64_t Variant::ToInt() const
{
    switch (kind()) {
    case Kind::Empty: return 0;
    // True becomes -1, as the header states; ToReal gives the same number.
    case Kind::Bool: return Bool() ? -1 : 0;
    case Kind::Int: return Int();
    case Kind::Real: {
        // nearbyint uses the current rounding mode, halves to even by default: 2.5 gives 2, 3.5
        // gives 4. The range check keeps the cast defined; 2^63 is exactly a double but lies
        // outside int64_t, so it is excluded.
        double r = std::nearbyint(Real());
        if (std::isfinite(r) && r >= -9223372036854775808.0 && r < 9223372036854775808.0)
            return static_cast<int64_t>(r);
        break;
    }
    case Kind::Text: {
        std::string t = TrimCtl(Text());
        int64_t v = 0;
        // from_chars takes no leading '+', so it is stepped over. A lone "+" leaves an empty range
        // and fails.
        const char* b = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
        auto res = std::from_chars(b, t.data() + t.size(), v);
        // All characters must be used: "12" gives 12, while "12x" or "1.5" raises.
        if (!t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size())
            return v;
        break;
    }
    case Kind::Bytes: break;
    }
    Mismatch("to int");
}

double Variant::ToReal() const
{
    switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Bool: return Bool() ? -1 : 0;
    case Kind::Int: return static_cast<double>(Int());
    case Kind::Real: return Real();
    case Kind::Text:
        if (auto v = ParseReal(TrimCtl(Text())))
            return *v;
        break;
    case Kind::Bytes: break;
    }
    Mismatch("to real");
}

std::string Variant::ToText() const
{
    switch (kind()) {
    case Kind::Empty: return {};
    case Kind::Bool: return Bool() ? "True" : "False";
    case Kind::Int: return std::to_string(Int());
    case Kind::Real: {
        char buf[64];
        // Without a format, to_chars writes the shortest text that reads back to the same double,
        // so 0.1 gives "0.1"; 64 bytes hold any double.
        auto res = std::to_chars(buf, buf + sizeof buf, Real());
        return std::string(buf, res.ptr);
    }
    case Kind::Text: return Text();
    case Kind::Bytes: break;
    }
    Mismatch("to str");
}

bool Variant::Equal(const Variant& a, const Variant& b)
{
    const Kind ka = a.kind(), kb = b.kind();
    // Empty equals only empty; with one side empty no kind raises.
    if (ka == Kind::Empty || kb == Kind::Empty)
        return ka == kb;
    if (a.IsNumber() && b.IsNumber()) {
        if (ka == Kind::Int && kb == Kind::Int)
            return a.Int() == b.Int();
        // Two Ints compare exactly, so large integers that one double cannot tell apart stay
        // distinct. A mix of Int and Real compares as doubles, so 3 equals 3.0.
        return a.ToReal() == b.ToReal();
    }
    if (ka == Kind::Bool && kb == Kind::Bool)
        return a.Bool() == b.Bool();
    if (ka == Kind::Text && kb == Kind::Text)
        return a.Text() == b.Text();
    // Reached for bytes on either side and for mixed kinds, such as a text against a number or a
    // bool against a number.
    throw variant_error("Values of these kinds cannot be compared");
}
