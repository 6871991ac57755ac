// Automation strings: UTF-16 text with a null state distinct from the empty string.
// A value type; a BSTR is owned by whoever holds it (no SysFreeString needed).
#pragma once

#include <string>
#include <string_view>

#include "com/types.h"

class BSTR {
public:
    BSTR() = default;  // null
    BSTR(std::u16string text) : m_text(std::move(text)), m_null(false) {}
    BSTR(const char16_t* text)
    {
        if (text) {
            m_text = text;
            m_null = false;
        }
    }

    static BSTR FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    bool IsNull() const { return m_null; }
    const std::u16string& Str() const { return m_text; }
    // Never null: a null string reads as "".
    const char16_t* c_str() const { return m_text.c_str(); }
    size_t Length() const { return m_text.size(); }
    void Clear()
    {
        m_text.clear();
        m_null = true;
    }

    friend bool operator==(const BSTR& a, const BSTR& b) { return a.m_null == b.m_null && a.m_text == b.m_text; }

private:
    std::u16string m_text;
    bool m_null = true;
};

// The Windows-named helpers, for code written in that style.
inline BSTR SysAllocString(const char16_t* text)
{
    return BSTR(text);
}
inline void SysFreeString(BSTR& s)
{
    s.Clear();
}
inline UINT SysStringLen(const BSTR& s)
{
    return static_cast<UINT>(s.Length());
}

// UTF-8 <-> UTF-16. Bytes that are not UTF-8 become the lone surrogates U+DC80 to U+DCFF and
// convert back to themselves, so any file name survives the round trip; other unpaired
// surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
