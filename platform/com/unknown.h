// IUnknown, ComPtr and the object root every class of our layers is built on.
//
// Ownership: a function returning an interface through an out-pointer hands the caller one
// reference (transfer full) unless its comment says otherwise; the caller releases it.
// Threads: reference counts are atomic; everything else follows the object's own header.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "com/types.h"

struct IUnknown {
    static constexpr GUID iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
inline constexpr const GUID& IID_IUnknown = IUnknown::iid;

// Smart reference: AddRef on copy, Release on destruction.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : m_p(p)  // adds a reference
    {
        if (m_p) m_p->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.Get()))
    {
    }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& o)
    {
        ComPtr(o).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        ComPtr(std::move(o)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p)
    {
        ComPtr(p).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held first.
    T** ReleaseAndGetAddressOf()
    {
        Reset();
        return &m_p;
    }
    T** GetAddressOf() { return &m_p; }
    void** ReleaseAndGetVoidAddressOf() { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }
    // Takes over a reference the caller owns (no AddRef).
    void Attach(T* p)
    {
        Reset();
        m_p = p;
    }
    // Gives the held reference to the caller (no Release).
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    void Swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }
    // Hands the caller a new reference through an out-pointer.
    HRESULT CopyTo(T** pp) const
    {
        if (!pp) return E_POINTER;
        *pp = m_p;
        if (m_p) m_p->AddRef();
        return S_OK;
    }
    template <class U>
    HRESULT As(ComPtr<U>* out) const
    {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(U::iid, out->ReleaseAndGetVoidAddressOf());
    }
    template <class U>
    ComPtr<U> As() const
    {
        ComPtr<U> r;
        if (m_p) m_p->QueryInterface(U::iid, r.ReleaseAndGetVoidAddressOf());
        return r;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// The per-module lock count (live objects plus server locks) that DllCanUnloadNow reports.
// Each component owns one, reached through a static Module() of its classes.
class ComModule {
public:
    void Lock() { m_count.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { m_count.fetch_sub(1, std::memory_order_acq_rel); }
    long LockCount() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<long> m_count{0};
};

// Base of every implementation class; gives it their controlling unknown (aggregation-aware
// identity, e.g. to hand out `this` as a sink).
class ComObjectRoot {
public:
    virtual IUnknown* ControllingUnknown() = 0;

protected:
    ~ComObjectRoot() = default;
};

// The concrete, reference-counted form of an implementation class T, aggregatable by COM's
// rules. T derives from ComObjectRoot and its interfaces, implements none of IUnknown's three members and
// provides `void* GetInterface(REFIID)`: the interface pointer for riid (IID_IUnknown
// included, answered with T's primary interface), or nullptr. T may provide
// `static ComModule& Module()`: the object then holds its module's lock while it lives, and
// `HRESULT FinalConstruct()`, run once the object exists and before any interface is handed
// out. T reaches its controlling unknown through ControllingUnknown().
template <class T>
class ComObject final : public T {
public:
    template <class... Args>
    explicit ComObject(IUnknown* outer, Args&&... args) : T(std::forward<Args>(args)...), m_outer(outer)
    {
        m_inner.self = this;
        if constexpr (requires { T::Module(); }) T::Module().Lock();
    }
    ~ComObject()
    {
        if constexpr (requires { T::Module(); }) T::Module().Unlock();
    }

    // Creates an instance and returns the interface riid (transfer full). Aggregation needs
    // riid == IID_IUnknown, as COM demands.
    template <class... Args>
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv, Args&&... args)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer && !(riid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        auto* obj = new ComObject(outer, std::forward<Args>(args)...);
        obj->m_ref = 1;  // guards the object during FinalConstruct
        HRESULT hr = S_OK;
        if constexpr (requires { obj->FinalConstruct(); }) hr = obj->FinalConstruct();
        if (SUCCEEDED(hr)) hr = obj->NonDelegatingQueryInterface(riid, ppv);
        obj->NonDelegatingRelease();
        return hr;
    }

    // Convenience for code inside our layers: a new unaggregated object (transfer full).
    template <class... Args>
    static HRESULT Create(T** out, Args&&... args)
    {
        if (!out) return E_POINTER;
        auto* obj = new ComObject(nullptr, std::forward<Args>(args)...);
        obj->m_ref = 1;
        HRESULT hr = S_OK;
        if constexpr (requires { obj->FinalConstruct(); }) hr = obj->FinalConstruct();
        if (FAILED(hr)) {
            obj->NonDelegatingRelease();
            *out = nullptr;
            return hr;
        }
        *out = obj;
        return S_OK;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (m_outer) return m_outer->QueryInterface(riid, ppv);
        return NonDelegatingQueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return m_outer ? m_outer->AddRef() : NonDelegatingAddRef(); }
    ULONG Release() override { return m_outer ? m_outer->Release() : NonDelegatingRelease(); }

    IUnknown* ControllingUnknown() override { return m_outer ? m_outer : static_cast<IUnknown*>(&m_inner); }

private:
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        if (m_outer && riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(&m_inner);
        } else {
            *ppv = this->GetInterface(riid);
        }
        if (!*ppv) return E_NOINTERFACE;
        // Aggregated, every interface but the inner unknown counts on the outer object.
        if (m_outer && *ppv != static_cast<void*>(&m_inner))
            m_outer->AddRef();
        else
            NonDelegatingAddRef();
        return S_OK;
    }
    ULONG NonDelegatingAddRef() { return m_ref.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG NonDelegatingRelease()
    {
        ULONG n = m_ref.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (n == 0) delete this;
        return n;
    }

    // The non-delegating unknown an aggregator holds.
    struct Inner final : IUnknown {
        ComObject* self = nullptr;
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return self->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return self->NonDelegatingAddRef(); }
        ULONG Release() override { return self->NonDelegatingRelease(); }
    } m_inner;

    std::atomic<ULONG> m_ref{0};
    IUnknown* m_outer = nullptr;  // not owned: the aggregator holds us
};

// Casts for GetInterface implementations.
template <class Iface, class T>
inline void* InterfaceCast(T* self)
{
    return static_cast<Iface*>(self);
}
