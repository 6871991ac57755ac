// What both encoder components share as registered ActiveX controls: registration and
// removal, creation by class id and ProgID, the control interfaces, the persisted extent,
// the icon and the event point.
#include "com/registry.h"
#include "com/stream.h"
#include "common/tempdir.h"
#include "component_host.h"
#include "win/system.h"

namespace {

// Each test runs once per component against a private registry that SetUp fills by calling the
// component's own DllRegisterServer. From there the tests go the way a host does: class id or
// ProgID to object, object to its other interfaces, and then calls through those. The helpers
// build and read the twelve-byte extent stream, so that expected bytes are worked out
// independently of the control's Save. Tests that change the registration or connect a sink rely
// on order, because later checks use what was fetched or connected earlier.
class ControlTest : public testing::TestWithParam<const ComponentCase*> {
protected:
    void SetUp() override { ASSERT_EQ(CallExport(Component(), "DllRegisterServer"), S_OK); }
    const ComponentCase& Component() const { return *GetParam(); }
    std::string ClsidKey() const { return "CLSID\\" + GuidToString(Component().clsid); }

    // Constructed with the fixture, before SetUp runs, so MORVANE_REGISTRY already points into the
    // temporary directory when the component registers itself.
    TempDir m_dir;  // the test's own registry
};

// The extent of a 32-pixel icon along one axis, in hundredths of a millimetre, at the screen's
// resolution. At 96 pixels per inch that is 32 * 2540 / 96 = 846.67 units. The axis is a
// GetDeviceCaps index, LOGPIXELSX or LOGPIXELSY, as the two may differ.
LONG OwnExtent(int axis)
{
    HDC dc = GetDC(nullptr);
    LONG himetric = PixelsToHimetric(32, GetDeviceCaps(dc, axis));
    ReleaseDC(nullptr, dc);
    return himetric;
}

// Lays out three 32-bit words, lowest byte first, whatever the byte order of the machine. An
// extent of 847 is 0x034F and becomes 4F 03 00 00.
std::vector<uint8_t> ExtentStream(DWORD version, DWORD cx, DWORD cy)
{
    std::vector<uint8_t> bytes(12);
    DWORD words[3] = {version, cx, cy};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    return bytes;
}

// Takes its own copy and drops the last byte, so a full stream of 12 bytes becomes 11 and the
// height is incomplete. The input must not be empty.
std::vector<uint8_t> Shortened(std::vector<uint8_t> bytes)
{
    bytes.pop_back();
    return bytes;
}

// Reads back one word as ExtentStream wrote it; offset + 3 must lie inside the vector. Each byte
// is widened to DWORD before the shift, since a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
DWORD WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    return DWORD(bytes[offset]) | DWORD(bytes[offset + 1]) << 8 | DWORD(bytes[offset + 2]) << 16 |
           DWORD(bytes[offset + 3]) << 24;
}

TEST_P(ControlTest, RegistrationNamesTheModuleAndTheTypeLibrary)
{
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, ClsidKey() + "\\InprocServer32"), std::string(Component().path));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, ClsidKey() + "\\InprocServer32", "ThreadingModel"),
              std::string("Apartment"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClsidKey() + "\\Control"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClsidKey() + "\\Programmable"));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, ClsidKey() + "\\ProgID"), std::string(Component().progId));
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, std::string(Component().versionIndependentProgId) + "\\CurVer"),
              std::string(Component().progId));
    // The versioned and the version-independent name must both lead to the same class.
    for (const char* progId : {Component().progId, Component().versionIndependentProgId}) {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
        EXPECT_EQ(clsid, Component().clsid) << progId;
    }
    const TypeLibInfo* lib = TypeLibOf(Component());
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(RegistryGetString(HKEY_CLASSES_ROOT, ClsidKey() + "\\TypeLib"), GuidToString(lib->libid));
    const CoClassInfo* coclass = lib->FindCoClass(Component().clsid);
    ASSERT_NE(coclass, nullptr);
    // The default interface can be called directly as well as through Invoke; the event interface
    // exists for Invoke only.
    EXPECT_FALSE(coclass->defaultInterface->dispatchOnly);
    EXPECT_TRUE(coclass->defaultSource->dispatchOnly);
}

