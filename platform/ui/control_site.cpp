// Control sites: components hosted as controls of a dialog, with their event sinks.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

#include "com/connection.h"
#include "com/factory.h"
#include "com/registry.h"
#include "com/stream.h"
#include "ui/detail/ui_internal.h"
#include "win/system.h"

namespace {
// Places a COM component inside a Qt widget so that it can serve as a control of a dialog.
// CreateControlSite sets the order: create the component and load its state, take its size and
// visibility, then connect its events; if creation fails, an empty widget remains. An event
// travels from the component to EventSink, on to the ControlSite and from there to the handler
// that the owner dialog's sink map holds for the control id and event id. The site holds a counted
// reference to its sink while the sink points back without one, so teardown cuts that back pointer
// first.
class EventSink;
}

class ControlSite final : public QWidget {
public:
    ControlSite(QWidget* parent, int id, const CLSID& clsid) : QWidget(parent), m_id(id), m_clsid(clsid) {}
    ~ControlSite() override;

    // Creates the component and loads its state; false leaves an empty site.
    bool Create(const std::vector<BYTE>* initData);
    // Size in pixels from the component's extent (false when it has none).
    bool Extent(QSize* size) const;
    bool InvisibleAtRunTime() const;
    void Connect();
    // Delivers an event to the dialog's sink map.
    void FireToContainer(DISPID id, std::vector<VARIANT>& args);

    // Both pointers are borrowed, with no reference added for the caller, and both are null when
    // creation failed.
    IUnknown* Unknown() const { return m_unknown.Get(); }
    IDispatch* Dispatch() const { return m_dispatch.Get(); }
    HRESULT CreationResult() const { return m_hr; }

protected:
    // A component without IViewObject leaves the site unpainted. The bounds cover the whole
    // widget, whatever part Qt asked to repaint.
    void paintEvent(QPaintEvent*) override
    {
        ComPtr<IViewObject> view = m_unknown.As<IViewObject>();
        if (!view) return;
        QPainter painter(this);
        PainterCanvas canvas(&painter);
        RECT bounds{0, 0, width(), height()};
        view->Draw(DVASPECT_CONTENT, &canvas, &bounds);
    }

private:
    int m_id;
    CLSID m_clsid;
    HRESULT m_hr = E_FAIL;
    ComPtr<IUnknown> m_unknown;
    ComPtr<IDispatch> m_dispatch;
    ComPtr<IConnectionPoint> m_point;
    // Zero means not connected; the destructor needs both this and m_point to disconnect.
    DWORD m_cookie = 0;
    ComPtr<IDispatch> m_sinkDispatch;
    EventSink* m_sink = nullptr;  // owned through m_sinkDispatch
};

namespace {
// Receives the component's events; forwards them to its site while the site lives.
class EventSink : public ComObjectRoot, public IDispatch {
public:
    EventSink(ControlSite* site, const IID& source) : m_site(site), m_source(source) {}
    void Orphan() { m_site = nullptr; }

    // The source interface id is answered with the IDispatch pointer, because a dispatch source
    // delivers its events through Invoke.
    void* GetInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_source) return static_cast<IDispatch*>(this);
        return nullptr;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // An event that arrives after Orphan is dropped but still reported as success.
        if (!m_site) return S_OK;
        // COM stores arguments last first, so counting down from cArgs restores the declared
        // order: rgvarg {c, b, a} becomes a, b, c.
        std::vector<VARIANT> args;
        if (params)
            for (UINT i = params->cArgs; i > 0; --i) args.push_back(params->rgvarg[i - 1]);
        m_site->FireToContainer(id, args);
        return S_OK;
    }

private:
    ControlSite* m_site;  // not owned: the site orphans us before it goes
    IID m_source;
};

// An inch is 2540 HIMETRIC units, so 1270 units at 96 dpi give 48 pixels. MulDiv rounds to the
// nearest pixel and keeps the product from overflowing.
int HimetricToPixels(LONG himetric, int dpi)
{
    return MulDiv(himetric, dpi, 2540);
}
}  // namespace

