// Basic types, status codes and GUIDs of the component model.
// Pure value types: safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using HRESULT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using UINT = unsigned int;
using BOOL = int;
using LCID = uint32_t;
using DISPID = int32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using REFERENCE_TIME = int64_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using OLECHAR = char16_t;
using LPOLESTR = const char16_t*;
using LPCOLESTR = const char16_t*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// All 16 bits are set, so a bitwise NOT turns it into VARIANT_FALSE. It does not equal TRUE (1):
// test a VARIANT_BOOL against VARIANT_FALSE, not against TRUE.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// Success is a clear sign bit, so S_FALSE passes as well as S_OK. A caller that needs the full
// result must look further, as StockControl's ReadExactly does by comparing the byte count.
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// Only `code` is masked. `sev` has to be 0 or 1 and `fac` must stay below 0x8000, or its bits run
// into the severity bit. For example, (1, 4, 0x200) gives 0x80040200, which is
// CONNECT_E_NOCONNECTION.
constexpr HRESULT MAKE_HRESULT(uint32_t sev, uint32_t fac, uint32_t code)
{
    return static_cast<HRESULT>((sev << 31) | (fac << 16) | (code & 0xFFFF));
}
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t err)
{
    // Zero has to stay S_OK, since merging the facility bits would turn it into a failure. Error 5
    // becomes 0x80070005, which is E_ACCESSDENIED. Only the low 16 bits survive, so passing an
    // HRESULT of another facility loses that facility: 0x80040154 would become 0x80070154.
    return err == 0 ? 0 : static_cast<HRESULT>((err & 0xFFFF) | 0x80070000u);
}

// Status codes: the values every COM client knows.
constexpr HRESULT S_OK = 0;
// A success code with a negative answer: StockControl::IsDirty returns it for "not dirty", and
// IStream::Read for fewer bytes than asked. Compare with S_OK to tell the two apart.
constexpr HRESULT S_FALSE = 1;
// The hex literal is too large for a signed 32-bit integer and so is unsigned. The cast keeps the
// bit pattern and makes the value negative, which is what FAILED tests.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
// The 0x8007 codes are Win32 errors in HRESULT form and equal HRESULT_FROM_WIN32 of their low
// word: 5 here, then 6, 14 and 87 for E_INVALIDARG.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT REGDB_E_IIDNOTREG = static_cast<HRESULT>(0x80040155);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3);
constexpr HRESULT MK_E_SYNTAX = static_cast<HRESULT>(0x800401E4);
constexpr HRESULT MK_E_NOOBJECT = static_cast<HRESULT>(0x800401E5);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);
constexpr HRESULT OLE_E_BLANK = static_cast<HRESULT>(0x80040007);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006B);
constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000B);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000F);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802B);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801D);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4A);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001E);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FB);
constexpr HRESULT STG_E_OLDFORMAT = static_cast<HRESULT>(0x80030104);

// Geometry shared by the control interfaces and the window layer.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZEL {
    // The type carries no unit. StockControl keeps HIMETRIC here, so pixel sizes must be converted
    // before they are stored.
    LONG cx = 0;
    LONG cy = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// A GUID; constexpr so that identities can be written as registry-form literals.
struct GUID {
    // The first three fields are numbers, not byte sequences, so their layout in memory depends on
    // the machine's byte order. Data4 keeps its bytes in text order.
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    // A strict ordering that agrees with operator==, so GUIDs can be keys of sorted containers.
    // Comparing the fields in this order sorts them as their upper-case registry texts would sort.
    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        return false;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

constexpr GUID GUID_NULL{};

namespace guid_detail {
// Returns -1 for anything but a hex digit, a misplaced dash included; Parse relies on that to
// refuse such text.
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional). Returns false on any fault.
constexpr bool Parse(std::string_view s, GUID& out)
{
    // Braces come as a pair or not at all: a text with just one has 37 characters and fails the
    // length check below.
    if (s.size() == 38) {
        if (s.front() != '{' || s.back() != '}') return false;
        s = s.substr(1, 36);
    }
    if (s.size() != 36) return false;
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    uint8_t bytes[16] = {};
    int n = 0;
    // Each pass that is not on a dash takes two digits, with the extra ++i at its end stepping
    // over the second. The groups of 8, 4, 4, 4 and 12 digits are all even, so a pair never
    // straddles a dash, the last pair is at 34 and 35, and exactly 16 bytes are filled.
    for (size_t i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        int hi = HexDigit(s[i]);
        int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
        ++i;
    }
    GUID g;
    // The text has the high byte first: "308D7795" yields bytes 30 8D 77 95 and Data1 0x308D7795.
    // The widening to uint32_t keeps the shift by 24 out of the sign bit of int.
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    // Assigned only after every check has passed, so a refused text leaves `out` as it was.
    out = g;
    return true;
}
}  // namespace guid_detail

// Compile-time GUID from its registry form; a malformed literal does not compile.
consteval GUID MakeGuid(const char* text)
{
    GUID g;
    // Evaluation happens in the compiler, where reaching a throw is not a constant expression. A
    // bad literal therefore stops the build, and nothing is thrown at run time.
    if (!guid_detail::Parse(std::string_view(text), g)) throw "malformed GUID literal";
    return g;
}

// Registry form with braces and upper-case hex: "{308D7795-5F17-4452-83C3-8E10492ABE22}".
std::string GuidToString(const GUID& g);
// Accepts the registry form (braces optional, any letter case); false on a malformed text.
bool GuidFromString(std::string_view text, GUID* out);

// The Windows-named forms over UTF-16 text.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
// `cchMax` counts characters, not bytes. The registry form needs 39 of them: 38 for the text with
// its braces and one for the terminating null.
int StringFromGUID2(const GUID& g, char16_t* buffer, int cchMax);
