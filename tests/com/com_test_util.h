// Helpers shared by the component-model tests.
#pragma once

#include <charconv>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "common/counted_dispatch.h"

// A short text for a VARIANT, so that a table can state expected values: "I4:5", "BSTR:null",
// "BSTR:\"x\"", "BOOL:-1", "R8:2.5", "DISPATCH:null".
inline std::string Describe(const VARIANT& v)
{
    auto real = [](auto d) {  // shortest text that reads back as the same float or double
        char b[32];
        auto [end, ec] = std::to_chars(b, b + sizeof b, d);
        return std::string(b, end);
    };
    switch (v.vt) {
        case VT_EMPTY:
            return "EMPTY";
        case VT_NULL:
            return "NULL";
        case VT_I2:
            return "I2:" + std::to_string(v.iVal);
        case VT_I4:
            return "I4:" + std::to_string(v.lVal);
        case VT_UI4:
            return "UI4:" + std::to_string(v.ulVal);
        case VT_I8:
            return "I8:" + std::to_string(v.llVal);
        case VT_R4:
            return "R4:" + real(v.fltVal);
        case VT_R8:
            return "R8:" + real(v.dblVal);
        case VT_BOOL:
            return "BOOL:" + std::to_string(v.boolVal);
        case VT_BSTR:
            return v.bstrVal.IsNull() ? "BSTR:null" : "BSTR:\"" + v.bstrVal.ToUtf8() + "\"";
        case VT_DISPATCH:
            return v.pdispVal ? "DISPATCH:obj" : "DISPATCH:null";
        case VT_UNKNOWN:
            return v.punkVal ? "UNKNOWN:obj" : "UNKNOWN:null";
        default:
            return "vt:" + std::to_string(v.vt);
    }
}
