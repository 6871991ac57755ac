/*
 * Converts between command-line literals and VARIANTs, and formats results for printing. On the
 * way in, TypeValue lets the declared parameter type decide how a token is read, and words its
 * refusals with DescribeType. On the way out, FormatValue prints a VARIANT, following by-reference
 * ones to their target, and FormatEvent builds an event line from it. Strings are printed through
 * QuoteString, so they appear in the same form in which they are typed.
 */
#include "AutomateValues.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace automate {

namespace {

// Keeps a number that is out of range apart from text that is no number, so that TypeValue can
// give different messages.
enum class NumberFit { Ok, NotANumber, TooLarge };

// The whole text must be a decimal number: 12x and +5 are NotANumber, 3000000000 is TooLarge.
NumberFit ParseInt32(const std::string& text, int32_t* out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, 10);
    if (ec == std::errc::result_out_of_range) return NumberFit::TooLarge;
    if (ec != std::errc() || end != text.data() + text.size()) return NumberFit::NotANumber;
    return NumberFit::Ok;
}

NumberFit ParseReal(const std::string& text, double* out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    if (ec == std::errc::result_out_of_range) return NumberFit::TooLarge;
    if (ec != std::errc() || end != text.data() + text.size()) return NumberFit::NotANumber;
    return NumberFit::Ok;
}

std::string Shown(const ValueToken& token)
{
    return token.quoted ? QuoteString(token.text) : token.text;
}

bool Refuse(const ValueToken& token, VARTYPE vt, std::string* error)
{
    *error = Shown(token) + " is not " + DescribeType(vt);
    return false;
}

// 17 significant digits are enough to read back the same double, at the price of 0.1 printing as
// 0.10000000000000001. The longest result has 24 characters and fits the buffer.
std::string FormatReal(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string FormatObject(const void* p)
{
    return p ? "<object>" : "null";
}

}  // namespace

// The phrases complete "... is not", as in: 5 is not a string in double quotes.
std::string DescribeType(VARTYPE vt)
{
    switch (vt) {
        case VT_I4:
            return "an integer";
        case VT_R8:
            return "a real";
        case VT_BOOL:
            return "a boolean (true, false, -1 or 0)";
        case VT_BSTR:
            return "a string in double quotes";
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return "an object (only null can be given)";
        case VT_VARIANT:
            return "a value";
        default:
            return "a value of type " + std::to_string(vt);
    }
}

bool TypeValue(const ValueToken& token, VARTYPE vt, VARIANT* out, std::string* error)
{
    // Quotes make a token a string for good: "5" is refused for an integer parameter, and a
    // VARIANT parameter receives it as a string.
    if (token.quoted) {
        if (vt != VT_BSTR && vt != VT_VARIANT) return Refuse(token, vt, error);
        *out = VARIANT::Str(token.text);
        return true;
    }
    const std::string& text = token.text;
    switch (vt) {
        case VT_I4: {
            int32_t n = 0;
            switch (ParseInt32(text, &n)) {
                case NumberFit::Ok:
                    *out = VARIANT::I4(n);
                    return true;
                case NumberFit::TooLarge:
                    *error = text + " does not fit a 32-bit integer";
                    return false;
                case NumberFit::NotANumber:
                    return Refuse(token, vt, error);
            }
            return false;
        }
        case VT_R8: {
            double d = 0;
            switch (ParseReal(text, &d)) {
                case NumberFit::Ok:
                    *out = VARIANT::R8(d);
                    return true;
                case NumberFit::TooLarge:
                    *error = text + " does not fit a real";
                    return false;
                case NumberFit::NotANumber:
                    return Refuse(token, vt, error);
            }
            return false;
        }
        // Only these four spellings count; 1 is refused, as a true VARIANT boolean is -1.
        case VT_BOOL:
            if (text == "true" || text == "-1") {
                *out = VARIANT::Bool(true);
                return true;
            }
            if (text == "false" || text == "0") {
                *out = VARIANT::Bool(false);
                return true;
            }
            return Refuse(token, vt, error);
        // Quoted tokens were handled above, so a bare word arrives here and is refused.
        case VT_BSTR:
            return Refuse(token, vt, error);
        case VT_DISPATCH:
            if (text != "null") return Refuse(token, vt, error);
            *out = VARIANT::Dispatch(nullptr);
            return true;
        case VT_UNKNOWN:
            if (text != "null") return Refuse(token, vt, error);
            *out = VARIANT::Unknown(nullptr);
            return true;
        // The parameter accepts several types, so the spelling decides. The integer attempt
        // precedes the real one: 5 becomes I4, 5.0 becomes R8, and 3000000000, too large for 32
        // bits, becomes R8 too. Here -1 and 0 are integers, not booleans.
        case VT_VARIANT: {
            if (text == "true" || text == "false") {
                *out = VARIANT::Bool(text == "true");
                return true;
            }
            if (text == "null") {
                *out = VARIANT::Dispatch(nullptr);
                return true;
            }
            int32_t n = 0;
            if (ParseInt32(text, &n) == NumberFit::Ok) {
                *out = VARIANT::I4(n);
                return true;
            }
            double d = 0;
            if (ParseReal(text, &d) == NumberFit::Ok) {
                *out = VARIANT::R8(d);
                return true;
            }
            return Refuse(token, vt, error);
        }
        default:
            *error = "parameters of type " + std::to_string(vt) + " cannot be given";
            return false;
    }
}

