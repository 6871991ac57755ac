// Hosting components as controls (control sites), their event sink maps, and dispatch drivers.
//
// A dialog-template item of kind Component (resources.h) becomes a control site when the dialog
// window is made: the site creates the component with CoCreateInstance(clsid, IID_IUnknown),
// loads its initial state through IPersistStreamInit::Load from a memory stream holding the
// item's init data after its first 32-bit word (InitNew when there is no data), takes its size
// from IOleObject::GetExtent (HIMETRIC → pixels at the screen's dpi; the template rectangle
// when it has none), draws it through IViewObject::Draw, and hides it when the component is
// invisible at run time (OLEMISC_INVISIBLEATRUNTIME from IOleObject::GetMiscStatus or the
// registry's HKCR\CLSID\{clsid}\MiscStatus\1 or MiscStatus default value). Then it connects a
// sink to the component's default source interface (IProvideClassInfo2::GetGUID
// (GUIDKIND_DEFAULT_SOURCE_DISP_IID), IConnectionPointContainer::FindConnectionPoint): each
// event goes to the dialog's event sink map (CWnd::GetEventSinkMap) by control id and DISPID,
// inside the handler boundary. A component that cannot be created leaves an empty site: the
// dialog still runs, the item shows nothing and calls through it throw CDispatchException.
// The site holds the component's only reference and releases it (after Unadvise and
// IOleObject::Close) when the dialog window is destroyed.
// Threads: main thread (the component's apartment).
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/control.h"
#include "ui/wnd.h"

constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
constexpr DWORD OLECLOSE_NOSAVE = 1;

// An argument of an event as a typed C++ value (std::string from a text, LONG, double, bool).
// DISP_E_TYPEMISMATCH raises CDispatchException when it does not convert.
template <class T>
T EventArg(const VARIANT& v);
template <>
LONG EventArg<LONG>(const VARIANT& v);
template <>
long EventArg<long>(const VARIANT& v);
template <>
double EventArg<double>(const VARIANT& v);
template <>
bool EventArg<bool>(const VARIANT& v);
template <>
std::string EventArg<std::string>(const VARIANT& v);
template <>
BSTR EventArg<BSTR>(const VARIANT& v);

// A class's table of control events: (control id, event DISPID) → member. Built like the
// message map (wnd.h):
//
//   const EventSinkMap* CConverterDlg::GetEventSinkMap() const
//   {
//       static const EventSinkMap map = EventSinkMap(CDialog::GetEventSinkMap())
//           .On(1060, 2, &CConverterDlg::OnCompleteRiffwright)            // void ()
//           .On(1060, 3, &CConverterDlg::OnErrorRiffwright);              // void (LONG, std::string)
//       return &map;
//   }
//
// A member may take the arguments as `std::vector<VARIANT>&` (declaration order) or as typed
// parameters (LONG, long, double, bool, std::string / const std::string&, BSTR) converted with
// EventArg; too few arguments raise CDispatchException(DISP_E_BADPARAMCOUNT).
class EventSinkMap {
public:
    using Handler = std::function<void(CWnd* self, std::vector<VARIANT>& args)>;

    explicit EventSinkMap(const EventSinkMap* base = nullptr) : m_base(base) {}

    template <class T>
    EventSinkMap& On(UINT controlId, DISPID id, void (T::*fn)(std::vector<VARIANT>&))
    {
        m_entries.push_back({controlId, id, [fn](CWnd* w, std::vector<VARIANT>& a) { (static_cast<T*>(w)->*fn)(a); }});
        return *this;
    }
    template <class T, class... A>
    EventSinkMap& On(UINT controlId, DISPID id, void (T::*fn)(A...))
    {
        m_entries.push_back({controlId, id, [fn](CWnd* w, std::vector<VARIANT>& a) {
                                 Call(static_cast<T*>(w), fn, a, std::index_sequence_for<A...>{});
                             }});
        return *this;
    }

    const Handler* Find(UINT controlId, DISPID id) const;

private:
    template <class T, class... A, size_t... I>
    static void Call(T* self, void (T::*fn)(A...), std::vector<VARIANT>& args, std::index_sequence<I...>)
    {
        if (args.size() < sizeof...(A)) AfxThrowDispatchException(DISP_E_BADPARAMCOUNT, DISPID_UNKNOWN);
        (self->*fn)(EventArg<std::remove_cvref_t<A>>(args[I])...);
    }

    struct Entry {
        UINT controlId;
        DISPID id;
        Handler fn;
    };
    const EventSinkMap* m_base;
    std::vector<Entry> m_entries;
};

// A wrapper of a dispatch object without a window (the IAVICodec and IWmvProfile drivers).
// Owns one reference to the object.
class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    // autoRelease TRUE: takes over the caller's reference; FALSE: adds one of its own.
    explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver& other) = default;
    COleDispatchDriver& operator=(const COleDispatchDriver& other) = default;
    virtual ~COleDispatchDriver() = default;

    void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
    // Hands the caller the reference (transfer full).
    IDispatch* DetachDispatch();
    void ReleaseDispatch();
    BOOL CreateDispatch(REFCLSID clsid);
    IDispatch* GetDispatch() const { return m_lpDispatch.Get(); }

    template <class... Args>
    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo, Args&&... args) const
    {
        AfxInvokeHelper(m_lpDispatch.Get(), id, flags, vtRet, pvRet, paramInfo,
                        std::vector<InvokeArg>{InvokeArg(std::forward<Args>(args))...});
    }
    template <class... Args>
    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo, Args&&... args) const
    {
        InvokeHelper(id, flags, vtRet, pvRet, reinterpret_cast<const BYTE*>(paramInfo), std::forward<Args>(args)...);
    }
    void GetProperty(DISPID id, VARTYPE vtProp, void* value) const;
    void SetProperty(DISPID id, VARTYPE vtProp, const InvokeArg& value);

    ComPtr<IDispatch> m_lpDispatch;
};

// An ICanvas over a QPainter (the site's drawing surface; also for the kit).
class QPainter;
class PainterCanvas final : public ICanvas {
public:
    explicit PainterCanvas(QPainter* painter) : m_painter(painter) {}
    void DrawImage(int x, int y, const CanvasImage& image) override;

private:
    QPainter* m_painter;  // not owned
};
