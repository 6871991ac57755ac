// VARIANT ownership and the automation coercions.
#include "com/variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "com/dispatch.h"

namespace {

// Returns the one reference a VARIANT may own, or null. The comparison is exact, so VT_BYREF |
// VT_DISPATCH does not match and by-reference forms are neither counted nor released. A
// VT_DISPATCH holding a null pointer also yields null.
IUnknown* HeldObject(const VARIANT& v)
{
    if (v.vt == VT_DISPATCH) return v.pdispVal;
    if (v.vt == VT_UNKNOWN) return v.punkVal;
    return nullptr;
}

// Copies all eight bytes of the union, whichever member is in use, so callers need no switch on
// the type. It touches neither reference counts nor bstrVal; each caller has to settle ownership
// itself.
void CopyUnion(VARIANT& to, const VARIANT& from)
{
    std::memcpy(static_cast<void*>(&to.llVal), &from.llVal, sizeof(int64_t));
}

}  // namespace

VARIANT::VARIANT(const VARIANT& o) : llVal(0)
{
    vt = o.vt;
    CopyUnion(*this, o);
    if (vt == VT_BSTR) bstrVal = o.bstrVal;
    // The raw copy has duplicated the pointer, so this copy needs its own reference; without it,
    // both destructors would release the same one.
    if (IUnknown* p = HeldObject(*this)) p->AddRef();
}

VARIANT::VARIANT(VARIANT&& o) noexcept : llVal(0)
{
    vt = o.vt;
    CopyUnion(*this, o);
    if (vt == VT_BSTR) bstrVal = std::move(o.bstrVal);
    // The reference moved along with the bits, with no AddRef. The source must become VT_EMPTY, or
    // its destructor would release an object that now belongs to this variant.
    o.vt = VT_EMPTY;
    o.llVal = 0;
    o.bstrVal.Clear();
}

VARIANT& VARIANT::operator=(const VARIANT& o)
{
    // The copy is complete, with its own reference and string, before the move assignment releases
    // the old value. An o that lives inside the object held here is therefore read while it still
    // exists.
    if (this != &o) *this = VARIANT(o);
    return *this;
}

VARIANT& VARIANT::operator=(VARIANT&& o) noexcept
{
    if (this == &o) return *this;
    // Take the value first: o may be owned by the object we are about to release.
    VARIANT taken(std::move(o));
    Clear();
    vt = taken.vt;
    CopyUnion(*this, taken);
    if (vt == VT_BSTR) bstrVal = std::move(taken.bstrVal);
    // The destructor of taken calls Clear on return. Left as VT_DISPATCH or VT_UNKNOWN, it would
    // drop the reference just handed to this variant.
    taken.vt = VT_EMPTY;
    taken.llVal = 0;
    return *this;
}

void VARIANT::Clear()
{
    // The pointer is saved and the fields emptied before the release, so a nested Clear on this
    // variant finds VT_EMPTY and cannot release the object twice.
    IUnknown* held = HeldObject(*this);
    vt = VT_EMPTY;
    llVal = 0;
    bstrVal.Clear();
    // Released last: the object's destructor may look at this variant again.
    if (held) held->Release();
}