// The sink is orphaned first, so events fired during Unadvise or Close no longer reach a
// half-destroyed site. m_sinkDispatch is released only after this body, which keeps the sink alive
// while the component lets go of it. Close must come before the last references here are dropped.
ControlSite::~ControlSite()
{
    if (m_sink) m_sink->Orphan();
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
    m_point.Reset();
    if (ComPtr<IOleObject> ole = m_unknown.As<IOleObject>()) ole->Close(OLECLOSE_NOSAVE);
    m_dispatch.Reset();
    m_unknown.Reset();
}

// False means only that the object could not be created; the result code stays in m_hr. A
// component without IDispatch or IPersistStreamInit is accepted.
bool ControlSite::Create(const std::vector<BYTE>* initData)
{
    m_hr =
        CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, m_unknown.ReleaseAndGetVoidAddressOf());
    if (FAILED(m_hr)) {
        m_unknown.Reset();
        return false;
    }
    m_dispatch = m_unknown.As<IDispatch>();
    if (ComPtr<IPersistStreamInit> persist = m_unknown.As<IPersistStreamInit>()) {
        // The dialog-init data start with a 32-bit word; the control's own state follows.
        if (initData && initData->size() > 4) {
            ComPtr<IStream> stream;
            std::vector<uint8_t> state(initData->begin() + 4, initData->end());
            if (SUCCEEDED(CreateMemoryStream(stream.ReleaseAndGetAddressOf(), std::move(state))))
                persist->Load(stream.Get());
        } else {
            // Data of four bytes or fewer hold no state beyond the leading word, so the component
            // starts with its defaults. Load and InitNew are alternatives, not steps to run in
            // turn.
            persist->InitNew();
        }
    }
    return true;
}

bool ControlSite::Extent(QSize* size) const
{
    ComPtr<IOleObject> ole = m_unknown.As<IOleObject>();
    if (!ole) return false;
    SIZEL extent;
    if (FAILED(ole->GetExtent(DVASPECT_CONTENT, &extent)) || extent.cx <= 0 || extent.cy <= 0) return false;
    HDC dc = GetDC(nullptr);
    // A dpi of zero or less is replaced by 96 below, so a valid extent does not shrink to nothing.
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    *size = QSize(HimetricToPixels(extent.cx, dpiX > 0 ? dpiX : 96), HimetricToPixels(extent.cy, dpiY > 0 ? dpiY : 96));
    return true;
}

// The registry is asked first: the entry for aspect 1 (DVASPECT_CONTENT), then the general one,
// with an empty value counting as absent. Only when both are absent is the component itself asked.
// Text is read as decimal, so "1024" sets the invisible bit, and text without a number gives 0,
// which means visible.
bool ControlSite::InvisibleAtRunTime() const
{
    std::string key = "CLSID\\" + GuidToString(m_clsid) + "\\MiscStatus";
    std::optional<std::string> value = RegistryGetString(HKEY_CLASSES_ROOT, key + "\\1");
    if (!value || value->empty()) value = RegistryGetString(HKEY_CLASSES_ROOT, key);
    DWORD status = 0;
    if (value && !value->empty()) {
        status = static_cast<DWORD>(std::strtoul(value->c_str(), nullptr, 10));
    } else if (ComPtr<IOleObject> ole = m_unknown.As<IOleObject>()) {
        ole->GetMiscStatus(DVASPECT_CONTENT, &status);
    }
    return (status & OLEMISC_INVISIBLEATRUNTIME) != 0;
}

