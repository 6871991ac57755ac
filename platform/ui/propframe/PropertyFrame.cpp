/*
 * Builds a modal dialog from a list of property-page class ids and runs it over a set of objects.
 * ShowPropertyFrame creates each page, hands it the objects, collects the pages that accept them
 * and takes the objects back once the dialog is gone. The handler installed at the end turns raw
 * COM-style arrays into vectors and goes through the same function, so both routes share its
 * checks.
 */
#include "ui/propframe/PropertyFrame.h"

#include <QApplication>
#include <QThread>

#include "com/factory.h"
#include "ui/propframe/PropertyFrameDialog.h"
#include "win/property_frame.h"

namespace {

bool OnApplicationThread()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The cast gives null for a plain QCoreApplication, so a process without widgets is refused
    // too.
    return app && QThread::currentThread() == app->thread();
}

HRESULT ForwardToPropertyFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID)
{
    // Checked before the pointers serve as ranges; a zero count passes here and is refused as an
    // empty vector in ShowPropertyFrame.
    if (!objects || !pages) return E_INVALIDARG;
    std::vector<IUnknown*> objectList(objects, objects + objectCount);
    std::vector<GUID> pageList(pages, pages + pageCount);
    const std::string text = caption ? Utf16ToUtf8(caption) : std::string();
    return ShowPropertyFrame(owner, text.c_str(), objectList, pageList);
}

}  // namespace

HRESULT ShowPropertyFrame(HWND owner, const char* caption, const std::vector<IUnknown*>& objects,
                          const std::vector<GUID>& pages)
{
    if (objects.empty() || pages.empty()) return E_INVALIDARG;
    for (IUnknown* object : objects)
        if (!object) return E_INVALIDARG;
    if (!OnApplicationThread()) return E_UNEXPECTED;

    std::vector<IUnknown*> objectList = objects;  // SetObjects takes a mutable array
    std::vector<CPropertyFrameDialog::Page> framePages;
    HRESULT firstFailure = S_OK;
    for (const GUID& clsid : pages) {
        CPropertyFrameDialog::Page page;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                      page.page.ReleaseAndGetVoidAddressOf());
        if (SUCCEEDED(hr) && page.page)
            hr = page.page->SetObjects(static_cast<ULONG>(objectList.size()), objectList.data());
        else if (SUCCEEDED(hr))
            hr = E_NOINTERFACE;
        if (FAILED(hr)) {
            // Kept only for the case where no page survives: with one failing and one working page
            // the frame shows one tab and the result is S_OK.
            if (SUCCEEDED(firstFailure)) firstFailure = hr;
            continue;
        }
        PROPPAGEINFO info;
        if (SUCCEEDED(page.page->GetPageInfo(&info))) {
            page.title = info.pszTitle.ToUtf8();
            page.size = info.size;
        }
        page.content = page.page.As<IPropertyPageContent>();
        framePages.push_back(std::move(page));
    }
    if (framePages.empty()) return firstFailure;

    // Kept here too, so the pages let go of the objects however the frame ended.
    std::vector<ComPtr<IPropertyPage>> shown;
    // Must come before framePages is moved into the dialog, which leaves nothing to copy.
    for (const auto& page : framePages) shown.push_back(page.page);
    {
        // The inner scope destroys the dialog before the pages lose their objects.
        CPropertyFrameDialog frame(caption ? caption : "", std::move(framePages), CWnd::FromHandle(owner));
        frame.DoModal();
    }
    for (const auto& page : shown) page->SetObjects(0, nullptr);
    return S_OK;
}

void InstallPropertyFrameHandler()
{
    SetPropertyFrameHandler(&ForwardToPropertyFrame);
}
