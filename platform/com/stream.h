// Streams, storages and the persistence interfaces that use them.
// Memory streams and storages are plain in-memory objects: one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "com/unknown.h"

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

struct IStream : IUnknown {
    static constexpr GUID iid = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
    // Reads up to cb bytes; S_FALSE when fewer were available.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;
    virtual HRESULT SetSize(ULONGLONG size) = 0;
};

struct IPersist : IUnknown {
    static constexpr GUID iid = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
    virtual HRESULT GetClassID(CLSID* out) = 0;
};

struct IPersistStreamInit : IPersist {
    static constexpr GUID iid = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULONGLONG* size) = 0;
    virtual HRESULT InitNew() = 0;
};

// A storage reduced to named streams (what control persistence uses).
struct IStorage : IUnknown {
    static constexpr GUID iid = MakeGuid("{0000000B-0000-0000-C000-000000000046}");
    // Creates (or truncates) the named stream element.
    virtual HRESULT CreateStream(LPCOLESTR name, IStream** out) = 0;
    // STG_E_FILENOTFOUND when there is no such element.
    virtual HRESULT OpenStream(LPCOLESTR name, IStream** out) = 0;
};

struct IPersistStorage : IPersist {
    static constexpr GUID iid = MakeGuid("{0000010A-0000-0000-C000-000000000046}");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};

// A growable in-memory stream, optionally starting with `initial` (position 0). (transfer full)
HRESULT CreateMemoryStream(IStream** out, std::vector<uint8_t> initial = {});
// Every byte of a stream, whatever its position; the position is left at the end.
std::vector<uint8_t> ReadWholeStream(IStream* stream);
// An in-memory storage of named streams. (transfer full)
HRESULT CreateMemoryStorage(IStorage** out);
