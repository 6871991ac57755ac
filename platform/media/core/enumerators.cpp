/*
 * Builds COM enumerators over a vector fixed at creation: the four exported functions pass theirs
 * through CreateEnum into a single class template, SnapshotEnum. Next hands items out through
 * ItemTraits, which picks by item type between a counted reference and a heap copy. The read
 * position is the one thing that changes after construction, and no lock guards it.
 */
#include "media/core/enumerators.h"

#include "media/core/media_module.h"

namespace {

// Hands out a new reference (interfaces) or a heap copy (media types) of one item.
template <class Item>
struct ItemTraits;

template <class I>
struct ItemTraits<ComPtr<I>> {
    using Out = I*;
    static Out Give(const ComPtr<I>& item)
    {
        I* p = item.Get();
        // This count belongs to the caller; the snapshot keeps its own, so the same item can be
        // given again after Reset. A null entry comes out as null and still counts as fetched.
        if (p) p->AddRef();
        return p;
    }
};

template <>
struct ItemTraits<AM_MEDIA_TYPE> {
    using Out = AM_MEDIA_TYPE*;
    // CreateMediaType allocates with new, so the caller frees the copy with DeleteMediaType.
    static Out Give(const AM_MEDIA_TYPE& item) { return CreateMediaType(&item); }
};

template <class Iface, class Item>
class SnapshotEnum : public ComObjectRoot, public Iface {
public:
    using Out = typename ItemTraits<Item>::Out;

    explicit SnapshotEnum(std::vector<Item> items, size_t position = 0)
        : m_items(std::move(items)), m_position(position)
    {
    }
    static ComModule& Module() { return MediaModule(); }
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == Iface::iid) return static_cast<Iface*>(this);
        return nullptr;
    }

    HRESULT Next(ULONG count, Out* out, ULONG* fetched) override
    {
        if (!out) return E_POINTER;
        // For a single item the return code alone tells whether one came; for more, only the count
        // does.
        if (count > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        while (n < count && m_position < m_items.size()) out[n++] = ItemTraits<Item>::Give(m_items[m_position++]);
        if (fetched) *fetched = n;
        // With two items left, Next(3) gives two and S_FALSE; Next(0) gives S_OK.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        size_t left = m_items.size() - m_position;
        // Comparing with what is left, before adding, keeps m_position from passing the end.
        if (count > left) {
            m_position = m_items.size();
            return S_FALSE;
        }
        m_position += count;
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(Iface** out) override
    {
        if (!out) return E_POINTER;
        // The clone starts at the current position and then moves independently.
        return ComObject<SnapshotEnum>::CreateInstance(nullptr, Iface::iid, reinterpret_cast<void**>(out), m_items,
                                                       m_position);
    }

private:
    std::vector<Item> m_items;
    size_t m_position = 0;
};

template <class Iface, class Item>
HRESULT CreateEnum(std::vector<Item> items, Iface** out)
{
    if (!out) return E_POINTER;
    return ComObject<SnapshotEnum<Iface, Item>>::CreateInstance(nullptr, Iface::iid, reinterpret_cast<void**>(out),
                                                                std::move(items));
}

}  // namespace

HRESULT CreatePinEnumerator(std::vector<ComPtr<IPin>> pins, IEnumPins** out)
{
    return CreateEnum(std::move(pins), out);
}

HRESULT CreateMediaTypeEnumerator(std::vector<AM_MEDIA_TYPE> types, IEnumMediaTypes** out)
{
    return CreateEnum(std::move(types), out);
}

HRESULT CreateMonikerEnumerator(std::vector<ComPtr<IMoniker>> monikers, IEnumMoniker** out)
{
    return CreateEnum(std::move(monikers), out);
}

HRESULT CreateFilterEnumerator(std::vector<ComPtr<IBaseFilter>> filters, IEnumFilters** out)
{
    return CreateEnum(std::move(filters), out);
}