VARIANT VARIANT::I4(int32_t v)
{
    VARIANT r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

VARIANT VARIANT::R8(double v)
{
    VARIANT r;
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
}

VARIANT VARIANT::Bool(bool v)
{
    VARIANT r;
    r.vt = VT_BOOL;
    // Stores the automation values -1 and 0, not the C++ 1 and 0; ToNumber later reads this field
    // as a plain integer.
    r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

VARIANT VARIANT::Str(BSTR v)
{
    VARIANT r;
    r.vt = VT_BSTR;
    r.bstrVal = std::move(v);
    return r;
}

VARIANT VARIANT::Dispatch(IDispatch* p)
{
    VARIANT r;
    r.vt = VT_DISPATCH;
    r.pdispVal = p;
    if (p) p->AddRef();
    return r;
}

VARIANT VARIANT::Unknown(IUnknown* p)
{
    VARIANT r;
    r.vt = VT_UNKNOWN;
    r.punkVal = p;
    if (p) p->AddRef();
    return r;
}

namespace {
// Tags a caller's pointer with VT_BYREF: VT_I4 becomes 0x4000 | 3 = 0x4003. Nothing is copied or
// counted, so the pointed-to storage must outlive every use of the variant and of its copies.
template <class P>
VARIANT MakeByRef(VARTYPE type, P* p)
{
    VARIANT r;
    r.vt = VT_BYREF | type;
    r.byref = p;
    return r;
}
}  // namespace

VARIANT VARIANT::ByRef(int32_t* p)
{
    return MakeByRef(VT_I4, p);
}
VARIANT VARIANT::ByRef(double* p)
{
    return MakeByRef(VT_R8, p);
}
VARIANT VARIANT::ByRef(VARIANT_BOOL* p)
{
    return MakeByRef(VT_BOOL, p);
}
VARIANT VARIANT::ByRef(BSTR* p)
{
    return MakeByRef(VT_BSTR, p);
}
VARIANT VARIANT::ByRef(IDispatch** p)
{
    return MakeByRef(VT_DISPATCH, p);
}

void VariantInit(VARIANT* v)
{
    // Our VARIANT always owns its value, so starting afresh must release it.
    if (v) v->Clear();
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v) return E_INVALIDARG;
    v->Clear();
    return S_OK;
}

// Copies the variant as it stands: a by-reference source gives a second reference to the same
// storage. VariantChangeType, by contrast, reads through to the value. Copying a variant onto
// itself does nothing.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src) return E_INVALIDARG;
    *dest = *src;
    return S_OK;
}

