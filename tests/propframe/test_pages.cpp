/*
 * Puts property pages described by plain data behind class ids, so that a frame can create them
 * through COM and a test can count what was done to them. RegisteredPage registers a factory for
 * its lifetime, and the factory gives each page its own copy of the description. All pages of one
 * registration share a single record. The frame hands a page its objects, sets values, asks
 * whether it is dirty and applies it; the page notes creation, release and successful applies in
 * the record.
 */
#include "propframe/test_pages.h"

#include "com/factory.h"

namespace pages {
namespace {

class TestPage : public ComObjectRoot, public IPropertyPage, public IPropertyPageContent {
public:
    TestPage(Description desc, std::shared_ptr<Record> record) : m_desc(std::move(desc)), m_record(std::move(record))
    {
        // Runs parallel to the settings list, one value per setting. SetValue checks an index
        // against this list alone and then uses it on both.
        for (const Setting& s : m_desc.settings) m_values.push_back(s.value);
        ++m_record->created;
    }
    void* GetInterface(REFIID riid)
    {
        // One base answers for IID_IUnknown, so that repeated queries give the same pointer, as
        // COM identity requires.
        if (riid == IID_IUnknown || riid == IID_IPropertyPage) return static_cast<IPropertyPage*>(this);
        if (riid == IID_IPropertyPageContent) return static_cast<IPropertyPageContent*>(this);
        return nullptr;
    }

    HRESULT GetPageInfo(PROPPAGEINFO* info) override
    {
        info->pszTitle = BSTR::FromUtf8(m_desc.title);
        info->size = SIZEL{200, 100};
        info->pszDocString = BSTR(u"");
        return S_OK;
    }
    HRESULT SetObjects(ULONG count, IUnknown** objects) override
    {
        // A count of zero means letting go of the objects, and the array is not looked at.
        if (count == 0) {
            m_objects.clear();
            ++m_record->released;
            return S_OK;
        }
        for (ULONG i = 0; i < count; ++i) m_objects.emplace_back(objects[i]);
        m_record->objectsGiven = count;
        return S_OK;
    }
    // S_FALSE is a success code too, so callers must compare with S_OK and not use SUCCEEDED.
    HRESULT IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Apply() override
    {
        // Leaves before the record and the dirty flag are touched: the page stays dirty and counts
        // no apply.
        if (FAILED(m_desc.applyResult)) return m_desc.applyResult;
        ++m_record->applied;
        m_record->appliedValues = m_values;
        m_dirty = false;
        return S_OK;
    }

    HRESULT GetSettingCount(LONG* count) override
    {
        *count = static_cast<LONG>(m_desc.settings.size());
        return S_OK;
    }
    HRESULT GetSettingInfo(LONG index, PROPERTY_SETTING_INFO* info) override
    {
        if (index < 0 || size_t(index) >= m_desc.settings.size()) return E_INVALIDARG;
        const Setting& s = m_desc.settings[size_t(index)];
        info->name = BSTR::FromUtf8(s.name);
        info->label = BSTR::FromUtf8(s.label);
        info->kind = s.kind;
        info->minimum = s.minimum;
        info->maximum = s.maximum;
        // Entries are appended, so the caller must pass an info whose list is empty.
        for (const auto& c : s.choices) info->choices.push_back(BSTR::FromUtf8(c));
        info->unit = BSTR::FromUtf8(s.unit);
        return S_OK;
    }
    HRESULT GetValue(LONG index, LONG* value) override
    {
        if (index < 0 || size_t(index) >= m_values.size()) return E_INVALIDARG;
        *value = m_values[size_t(index)];
        return S_OK;
    }
    HRESULT SetValue(LONG index, LONG value) override
    {
        if (index < 0 || size_t(index) >= m_values.size()) return E_INVALIDARG;
        const Setting& s = m_desc.settings[size_t(index)];
        // Refused before anything changes: with a range of 64 to 20000, 63 leaves both the value
        // and the dirty flag alone.
        if (value < s.minimum || value > s.maximum) return E_INVALIDARG;
        // Compares with the current value, not the starting one. Going from 1000 to 2500 and back
        // to 1000 leaves the page dirty.
        if (m_values[size_t(index)] != value) m_dirty = true;
        m_values[size_t(index)] = value;
        return S_OK;
    }
    HRESULT GetText(BSTR* text) override
    {
        *text = BSTR::FromUtf8(m_desc.text);
        return S_OK;
    }

private:
    Description m_desc;
    std::shared_ptr<Record> m_record;
    std::vector<LONG> m_values;
    std::vector<ComPtr<IUnknown>> m_objects;
    bool m_dirty = false;
};

class PageFactory final : public IClassFactory {
public:
    PageFactory(Description desc, std::shared_ptr<Record> record) : m_desc(std::move(desc)), m_record(std::move(record))
    {
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override
    {
        // Kept in a local because the member is gone once the object has deleted itself.
        ULONG left = --m_ref;
        if (left == 0) delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        return ComObject<TestPage>::CreateInstance(outer, riid, ppv, m_desc, m_record);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    Description m_desc;
    std::shared_ptr<Record> m_record;
    std::atomic<ULONG> m_ref{1};
};

}  // namespace

RegisteredPage::RegisteredPage(const GUID& clsid, Description desc) : m_record(std::make_shared<Record>())
{
    ComPtr<IClassFactory> factory;
    // The factory starts with a count of one, which Attach takes over. COM holds its own reference
    // from the registration on, so the local may go.
    factory.Attach(new PageFactory(std::move(desc), m_record));
    CoRegisterClassObject(clsid, factory.Get(), &m_cookie);
}

RegisteredPage::~RegisteredPage()
{
    // Stops new pages from being created. One that still exists shares ownership of the record and
    // can go on writing to it.
    CoRevokeClassObject(m_cookie);
}

}  // namespace pages
