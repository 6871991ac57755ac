// In-memory streams and storages.
#include "com/stream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace {

using Bytes = std::vector<uint8_t>;

// A seek pointer over bytes that may be shared with other streams on the same storage element.
class MemoryStream : public ComObjectRoot, public IStream {
public:
    // Each stream holds its own position, starting at 0, but shares the bytes: a write through one
    // stream shows up in reads through another on the same buffer.
    explicit MemoryStream(std::shared_ptr<Bytes> data) : m_data(std::move(data)) {}
    void* GetInterface(REFIID riid)
    {
        // The cast is needed because the result leaves as void*. With two bases, the IStream part
        // need not sit at the object's own address, and the caller will treat the pointer as an
        // IStream*.
        if (riid == IID_IUnknown || riid == IStream::iid) return static_cast<IStream*>(this);
        return nullptr;
    }

    // A short read still copies what is there and advances by that much. With 10 bytes and
    // position 8, asking for 4 copies 2, moves to 10 and returns S_FALSE; asking for 0 bytes
    // returns S_OK.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return E_POINTER;
        const Bytes& data = *m_data;
        // Seek and SetSize can both leave the position past the end. Without the comparison the
        // unsigned subtraction would wrap to a huge count.
        const size_t available = m_position < data.size() ? data.size() - m_position : 0;
        const size_t n = std::min<size_t>(cb, available);
        if (n) std::memcpy(pv, data.data() + m_position, n);
        m_position += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return n < cb ? S_FALSE : S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return E_POINTER;
        Bytes& data = *m_data;
        // Subtracting from the limit, not adding to the position, keeps the check itself from
        // overflowing after a far seek.
        if (m_position > data.max_size() - cb) return E_OUTOFMEMORY;
        try {
            // Grows but does not shrink, so overwriting the middle keeps the tail. With 4 bytes,
            // position 6 and cb 2, the size becomes 8 and bytes 4 and 5 are zero.
            if (m_position + cb > data.size()) data.resize(m_position + cb);  // a gap past the end reads as zeros
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (cb) std::memcpy(data.data() + m_position, pv, cb);
        m_position += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override
    {
        LONGLONG base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                base = 0;
                break;
            case STREAM_SEEK_CUR:
                base = static_cast<LONGLONG>(m_position);
                break;
            case STREAM_SEEK_END:
                base = static_cast<LONGLONG>(m_data->size());
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target = 0;
        // Both checks come before the position is assigned, so a rejected seek leaves it where it
        // was. With 10 bytes, moving -3 from the end gives 7 and -11 is refused; a target past the
        // end is accepted.
        if (__builtin_add_overflow(base, move, &target) || target < 0) return STG_E_INVALIDFUNCTION;
        m_position = static_cast<size_t>(target);
        if (newPosition) *newPosition = m_position;
        return S_OK;
    }

    // Changes the shared bytes, so other streams on the buffer see the new size too. No position
    // moves: one left beyond a shortened end reads nothing, and a later write there fills the gap
    // with zeros.
    HRESULT SetSize(ULONGLONG size) override
    {
        if (size > m_data->max_size()) return E_OUTOFMEMORY;
        try {
            m_data->resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    std::shared_ptr<Bytes> m_data;
    size_t m_position = 0;
};

HRESULT MakeStream(std::shared_ptr<Bytes> data, IStream** out)
{
    // The void** cast relies on GetInterface returning an IStream* for this iid; the two must stay
    // in step.
    return ComObject<MemoryStream>::CreateInstance(nullptr, IStream::iid, reinterpret_cast<void**>(out),
                                                   std::move(data));
}

// Element names compare without regard to ASCII case, as in compound files.
struct NameLess {
    // Folds A to Z and nothing else, so accented letters that differ in case remain different
    // names.
    static char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
    }
};

// Maps names to shared buffers, not to stream objects. A stream therefore keeps its bytes alive
// after the storage is gone, and two opens of one name give separate positions over the same
// bytes.
class MemoryStorage : public ComObjectRoot, public IStorage {
public:
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IStorage::iid) return static_cast<IStorage*>(this);
        return nullptr;
    }

    HRESULT CreateStream(LPCOLESTR name, IStream** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!name || !*name) return E_INVALIDARG;
        // A new element replaces the old one; streams still open on it keep the old bytes.
        auto data = std::make_shared<Bytes>();
        // Assigning to an existing key swaps the buffer but keeps the spelling first used:
        // creating "CONTENTS" after "Contents" replaces that element instead of adding one.
        m_elements[name] = data;
        return MakeStream(std::move(data), out);
    }

    HRESULT OpenStream(LPCOLESTR name, IStream** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // An empty name needs no check of its own: CreateStream refuses to store one, so the
        // lookup ends in STG_E_FILENOTFOUND.
        if (!name) return E_INVALIDARG;
        auto it = m_elements.find(name);
        if (it == m_elements.end()) return STG_E_FILENOTFOUND;
        return MakeStream(it->second, out);
    }

private:
    std::map<std::u16string, std::shared_ptr<Bytes>, NameLess> m_elements;
};

}  // namespace

HRESULT CreateMemoryStream(IStream** out, std::vector<uint8_t> initial)
{
    if (!out) return E_POINTER;
    return MakeStream(std::make_shared<Bytes>(std::move(initial)), out);
}

std::vector<uint8_t> ReadWholeStream(IStream* stream)
{
    std::vector<uint8_t> bytes;
    // A null stream or a failed seek gives the same empty result as a stream with no bytes.
    if (!stream || FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) return bytes;
    uint8_t chunk[16384];
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        // Appended before the status is examined, because the last, short read delivers its bytes
        // together with S_FALSE.
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A 20000-byte memory stream takes two reads, 16384 with S_OK and then 3616 with S_FALSE.
        // A read error also ends the loop, and the bytes gathered so far are returned.
        if (hr != S_OK || got < sizeof chunk) break;
    }
    return bytes;
}

HRESULT CreateMemoryStorage(IStorage** out)
{
    if (!out) return E_POINTER;
    return ComObject<MemoryStorage>::CreateInstance(nullptr, IStorage::iid, reinterpret_cast<void**>(out));
}