namespace {

// A by-value copy of what src holds, following VT_BYREF (and VT_BYREF|VT_VARIANT).
HRESULT ReadThrough(const VARIANT& src, VARIANT& out, int depth = 0)
{
    if (!(src.vt & VT_BYREF)) {
        out = src;
        return S_OK;
    }
    if (!src.byref) return E_INVALIDARG;
    // Masks off the flag bit to get the element type, for example 0x4003 & 0x0FFF = 3, VT_I4.
    const VARTYPE base = src.vt & VT_TYPEMASK;
    if (base == VT_VARIANT) {
        if (depth > 0) return DISP_E_BADVARTYPE;  // a VARIANT by reference to another is malformed
        // One level of VT_VARIANT is followed. The inner variant may hold a value or be a
        // reference to a scalar, string or object, which the second call resolves.
        return ReadThrough(*src.pvarVal, out, depth + 1);
    }
    // The type of v stays VT_EMPTY until the payload is complete, so the early return for an
    // unsupported type has nothing to release and leaves out untouched.
    VARIANT v;
    switch (base) {
        case VT_I2:
        case VT_UI2:
            v.iVal = *static_cast<const int16_t*>(src.byref);
            break;
        case VT_UI1:
            v.bVal = *static_cast<const uint8_t*>(src.byref);
            break;
        case VT_I4:
        case VT_INT:
            v.lVal = *src.plVal;
            break;
        case VT_UI4:
        case VT_UINT:
            v.ulVal = *static_cast<const uint32_t*>(src.byref);
            break;
        case VT_ERROR:
        case VT_HRESULT:
            v.scode = *static_cast<const HRESULT*>(src.byref);
            break;
        case VT_I8:
        case VT_UI8:
            v.llVal = *static_cast<const int64_t*>(src.byref);
            break;
        case VT_R4:
            v.fltVal = *src.pfltVal;
            break;
        case VT_R8:
            v.dblVal = *src.pdblVal;
            break;
        case VT_BOOL:
            v.boolVal = *src.pboolVal;
            break;
        case VT_BSTR:
            v.bstrVal = *src.pbstrVal;
            break;
        case VT_DISPATCH:
            v.pdispVal = *src.ppdispVal;
            // The caller's storage keeps its own reference; v needs another because its
            // destructor, or that of the variant it is moved into, will release one.
            if (v.pdispVal) v.pdispVal->AddRef();
            break;
        case VT_UNKNOWN:
            v.punkVal = *src.ppunkVal;
            if (v.punkVal) v.punkVal->AddRef();
            break;
        default:
            return DISP_E_BADVARTYPE;
    }
    v.vt = base;
    out = std::move(v);
    return S_OK;
}

// A number on its way between two automation types.
struct Number {
    // The kind selects which one of s, u and d holds the value; the other two carry no meaning.
    // The defaults describe a signed zero, which is what ToNumber returns for VT_EMPTY.
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0.0;
};

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Strips blanks at both ends and narrows to char for std::from_chars. A character above 0x7F
// clears ok, whereas a blank text returns an empty string with ok still true, so callers must
// check both. Blanks in the middle stay.
std::string TrimmedAscii(const std::u16string& text, bool* ok)
{
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    std::string out;
    *ok = true;
    for (size_t i = b; i < e; ++i) {
        if (text[i] > 0x7F) {
            *ok = false;
            return {};
        }
        out.push_back(static_cast<char>(text[i]));
    }
    return out;
}

// Folds only A to Z, so the result does not depend on the process locale.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Parses a number in the C locale, whatever the process's locale: digits with an optional
// sign, fraction and exponent, blanks around it allowed.
HRESULT ParseNumber(const BSTR& text, Number& out)
{
    bool ascii = false;
    std::string s = TrimmedAscii(text.Str(), &ascii);
    if (!ascii || s.empty()) return DISP_E_TYPEMISMATCH;
    bool negative = false;
    std::string_view body = s;
    // The sign is taken off by hand because std::from_chars accepts no leading plus, and no minus
    // for unsigned types. The magnitude can then use the full unsigned 64-bit range.
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) return DISP_E_TYPEMISMATCH;
    for (char c : body)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return DISP_E_TYPEMISMATCH;  // also keeps out "inf", "nan" and hex

    // Whole numbers keep all 64 bits.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
    // The integer reading counts only if it used the whole text. "12.5" stops at the point and
    // "1e3" at the e, so both go on to the floating-point parse, as do integers too large for 64
    // bits.
    if (ec == std::errc() && end == body.data() + body.size()) {
        if (!negative) {
            // Signed is preferred whenever the value fits: 9223372036854775807 is Signed, while
            // 9223372036854775808 is Unsigned.
            if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                out.kind = Number::Signed;
                out.s = static_cast<int64_t>(magnitude);
            } else {
                out.kind = Number::Unsigned;
                out.u = magnitude;
            }
            return S_OK;
        }
        // A magnitude of 2^63 is allowed because INT64_MIN has no positive counterpart. It is
        // returned directly, since casting 2^63 to int64_t and negating it would overflow.
        if (magnitude <= uint64_t(1) << 63) {
            out.kind = Number::Signed;
            out.s =
                magnitude == uint64_t(1) << 63 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
            return S_OK;
        }
    }
    double d = 0.0;
    auto [dend, dec] = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
    // Leftover text is tested before the range: "1.5.2" stops at the second point and is a type
    // mismatch, while "1e999" is consumed whole and reported as an overflow.
    if (dend != body.data() + body.size()) return DISP_E_TYPEMISMATCH;
    if (dec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (dec != std::errc()) return DISP_E_TYPEMISMATCH;
    out.kind = Number::Real;
    out.d = negative ? -d : d;
    return S_OK;
}