TEST_P(ControlTest, CreatedByClassIdItAnswersEveryControlInterfaceWithOneIdentity)
{
    ComPtr<IDispatch> control = CreateControl(Component());
    ASSERT_TRUE(control);
    ComPtr<IUnknown> identity = Identity(control.Get());
    const TypeLibInfo* lib = TypeLibOf(Component());
    ASSERT_NE(lib, nullptr);
    // COM requires that asking any interface of an object for IUnknown gives the same pointer.
    // Comparing these pointers shows that each answer belongs to this control and not to a
    // separate helper object.
    for (const GUID& iid : {IID_IDispatch, lib->FindCoClass(Component().clsid)->defaultInterface->iid, IOleObject::iid,
                            IViewObject::iid, IPersistStreamInit::iid, IPersist::iid, IProvideClassInfo::iid,
                            IProvideClassInfo2::iid, IConnectionPointContainer::iid}) {
        ComPtr<IUnknown> answer;
        ASSERT_EQ(control->QueryInterface(iid, answer.ReleaseAndGetVoidAddressOf()), S_OK) << GuidToString(iid);
        EXPECT_EQ(Identity(answer.Get()), identity) << GuidToString(iid);
    }
    ComPtr<IUnknown> none;
    // An interface the control does not have must be refused, which shows that QueryInterface does
    // not simply accept every id.
    EXPECT_EQ(control->QueryInterface(IStream::iid, none.ReleaseAndGetVoidAddressOf()), E_NOINTERFACE);
}

TEST_P(ControlTest, CreatedByProgId)
{
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(Component().versionIndependentProgId, &clsid), S_OK);
    ComPtr<IDispatch> control;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, control.ReleaseAndGetVoidAddressOf()), S_OK);
}

TEST_P(ControlTest, ModuleCanUnloadOnlyWhenNoObjectLives)
{
    ComPtr<IDispatch> control = CreateControl(Component());
    EXPECT_EQ(CallExport(Component(), "DllCanUnloadNow"), S_FALSE);
    // Drops the only reference, which must destroy the control and release its hold on the module.
    // CallExport keeps the library loaded, so the export can still be asked afterwards.
    control = nullptr;
    EXPECT_EQ(CallExport(Component(), "DllCanUnloadNow"), S_OK);
}

TEST_P(ControlTest, UnregisterRemovesItsKeysAndNoOtherClass)
{
    // Comparing addresses works because the suite is instantiated with pointers to these same two
    // objects.
    const ComponentCase& other = &Component() == &kPswright ? kAsfwright : kPswright;
    ASSERT_EQ(CallExport(other, "DllRegisterServer"), S_OK);
    // Looked up while the class is still registered, because the library id and the interface list
    // are needed below, after the keys are gone.
    const TypeLibInfo* lib = TypeLibOf(Component());
    ASSERT_NE(lib, nullptr);

    ASSERT_EQ(CallExport(Component(), "DllUnregisterServer"), S_OK);

    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, ClsidKey()));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, Component().progId));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, Component().versionIndependentProgId));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(lib->libid)));
    for (const InterfaceInfo* iface : lib->interfaces)
        EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "Interface\\" + GuidToString(iface->iid))) << iface->name;
    ComPtr<IDispatch> control;
    EXPECT_EQ(
        CoCreateInstance(Component().clsid, nullptr, CLSCTX_ALL, IID_IDispatch, control.ReleaseAndGetVoidAddressOf()),
        REGDB_E_CLASSNOTREG);

    // The other component must keep its key and still create objects: removal may not take shared
    // parents such as CLSID with it.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(other.clsid)));
    EXPECT_TRUE(CreateControl(other));
}

struct PersistCase {
    const char* label;
    std::vector<uint8_t> bytes;
    // True when Load must succeed and Save must then give back the same bytes.
    bool loads;
};

