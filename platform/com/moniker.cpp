// Bind contexts, display-name parsing and property bags.
#include "com/moniker.h"

#include <algorithm>
#include <mutex>

namespace {

// Supplies the in-memory state that binding needs and chooses who parses a display name. Parsers
// sit in one process-wide table; MkParseDisplayName picks one under the table's lock and calls it
// after releasing that lock. Bind contexts and property bags are reference-counted objects, each
// with its own map and mutex, made by the two Create functions. Prefixes and property names ignore
// ASCII case through the same folding, while bind context keys are compared exactly.
char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Automation names compare without regard to ASCII case.
struct NoCaseLess {
    // Both sides are folded, so "FriendlyName" and "friendlyname" are neither less than the other
    // and a map treats them as one key.
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char16_t x, char16_t y) { return FoldAscii(x) < FoldAscii(y); });
    }
};

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix)
{
    // Keeps text[i] in range in the loop below. An empty prefix passes and matches every text.
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
    return true;
}

class BindCtx : public ComObjectRoot, public IBindCtx {
public:
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IBindCtx::iid) return static_cast<IBindCtx*>(this);
        return nullptr;
    }
    HRESULT RegisterObjectParam(LPCOLESTR key, IUnknown* object) override
    {
        if (!key || !object) return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        // A key registered twice keeps the later object.
        m_objects[key] = object;
        return S_OK;
    }
    HRESULT GetObjectParam(LPCOLESTR key, IUnknown** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!key) return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(key);
        if (it == m_objects.end()) return E_FAIL;
        // Copied out under the lock, so no other thread can replace the entry halfway.
        return it->second.CopyTo(out);
    }

private:
    std::mutex m_mutex;
    std::map<std::u16string, ComPtr<IUnknown>> m_objects;
};

struct ParserTable {
    std::mutex mutex;
    std::map<std::u16string, MonikerParser, NoCaseLess> parsers;
};

// Function-local so that a layer may register its parser from a static initialiser.
ParserTable& Parsers()
{
    static ParserTable table;
    return table;
}

class PropertyBag : public ComObjectRoot, public IPropertyBag {
public:
    // The source map tells case apart and this one does not, so names that differ only in case
    // collapse into one entry.
    explicit PropertyBag(const std::map<std::u16string, VARIANT>& initial) : m_values(initial.begin(), initial.end()) {}
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IPropertyBag::iid) return static_cast<IPropertyBag*>(this);
        return nullptr;
    }
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        if (!name || !value) return E_POINTER;
        VARIANT stored;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_values.find(name);
            if (it == m_values.end()) return E_INVALIDARG;
            // A copy, so that the conversion below runs without the lock.
            stored = it->second;
        }
        if (value->vt == VT_EMPTY) {
            *value = std::move(stored);
            return S_OK;
        }
        // The caller's vt picks the target type: a stored VT_I4 of 42 read with VT_BSTR comes back
        // as the string "42".
        return VariantChangeType(value, &stored, 0, value->vt);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* value) override
    {
        if (!name || !value) return E_POINTER;
        // Kept by value: a by-reference variant points at the caller's storage.
        VARIANT copy;
        // Unwraps one level of reference to a variant; what it points at may itself be by
        // reference, which the next step resolves. A VT_BYREF | VT_I4 pointing at 7 is stored as a
        // plain VT_I4 of 7.
        const VARIANT* source = value->vt == (VT_BYREF | VT_VARIANT) ? value->pvarVal : value;
        if (!source) return E_POINTER;
        HRESULT hr = (source->vt & VT_BYREF) ? VariantChangeType(&copy, source, 0, source->vt & VT_TYPEMASK)
                                             : VariantCopy(&copy, source);
        // The map is untouched so far, so a failed copy leaves the old value in place.
        if (FAILED(hr)) return hr;
        std::lock_guard lock(m_mutex);
        m_values[name] = std::move(copy);
        return S_OK;
    }

private:
    std::mutex m_mutex;  // device property bags are read from whichever thread enumerates
    std::map<std::u16string, VARIANT, NoCaseLess> m_values;
};

}  // namespace

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (reserved != 0) return E_INVALIDARG;
    return ComObject<BindCtx>::CreateInstance(nullptr, IBindCtx::iid, reinterpret_cast<void**>(out));
}

HRESULT MkParseDisplayName(IBindCtx* ctx, LPCOLESTR name, ULONG* eaten, IMoniker** out)
{
    if (!out || !eaten) return E_POINTER;
    *out = nullptr;
    *eaten = 0;
    if (!name) return E_INVALIDARG;
    const std::u16string text(name);
    MonikerParser parser = nullptr;
    {
        std::lock_guard lock(Parsers().mutex);
        size_t best = 0;
        for (const auto& [prefix, fn] : Parsers().parsers) {
            // The !parser test lets an empty prefix match, since its size never exceeds the
            // initial best of 0. With "@device:" (8) and "@device:sw:" (11) both registered,
            // "@device:sw:x" goes to the second.
            if ((!parser || prefix.size() > best) && StartsWithNoCase(text, prefix)) {
                parser = fn;
                best = prefix.size();
            }
        }
    }
    // Called unlocked: a parser may parse or register in turn.
    if (!parser) return MK_E_SYNTAX;
    return parser(ctx, text, eaten, out);
}

void RegisterMonikerParser(const std::u16string& prefix, MonikerParser parser)
{
    std::lock_guard lock(Parsers().mutex);
    // Registering a prefix again replaces its parser, even when spelled in another case; removing
    // an unregistered one does nothing.
    if (parser)
        Parsers().parsers[prefix] = parser;
    else
        Parsers().parsers.erase(prefix);
}

HRESULT CreatePropertyBag(const std::map<std::u16string, VARIANT>& initial, IPropertyBag** out)
{
    if (!out) return E_POINTER;
    return ComObject<PropertyBag>::CreateInstance(nullptr, IPropertyBag::iid, reinterpret_cast<void**>(out), initial);
}