// The numeric value of a by-value scalar; DISP_E_TYPEMISMATCH for objects and the like.
HRESULT ToNumber(const VARIANT& v, Number& out)
{
    out = Number{};
    switch (v.vt) {
        case VT_EMPTY:
            return S_OK;
        case VT_I2:
            out.s = v.iVal;
            return S_OK;
        case VT_I4:
        case VT_INT:
            out.s = v.lVal;
            return S_OK;
        case VT_I8:
            out.s = v.llVal;
            return S_OK;
        case VT_BOOL:
            // VARIANT_TRUE is -1, so True becomes -1 as a number, and converting it to an unsigned
            // type ends in DISP_E_OVERFLOW.
            out.s = v.boolVal;
            return S_OK;
        case VT_UI1:
            out.kind = Number::Unsigned;
            out.u = v.bVal;
            return S_OK;
        case VT_UI2:
            out.kind = Number::Unsigned;
            // The field is signed; going through uint16_t prevents sign extension, so a stored -1
            // reads as 65535.
            out.u = static_cast<uint16_t>(v.iVal);
            return S_OK;
        case VT_UI4:
        case VT_UINT:
            out.kind = Number::Unsigned;
            out.u = v.ulVal;
            return S_OK;
        case VT_UI8:
            out.kind = Number::Unsigned;
            out.u = static_cast<uint64_t>(v.llVal);
            return S_OK;
        case VT_R4:
            out.kind = Number::Real;
            out.d = v.fltVal;
            return S_OK;
        case VT_R8:
            out.kind = Number::Real;
            out.d = v.dblVal;
            return S_OK;
        case VT_BSTR:
            return ParseNumber(v.bstrVal, out);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Narrows to an integer in [lo, hi]; reals round half to even, as automation does.
HRESULT ToInteger(const Number& n, int64_t lo, uint64_t hi, int64_t* s, uint64_t* u)
{
    switch (n.kind) {
        case Number::Signed:
            // The sign is tested before the cast, because a negative s cast to uint64_t would look
            // like a huge value and fail against hi.
            if (n.s < lo || (n.s > 0 && static_cast<uint64_t>(n.s) > hi)) return DISP_E_OVERFLOW;
            *s = n.s;
            *u = static_cast<uint64_t>(n.s);
            return S_OK;
        case Number::Unsigned:
            if (n.u > hi) return DISP_E_OVERFLOW;
            *s = static_cast<int64_t>(n.u);
            *u = n.u;
            return S_OK;
        case Number::Real: {
            // NaN compares false with both bounds and would pass the range test below; infinities
            // are caught there.
            if (std::isnan(n.d)) return DISP_E_OVERFLOW;
            // Rounding comes before the range test. For VT_UI1, 255.4 becomes 255 and fits, while
            // 255.5 becomes 256 and overflows. Ties go to even, so 2.5 gives 2 and 3.5 gives 4,
            // under the default floating-point rounding mode.
            const double r = std::nearbyint(n.d);
            // Both bounds are exact in a double: lo is 0 or -2^n, hi + 1 is 2^n (for 64 bits the cast rounds to it).
            if (r < static_cast<double>(lo) || r >= static_cast<double>(hi) + 1.0) return DISP_E_OVERFLOW;
            // Negative values must be cast through int64_t, since converting a negative double to
            // an unsigned type is undefined. The others go through uint64_t because they may
            // exceed INT64_MAX.
            if (r < 0) {
                *s = static_cast<int64_t>(r);
                *u = static_cast<uint64_t>(*s);
            } else {
                *u = static_cast<uint64_t>(r);
                *s = static_cast<int64_t>(*u);
            }
            return S_OK;
        }
    }
    return DISP_E_TYPEMISMATCH;
}

// Integers beyond 2^53 may be rounded to the nearest double here.
double ToDouble(const Number& n)
{
    switch (n.kind) {
        case Number::Signed:
            return static_cast<double>(n.s);
        case Number::Unsigned:
            return static_cast<double>(n.u);
        case Number::Real:
            return n.d;
    }
    return 0.0;
}

// Writes up to the given number of significant digits, independent of locale. Callers pass 7 for
// float and 15 for double, which hides binary noise: 0.1 + 0.2 prints as 0.3. A large value such
// as 1e20 prints as 1E+20.
BSTR FormatReal(double d, int precision)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, precision);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return BSTR::FromUtf8(text);
}