TEST_P(ControlTest, LoadsTheDialogsExtentStreamAndRefusesOthers)
{
    LONG cx = OwnExtent(LOGPIXELSX);
    LONG cy = OwnExtent(LOGPIXELSY);
    const PersistCase cases[] = {
        {"own extent", ExtentStream(0x0300, cx, cy), true},
        {"as the dialog hands it", ExtentStream(0x0300, 847, 847), true},
        {"newer version", ExtentStream(0x0301, cx, cy), false},
        {"cut short", Shortened(ExtentStream(0x0300, cx, cy)), false},
    };
    for (const PersistCase& c : cases) {
        SCOPED_TRACE(c.label);
        ComPtr<IDispatch> control = CreateControl(Component());
        auto persist = control.As<IPersistStreamInit>();
        auto object = control.As<IOleObject>();
        ASSERT_TRUE(persist && object);
        ComPtr<IStream> in;
        ASSERT_EQ(CreateMemoryStream(in.ReleaseAndGetAddressOf(), c.bytes), S_OK);
        HRESULT hr = persist->Load(in.Get());
        // Only failure is required here, not a particular error code, and the extent after a
        // refused load is left unchecked.
        if (!c.loads) {
            EXPECT_TRUE(FAILED(hr));
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        SIZEL extent;
        ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
        // The version fills bytes 0 to 3, the width 4 to 7 and the height 8 to 11.
        EXPECT_EQ(extent.cx, static_cast<LONG>(WordAt(c.bytes, 4)));
        EXPECT_EQ(extent.cy, static_cast<LONG>(WordAt(c.bytes, 8)));
        ComPtr<IStream> out;
        ASSERT_EQ(CreateMemoryStream(out.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(persist->Save(out.Get(), TRUE), S_OK);
        EXPECT_EQ(ReadWholeStream(out.Get()), c.bytes);
    }
}

TEST_P(ControlTest, FreshControlPersistsItsOwnSizeAndKeepsIt)
{
    ComPtr<IDispatch> control = CreateControl(Component());
    auto persist = control.As<IPersistStreamInit>();
    auto object = control.As<IOleObject>();
    ASSERT_TRUE(persist && object);
    // A host calls either InitNew or Load on a new object; this is the path without a stored
    // stream.
    ASSERT_EQ(persist->InitNew(), S_OK);
    ComPtr<IStream> out;
    ASSERT_EQ(CreateMemoryStream(out.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(persist->Save(out.Get(), TRUE), S_OK);
    EXPECT_EQ(ReadWholeStream(out.Get()), ExtentStream(0x0300, OwnExtent(LOGPIXELSX), OwnExtent(LOGPIXELSY)));
    CLSID clsid;
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, Component().clsid);

    SIZEL own{OwnExtent(LOGPIXELSX), OwnExtent(LOGPIXELSY)};
    // 64 pixels at 96 per inch are 64 * 2540 / 96 = 1693.3 units. SetExtent accepts the control's
    // own size and refuses this one, and the extent read afterwards must be unchanged.
    SIZEL larger{PixelsToHimetric(64, 96), PixelsToHimetric(64, 96)};
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &own), S_OK);
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &larger), E_FAIL);
    SIZEL now;
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &now), S_OK);
    EXPECT_EQ(now.cx, own.cx);
    EXPECT_EQ(now.cy, own.cy);
}

TEST_P(ControlTest, DrawsItsIconAtTheTopLeftOfTheBounds)
{
    ComPtr<IDispatch> control = CreateControl(Component());
    auto view = control.As<IViewObject>();
    ASSERT_TRUE(view);
    RecordingCanvas canvas;
    RECT bounds{10, 20, 60, 70};
    // The refused aspect must draw nothing: the same canvas is used for the next call, and exactly
    // one image is expected after both.
    EXPECT_EQ(view->Draw(2 /* thumbnail */, &canvas, &bounds), DV_E_DVASPECT);
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &canvas, &bounds), S_OK);
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_EQ(canvas.drawn[0].x, 10);
    EXPECT_EQ(canvas.drawn[0].y, 20);
    const CanvasImage& icon = canvas.drawn[0].image;
    // The bounds are 50 by 50, yet the icon keeps its 32 by 32 pixels and is not stretched. These
    // sizes are asserted before single pixels are read.
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.pixels.size(), 32u * 32u);
    // An image with a shape: opaque in the middle, transparent in the corner.
    EXPECT_EQ(icon.pixels[0] >> 24, 0u);
    // Pixels are stored row by row, so index 16 * 32 + 8 = 520 is column 8 of row 16. The top byte
    // is the alpha value.
    EXPECT_EQ(icon.pixels[16 * 32 + 8] >> 24, 0xFFu);
}

TEST_P(ControlTest, ClassInfoNamesTheCoclassAndItsEventPointAcceptsSinks)
{
    ComPtr<IDispatch> control = CreateControl(Component());
    auto classInfo = control.As<IProvideClassInfo2>();
    auto container = control.As<IConnectionPointContainer>();
    ASSERT_TRUE(classInfo && container);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(classInfo->GetClassInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_NE(info->GetCoClassInfo(), nullptr);
    EXPECT_EQ(info->GetCoClassInfo()->clsid, Component().clsid);
    GUID source;
    ASSERT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, info->GetCoClassInfo()->defaultSource->iid);

    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(container->FindConnectionPoint(IPropertyNotifySink::iid, none.ReleaseAndGetAddressOf()),
              CONNECT_E_NOCONNECTION);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(source, point.ReleaseAndGetAddressOf()), S_OK);
    // Answers only IUnknown and IDispatch, so it cannot serve as a sink for the event interface;
    // the sink below also answers the source id.
    CountedDispatch stranger;
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);
    CountedDispatch sink(source);
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    // The count starts at 0 and leaves out the test's own hold, so the connection must keep
    // exactly one reference. Unadvise has to give it back before the sink leaves the stack, which
    // happens before the connection point is released.
    EXPECT_EQ(sink.References(), 1u);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.References(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Components, ControlTest, testing::Values(&kPswright, &kAsfwright), CaseName);

}  // namespace
