// Text forms of GUIDs.
#include <cstdio>

#include "com/types.h"

std::string GuidToString(const GUID& g)
{
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool GuidFromString(std::string_view text, GUID* out)
{
    if (!out) return false;
    return guid_detail::Parse(text, *out);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out)
{
    if (!out) return E_INVALIDARG;
    *out = GUID_NULL;
    if (!text) return S_OK;  // as COM does: no text is the null class
    // Only the braced registry form is a class id; anything else would be a ProgID.
    std::string narrow;
    for (const char16_t* p = text; *p; ++p) {
        if (*p > 0x7F || narrow.size() > 38) return CO_E_CLASSSTRING;
        narrow.push_back(static_cast<char>(*p));
    }
    if (narrow.size() != 38 || !guid_detail::Parse(narrow, *out)) {
        *out = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

int StringFromGUID2(const GUID& g, char16_t* buffer, int cchMax)
{
    const std::string text = GuidToString(g);
    const int needed = static_cast<int>(text.size()) + 1;
    if (!buffer || cchMax < needed) return 0;
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<char16_t>(text[i]);
    buffer[text.size()] = u'\0';
    return needed;
}