HRESULT ToString(const VARIANT& v, BSTR& out)
{
    switch (v.vt) {
        case VT_EMPTY:
            out = BSTR(u"");
            return S_OK;
        case VT_BSTR:
            out = v.bstrVal;
            return S_OK;
        // Handled before the numeric path, which would print True as -1.
        case VT_BOOL:
            out = BSTR(v.boolVal ? u"True" : u"False");
            return S_OK;
        case VT_R4:
            out = FormatReal(v.fltVal, 7);
            return S_OK;
        case VT_R8:
            out = FormatReal(v.dblVal, 15);
            return S_OK;
        default:
            break;
    }
    Number n;
    if (FAILED(ToNumber(v, n))) return DISP_E_TYPEMISMATCH;
    // Reals and strings have returned above, so only Signed and Unsigned numbers get here and d
    // need not be considered.
    out = BSTR::FromUtf8(n.kind == Number::Unsigned ? std::to_string(n.u) : std::to_string(n.s));
    return S_OK;
}

HRESULT ToBool(const VARIANT& v, VARIANT_BOOL& out)
{
    if (v.vt == VT_BSTR) {
        bool ascii = false;
        const std::string s = TrimmedAscii(v.bstrVal.Str(), &ascii);
        if (ascii && EqualsNoCase(s, "true")) {
            out = VARIANT_TRUE;
            return S_OK;
        }
        if (ascii && EqualsNoCase(s, "false")) {
            out = VARIANT_FALSE;
            return S_OK;
        }
    }
    // Other strings must parse as numbers: "0" is false, "0.5" is true because nothing is rounded,
    // and "yes" fails with DISP_E_TYPEMISMATCH.
    Number n;
    HRESULT hr = ToNumber(v, n);
    if (FAILED(hr)) return hr;
    bool value = n.kind == Number::Signed ? n.s != 0 : n.kind == Number::Unsigned ? n.u != 0 : n.d != 0.0;
    out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ToObject(const VARIANT& v, VARTYPE to, VARIANT& out)
{
    IUnknown* held = nullptr;
    if (v.vt == VT_DISPATCH)
        held = v.pdispVal;
    else if (v.vt == VT_UNKNOWN)
        held = v.punkVal;
    else if (v.vt != VT_EMPTY)
        return DISP_E_TYPEMISMATCH;
    // Clears out before v is read again, so the two must be different variants.
    out.Clear();
    if (v.vt == to) {
        out = v;
        return S_OK;
    }
    // QueryInterface returns a counted reference that out takes over below, hence no AddRef. With
    // no object held, p stays null and the result is a null object of the requested type.
    void* p = nullptr;
    if (held && FAILED(held->QueryInterface(to == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p)))
        return DISP_E_TYPEMISMATCH;
    out.vt = to;  // VT_EMPTY gives a null object
    if (to == VT_DISPATCH)
        out.pdispVal = static_cast<IDispatch*>(p);
    else
        out.punkVal = static_cast<IUnknown*>(p);
    return S_OK;
}

// Expects v by value, as ReadThrough leaves it, and out freshly constructed. The special types are
// settled first: VT_NULL and the error types convert only to themselves, apart from the VT_EMPTY
// target, which accepts any source.
HRESULT Convert(const VARIANT& v, VARTYPE to, VARIANT& out)
{
    if (to == VT_EMPTY) return S_OK;  // out is already empty
    if (v.vt == VT_NULL) {
        if (to != VT_NULL) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    if (v.vt == VT_ERROR || v.vt == VT_HRESULT || to == VT_NULL || to == VT_ERROR) {
        if (v.vt != to) return DISP_E_TYPEMISMATCH;
        out = v;
        return S_OK;
    }
    switch (to) {
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return ToObject(v, to, out);
        case VT_BSTR: {
            BSTR s;
            HRESULT hr = ToString(v, s);
            if (FAILED(hr)) return hr;
            out = VARIANT::Str(std::move(s));
            return S_OK;
        }
        case VT_BOOL: {
            VARIANT_BOOL b = VARIANT_FALSE;
            HRESULT hr = ToBool(v, b);
            if (FAILED(hr)) return hr;
            out.vt = VT_BOOL;
            out.boolVal = b;
            return S_OK;
        }
        case VT_R4:
        case VT_R8: {
            Number n;
            HRESULT hr = ToNumber(v, n);
            if (FAILED(hr)) return hr;
            const double d = ToDouble(n);
            if (to == VT_R4) {
                // Infinity and NaN pass through to float; a finite value such as 1e39 is refused
                // because it lies beyond FLT_MAX.
                if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
                out.vt = VT_R4;
                out.fltVal = static_cast<float>(d);
            } else {
                out.vt = VT_R8;
                out.dblVal = d;
            }
            return S_OK;
        }
        default:
            break;
    }

    // The unsigned targets set only hi and keep lo at 0, which makes ToInteger refuse negative
    // values. An unknown target type is rejected here, before the source is parsed.
    int64_t lo = 0;
    uint64_t hi = 0;
    switch (to) {
        case VT_I2:
            lo = INT16_MIN;
            hi = INT16_MAX;
            break;
        case VT_I4:
        case VT_INT:
            lo = INT32_MIN;
            hi = INT32_MAX;
            break;
        case VT_I8:
            lo = INT64_MIN;
            hi = INT64_MAX;
            break;
        case VT_UI1:
            hi = UINT8_MAX;
            break;
        case VT_UI2:
            hi = UINT16_MAX;
            break;
        case VT_UI4:
        case VT_UINT:
            hi = UINT32_MAX;
            break;
        case VT_UI8:
            hi = UINT64_MAX;
            break;
        default:
            return DISP_E_BADVARTYPE;
    }
    Number n;
    HRESULT hr = ToNumber(v, n);
    if (FAILED(hr)) return hr;
    int64_t s = 0;
    uint64_t u = 0;
    hr = ToInteger(n, lo, hi, &s, &u);
    if (FAILED(hr)) return hr;
    out.vt = to;
    // ToInteger has already checked the range, so these casts lose nothing. VT_UI2 shares the
    // signed field: 40000 is stored as -25536, and ToNumber reads it back as 40000.
    switch (to) {
        case VT_I2:
            out.iVal = static_cast<int16_t>(s);
            break;
        case VT_UI2:
            out.iVal = static_cast<int16_t>(static_cast<uint16_t>(u));
            break;
        case VT_UI1:
            out.bVal = static_cast<uint8_t>(u);
            break;
        case VT_I4:
        case VT_INT:
            out.lVal = static_cast<int32_t>(s);
            break;
        case VT_UI4:
        case VT_UINT:
            out.ulVal = static_cast<uint32_t>(u);
            break;
        default:
            out.llVal = s;
            break;  // VT_I8, VT_UI8 (same bits)
    }
    return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vtNew)
{
    if (!dest || !src) return E_INVALIDARG;
    // A conversion yields a value that dest owns, so a by-reference target type has no storage to
    // point at. A dest that was by-reference is itself replaced; the storage it pointed to is not
    // written.
    if (vtNew & VT_BYREF) return DISP_E_BADVARTYPE;
    VARIANT value;
    HRESULT hr = ReadThrough(*src, value);
    if (FAILED(hr)) return hr;
    // Built aside so that dest (which may be src) stays as it was on failure.
    VARIANT result;
    hr = Convert(value, vtNew, result);
    if (FAILED(hr)) return hr;
    *dest = std::move(result);
    return S_OK;
}
