// Property pages, without windows: an object names its pages (ISpecifyPropertyPages), a page
// edits the objects it is given (IPropertyPage) and describes what it shows (a list of
// settings with names, kinds, ranges, choices and values, or a text) through
// IPropertyPageContent. Whoever draws a property frame (the window layer) renders that
// description, writes edits through SetValue and commits them with Apply; the page keeps its
// own copy of the values until then.
//
// Ownership: CAUUID, PROPPAGEINFO and PROPERTY_SETTING_INFO are values owned by the caller
// that asked for them. A page holds references to the objects SetObjects gave it until
// SetObjects(0, nullptr) or its release.
// Threads: pages are used on the apartment thread that made them.
#pragma once

#include <vector>

#include "com/bstr.h"
#include "com/unknown.h"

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