std::string FormatValue(const VARIANT& value)
{
    const bool byRef = (value.vt & VT_BYREF) != 0;
    const VARTYPE type = value.vt & VT_TYPEMASK;
    // Must precede the switch, whose by-reference branches dereference the pointer.
    if (byRef && !value.byref) return "null";
    switch (type) {
        case VT_EMPTY:
            return "empty";
        case VT_NULL:
            return "null";
        case VT_I2:
            return std::to_string(byRef ? *static_cast<const int16_t*>(value.byref) : value.iVal);
        case VT_I4:
        case VT_INT:
        case VT_ERROR:
        case VT_HRESULT:
            return std::to_string(byRef ? *static_cast<const int32_t*>(value.byref) : value.lVal);
        case VT_UI1:
            return std::to_string(byRef ? *static_cast<const uint8_t*>(value.byref) : value.bVal);
        case VT_UI2:
            // iVal is signed, so without the cast 65535 would print as -1. The 64-bit unsigned
            // case casts for the same reason.
            return std::to_string(byRef ? *static_cast<const uint16_t*>(value.byref)
                                        : static_cast<uint16_t>(value.iVal));
        case VT_UI4:
        case VT_UINT:
            return std::to_string(byRef ? *static_cast<const uint32_t*>(value.byref) : value.ulVal);
        case VT_I8:
            return std::to_string(byRef ? *static_cast<const int64_t*>(value.byref) : value.llVal);
        case VT_UI8:
            return std::to_string(byRef ? *static_cast<const uint64_t*>(value.byref)
                                        : static_cast<uint64_t>(value.llVal));
        case VT_R4:
            return FormatReal(byRef ? *value.pfltVal : value.fltVal);
        case VT_R8:
            return FormatReal(byRef ? *value.pdblVal : value.dblVal);
        case VT_BOOL:
            // Any nonzero value prints as true, not just -1.
            return (byRef ? *value.pboolVal : value.boolVal) ? "true" : "false";
        case VT_BSTR:
            return QuoteString((byRef ? *value.pbstrVal : value.bstrVal).ToUtf8());
        case VT_DISPATCH:
            return FormatObject(byRef ? *value.ppdispVal : value.pdispVal);
        case VT_UNKNOWN:
            return FormatObject(byRef ? *value.ppunkVal : value.punkVal);
        case VT_VARIANT:
            // Prints the VARIANT pointed to, at the cost of one recursion per level of reference.
            if (byRef) return FormatValue(*value.pvarVal);
            break;
        default:
            break;
    }
    // Shows the full type word with its flags, so a by-reference VT_DATE gives 16384 + 7 = 16391.
    return "<type " + std::to_string(value.vt) + ">";
}

std::string FormatEvent(const DispMember* member, DISPID id, const DISPPARAMS* params)
{
    std::string line = "event ";
    line += member ? std::string(member->name) : std::to_string(id);
    line += '(';
    if (params && params->rgvarg) {
        // DISPPARAMS holds arguments in reverse, so with three of them the indexes run 2, 1, 0 to
        // print them in declared order. Using i - 1 keeps the unsigned counter from wrapping below
        // zero.
        for (UINT i = params->cArgs; i > 0; --i) {
            if (i != params->cArgs) line += ", ";
            line += FormatValue(params->rgvarg[i - 1]);
        }
    }
    line += ')';
    return line;
}

// Two lower-case digits per byte, high half first and without separators: 0x0A gives 0a, and no
// bytes give an empty string.
std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// The cast gives %X the unsigned argument it expects; a failure code such as E_FAIL prints as
// 0x80004005.
std::string FormatHresult(HRESULT hr)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

}  // namespace automate