// Events are optional: a component that names no default source interface or has no matching
// connection point simply stays unconnected.
void ControlSite::Connect()
{
    GUID source{};
    ComPtr<IProvideClassInfo2> info = m_unknown.As<IProvideClassInfo2>();
    if (!info || FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) return;
    ComPtr<IConnectionPointContainer> container = m_unknown.As<IConnectionPointContainer>();
    if (!container || FAILED(container->FindConnectionPoint(source, m_point.ReleaseAndGetAddressOf()))) {
        m_point.Reset();
        return;
    }
    EventSink* sink = nullptr;
    if (FAILED(ComObject<EventSink>::Create(&sink, this, source))) return;
    m_sinkDispatch.Attach(static_cast<IDispatch*>(sink));
    m_sink = sink;
    // Without a connection the point is forgotten, so the destructor does not try to disconnect
    // it.
    if (FAILED(m_point->Advise(m_sinkDispatch.Get(), &m_cookie))) {
        m_cookie = 0;
        m_point.Reset();
    }
}

// The dialog is looked up anew for each event. An event without a dialog, map or handler is
// dropped silently.
void ControlSite::FireToContainer(DISPID id, std::vector<VARIANT>& args)
{
    CWnd* container = OwnerDialogOf(this);
    if (!container) return;
    const EventSinkMap* map = container->GetEventSinkMap();
    const EventSinkMap::Handler* handler = map ? map->Find(static_cast<UINT>(m_id), id) : nullptr;
    if (!handler) return;
    Guard([&] { (*handler)(container, args); });
}

// ControlSite has no Q_OBJECT macro, so qobject_cast cannot be used here. Null for a null or
// foreign widget.
ControlSite* SiteOf(const QWidget* widget)
{
    return dynamic_cast<ControlSite*>(const_cast<QWidget*>(widget));
}

// The returned widget belongs to its Qt parent and exists even when the component does not. The
// component's own extent replaces the size in rect but not the position, and the run-time
// invisible flag can hide a site but not show one. Connect comes last, so events fired while
// loading do not reach the dialog.
QWidget* CreateControlSite(QWidget* parent, CWnd&, int id, const CLSID& clsid, const std::vector<BYTE>* initData,
                           const QRect& rect, bool visible)
{
    auto* site = new ControlSite(parent, id, clsid);
    site->setProperty(kPropCtrlId, id);
    site->setProperty(kPropCtrlKind, static_cast<int>(CtlKind::Component));
    QSize size = rect.size();
    if (site->Create(initData)) {
        QSize extent;
        if (site->Extent(&extent)) size = extent;
        if (site->InvisibleAtRunTime()) visible = false;
        site->Connect();
    }
    site->setGeometry(QRect(rect.topLeft(), size));
    site->setVisible(visible);
    if (!visible) site->hide();
    return site;
}

// A FALSE result has two forms: without a parent widget nothing is made, but when only the
// component fails, the empty site is still attached to this object.
BOOL CWnd::CreateControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                         const std::vector<BYTE>* initData)
{
    if (!parent || !parent->GetWidget()) return FALSE;
    QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QWidget* site = CreateControlSite(parent->GetWidget(), *parent, static_cast<int>(id), clsid, initData, r,
                                      (style & WS_VISIBLE) != 0);
    if (windowName) site->setProperty("morvane_text", QString::fromUtf8(windowName));
    AttachWidget(*this, site, true);
    return SiteOf(site)->Unknown() ? TRUE : FALSE;
}

IUnknown* CWnd::GetControlUnknown() const
{
    ControlSite* site = SiteOf(GetWidget());
    return site ? site->Unknown() : nullptr;
}

IDispatch* CWnd::GetControlDispatch() const
{
    ControlSite* site = SiteOf(GetWidget());
    return site ? site->Dispatch() : nullptr;
}

void PainterCanvas::DrawImage(int x, int y, const CanvasImage& image)
{
    if (!m_painter || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return;
    // QImage wraps the caller's pixels without copying them, at four bytes a pixel and with no row
    // padding. The check above multiplies as size_t so that large dimensions cannot overflow int.
    QImage img(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
               QImage::Format_ARGB32);
    m_painter->drawImage(x, y, img);
}
