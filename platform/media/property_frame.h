// Property pages of media objects and the modal property frame that shows them.
//
// The pages here are UI-free: a page describes what it shows (a list of settings with names,
// kinds, ranges, choices and values; or an about text) through IPropertyPageContent, edits a
// copy of the values and writes them to its objects on Apply. The window layer (platform/ui)
// draws them: it installs a frame handler with SetPropertyFrameHandler, which
// OleCreatePropertyFrame calls; the handler creates each page by its class id
// (CoCreateInstance), hands it the objects (SetObjects), renders it, and calls Apply for OK.
//
// Ownership: CAUUID and PROPPAGEINFO are values owned by the caller. Threads: pages and the
// frame run on the apartment thread; the handler pointer itself may be set from any thread.
#pragma once

#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/unknown.h"
#include "win/messages.h"

struct CAUUID {
    ULONG cElems = 0;
    std::vector<GUID> pElems;  // cElems identities
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
    // The class ids of the object's pages, in the order the frame shows them.
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};
inline constexpr const GUID& IID_ISpecifyPropertyPages = ISpecifyPropertyPages::iid;

struct PROPPAGEINFO {
    BSTR pszTitle;  // the tab's caption
    SIZEL size;     // preferred size in dialog units
    BSTR pszDocString;
};

// The page as the frame drives it (the lifecycle of OLE's property page, without windows).
struct IPropertyPage : IUnknown {
    static constexpr GUID iid = MakeGuid("{B196B28D-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects the page edits (count 0 releases them). E_NOINTERFACE when the first object
    // is not one the page can edit.
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    // S_OK when values were changed since the last Apply, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    // Writes the page's values to its objects (and wherever they keep them).
    virtual HRESULT Apply() = 0;
};
inline constexpr const GUID& IID_IPropertyPage = IPropertyPage::iid;

enum class PageSettingKind { Range, Choice, Flag };

struct PROPERTY_SETTING_INFO {
    BSTR name;   // stable identity of the setting
    BSTR label;  // what the page shows beside the control
    PageSettingKind kind = PageSettingKind::Range;
    LONG minimum = 0;           // Range; Choice: 0; Flag: 0
    LONG maximum = 0;           // Range; Choice: choice count - 1; Flag: 1
    std::vector<BSTR> choices;  // Choice: one label per value
    BSTR unit;                  // Range: shown after the value ("kbit/s"), may be empty
};

// What the frame renders for a page.
struct IPropertyPageContent : IUnknown {
    static constexpr GUID iid = MakeGuid("{274ABF45-4AD1-4612-BFD8-96E5158722AF}");
    // 0 for a page that only shows text.
    virtual HRESULT GetSettingCount(LONG* count) = 0;
    virtual HRESULT GetSettingInfo(LONG index, PROPERTY_SETTING_INFO* info) = 0;
    // The page's current (possibly not yet applied) value.
    virtual HRESULT GetValue(LONG index, LONG* value) = 0;
    // E_INVALIDARG for an index or value out of range (nothing changes); marks the page dirty.
    virtual HRESULT SetValue(LONG index, LONG value) = 0;
    // The text the page shows (the about page's description; "" on a settings page).
    virtual HRESULT GetText(BSTR* text) = 0;
};
inline constexpr const GUID& IID_IPropertyPageContent = IPropertyPageContent::iid;

// The pages of the compressor filters.
inline constexpr CLSID CLSID_CompressorConfigPage = MakeGuid("{13A42130-7323-4F39-8E6E-EF71AA1BA165}");
inline constexpr CLSID CLSID_CompressorAboutPage = MakeGuid("{E712C84A-2065-4B13-AB72-00671CCFD910}");

// A frame handler shows the modal frame and returns when it closes; its result is
// OleCreatePropertyFrame's.
using PropertyFrameHandler = HRESULT (*)(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                                         IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID lcid);
// Installs (or with null removes) the handler; returns the previous one.
PropertyFrameHandler SetPropertyFrameHandler(PropertyFrameHandler handler);

// Shown when no window layer has installed a frame handler: nothing is shown.
inline constexpr HRESULT MEDIA_E_NO_PROPERTY_FRAME = static_cast<HRESULT>(0x80040A01);

// Shows the modal property frame over `owner` for the objects, with the pages in order.
// E_INVALIDARG without objects or pages; MEDIA_E_NO_PROPERTY_FRAME when no handler is
// installed; otherwise the handler's result.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID lcid, DWORD reserved, void* reservedPtr);
