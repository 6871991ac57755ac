// Class factories, the module lock behind DllCanUnloadNow, and aggregation by COM's rules.
#include "host.h"
#include "win/property_frame.h"

namespace {

using LifetimeTest = RiffwrightHost;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// The entry point is looked up by its exported name and called directly, so these are the module's
// own answers, with no COM runtime call in between.
TEST_F(LifetimeTest, FactoriesServeBothClassesOnly)
{
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(m_module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    for (const CLSID& clsid : {CLSID_Riffwright, CLSID_AVICodec}) {
        ComPtr<IClassFactory> factory, again;
        ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf()), S_OK);
        ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, again.ReleaseAndGetVoidAddressOf()), S_OK);
        EXPECT_EQ(factory, again);  // made once and kept
    }
    // The out pointer starts at a non-null value, otherwise the check that a refusal clears it
    // could not fail. An interface id serves as the unknown class id, since both are plain GUIDs.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(LifetimeTest, ModuleStaysLockedWhileObjectsOrServerLocksLive)
{
    // This S_OK is the baseline: an object or lock left over from earlier would show here and not
    // be blamed on the steps below.
    EXPECT_EQ(CanUnloadNow(), S_OK);
    ComPtr<IDispatch> control = CreateControl();
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    // The variant holds its own reference to the codec view, so the view outlives the control that
    // handed it out until Clear drops it.
    VARIANT view = Get(control.Get(), rw::VideoCodec, {VARIANT::I4(0)});
    control = nullptr;
    EXPECT_EQ(CanUnloadNow(), S_FALSE);  // the codec view still lives
    view.Clear();
    EXPECT_EQ(CanUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_Riffwright, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.ReleaseAndGetVoidAddressOf()),
              S_OK);
    // The factory pointer is still held when the last check gives S_OK. Holding a factory
    // therefore does not keep the module loaded; only the server lock does, and each TRUE needs
    // its FALSE.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// A raw pointer is used so that no smart pointer adds or drops a reference unseen. AddRef giving 2
// proves the count was 1 after creation, and the two releases then go 1, 0. After the second one
// the pointer is dead and must not be touched.
TEST_F(LifetimeTest, NewObjectHoldsOnlyTheCallersReference)
{
    for (const CLSID& clsid : {CLSID_Riffwright, CLSID_AVICodec}) {
        IUnknown* raw = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&raw)),
                  S_OK);
        EXPECT_EQ(raw->AddRef(), 2u);
        EXPECT_EQ(raw->Release(), 1u);
        EXPECT_EQ(raw->Release(), 0u);
    }
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// An aggregator on the test's stack, counting the references its inner object adds to it.
class Outer final : public IUnknown {
public:
    // Only IUnknown is answered here, because an aggregate has one identity and it is the outer
    // object's. Every other interface is asked of the inner object's own IUnknown, and before that
    // is set the answer is E_NOINTERFACE.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    // The count only records and deletes nothing, since the object lives on the stack. It starts
    // at 1 for the test's own hold.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    ComPtr<IUnknown> inner;
    ULONG refs = 1;
};

TEST_F(LifetimeTest, BothClassesAggregateByComRules)
{
    for (const CLSID& clsid : {CLSID_Riffwright, CLSID_AVICodec}) {
        Outer outer;
        ComPtr<IDispatch> refused;
        // An aggregated object may be asked only for IUnknown at creation, because that pointer is
        // what lets the outer object control the inner one's life. Asking for IDispatch must fail
        // even though the class has it.
        EXPECT_EQ(
            CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IDispatch, refused.ReleaseAndGetVoidAddressOf()),
            CLASS_E_NOAGGREGATION);
        ASSERT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   outer.inner.ReleaseAndGetVoidAddressOf()),
                  S_OK);
        EXPECT_EQ(outer.refs, 1u);  // the inner object holds no reference on its aggregator
        {
            // The inner scope matters: the three pointers each count on the outer object, taking
            // refs from 1 to 4, and their release at the closing brace must bring it back to 1.
            ComPtr<IDispatch> face;
            ASSERT_EQ(outer.inner->QueryInterface(IID_IDispatch, face.ReleaseAndGetVoidAddressOf()), S_OK);
            EXPECT_EQ(outer.refs, 2u);  // its interfaces count on the outer object
            ComPtr<IUnknown> identity;
            ASSERT_EQ(face->QueryInterface(IID_IUnknown, identity.ReleaseAndGetVoidAddressOf()), S_OK);
            EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
            ComPtr<IDispatch> throughOuter;
            ASSERT_EQ(outer.QueryInterface(IID_IDispatch, throughOuter.ReleaseAndGetVoidAddressOf()), S_OK);
            EXPECT_EQ(throughOuter, face);
            if (clsid == CLSID_Riffwright) {
                EXPECT_EQ(Put(face.Get(), rw::SourceFile, VARIANT::Str("/a.wmv")), S_OK);
                EXPECT_EQ(GetString(face.Get(), rw::SourceFile), "/a.wmv");
            }
        }
        EXPECT_EQ(outer.refs, 1u);
        // The inner object is dropped by hand while the outer one is still whole, and before the
        // unload check, which would otherwise give S_FALSE.
        outer.inner = nullptr;
        EXPECT_EQ(CanUnloadNow(), S_OK);
    }
}

// The property frame belongs to the host: loading the component installs none, and a codec
// dialog asked for in a host without one shows nothing and still answers.
TEST_F(LifetimeTest, TheModuleInstallsNoPropertyFrame)
{
    ComPtr<IDispatch> control = CreateControl();
    // Setting a handler returns the one it replaces, so swapping in null is the way to read it.
    // The control is created first, so anything its creation installed would be seen, and the
    // value read is put back at once.
    PropertyFrameHandler installed = SetPropertyFrameHandler(nullptr);
    EXPECT_EQ(installed, nullptr);
    SetPropertyFrameHandler(installed);
    const char* divx = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx";
    EXPECT_EQ(Call(control.Get(), rw::ShowCodecConfigBox, {VARIANT::I4(0), VARIANT::Str(divx)}), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::ShowCodecAboutBox, {VARIANT::I4(0), VARIANT::Str(divx)}), S_OK);
}

}  // namespace
