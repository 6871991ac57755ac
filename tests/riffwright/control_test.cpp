// The control as an ActiveX container sees it: interfaces, extents, misc status, the
// persisted 12 bytes, drawing and class information.
#include <algorithm>

#include "com/connection.h"
#include "com/control.h"
#include "com/stream.h"
#include "host.h"
#include "win/system.h"

namespace {

using ControlTest = RiffwrightHost;

// HIMETRIC has 2540 units to the inch: 32 * 2540 / 96 = 846.67, rounded to the nearest unit.
constexpr LONG kExtent96 = 847;  // 32 pixels at 96 dpi

// Builds the expected persisted state: version, width and height as 32-bit values, low byte first.
// Version 0x0300 becomes 00 03 00 00, and the three values make 12 bytes.
std::vector<uint8_t> StateBytes(uint32_t version, uint32_t cx, uint32_t cy)
{
    std::vector<uint8_t> bytes;
    for (uint32_t v : {version, cx, cy})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return bytes;
}

// Reads the content extent in HIMETRIC units, the unit in which it is also persisted.
SIZEL ExtentOf(IOleObject* object)
{
    SIZEL size;
    EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &size), S_OK);
    return size;
}

TEST_F(ControlTest, AnswersTheControlInterfacesWithOneIdentity)
{
    const GUID answered[] = {IID_IRiffwrightObj,
                             IID_IDispatch,
                             IViewObject::iid,
                             IOleObject::iid,
                             IPersistStreamInit::iid,
                             IPersist::iid,
                             IConnectionPointContainer::iid,
                             IPersistStorage::iid,
                             IProvideClassInfo::iid,
                             IProvideClassInfo2::iid};
    ComPtr<IDispatch> control = CreateControl();
    ComPtr<IUnknown> identity = control.As<IUnknown>();
    for (const GUID& iid : answered) {
        // COM requires that asking any interface of an object for IUnknown gives the same pointer,
        // so each answer is traced back to IUnknown before it is compared.
        ComPtr<IUnknown> face;
        ASSERT_EQ(control->QueryInterface(iid, face.ReleaseAndGetVoidAddressOf()), S_OK) << GuidToString(iid);
        EXPECT_EQ(face.As<IUnknown>(), identity) << GuidToString(iid);
    }
    // A refusal is needed as well, or an object that said yes to everything would pass.
    // IClassFactory belongs to the class object, not to the control.
    ComPtr<IUnknown> none;
    EXPECT_EQ(control->QueryInterface(IClassFactory::iid, none.ReleaseAndGetVoidAddressOf()), E_NOINTERFACE);
}

TEST_F(ControlTest, ExtentIsThirtyTwoPixelsInHimetricAtTheScreenDpi)
{
    ComPtr<IOleObject> object = CreateControl().As<IOleObject>();
    SIZEL size = ExtentOf(object.Get());
    EXPECT_EQ(size.cx, kExtent96);
    EXPECT_EQ(size.cy, kExtent96);

    // Different values for the two axes, so that swapping them or using one for both is noticed:
    // 32 * 2540 / 120 = 677.33 gives 677, and 32 * 2540 / 144 = 564.44 gives 564.
    SetDisplayMetrics(120, 144, 32);
    SIZEL scaled = ExtentOf(CreateControl().As<IOleObject>().Get());
    // The extent has been read by now, so the screen goes back to 96 dpi, which kExtent96 relies
    // on.
    SetDisplayMetrics(96, 96, 32);
    EXPECT_EQ(scaled.cx, 677);  // each axis with its own dpi
    EXPECT_EQ(scaled.cy, 564);
}

TEST_F(ControlTest, AutoSizeAcceptsOnlyItsOwnExtent)
{
    // Both axes wrong, one axis wrong, one unit short, then exact: the comparison has no
    // tolerance, and 846 is refused where 847 is accepted.
    const struct {
        LONG cx, cy;
        HRESULT expected;
    } cases[] = {
        {PixelsToHimetric(64, 96), PixelsToHimetric(64, 96), E_FAIL},
        {kExtent96, PixelsToHimetric(64, 96), E_FAIL},
        {kExtent96 - 1, kExtent96, E_FAIL},
        {kExtent96, kExtent96, S_OK},
    };
    ComPtr<IOleObject> object = CreateControl().As<IOleObject>();
    for (const auto& c : cases) {
        SIZEL size{c.cx, c.cy};
        EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), c.expected) << c.cx << "x" << c.cy;
        // Read back after every attempt, since a refused SetExtent must not leave part of the new
        // size behind.
        SIZEL now = ExtentOf(object.Get());
        EXPECT_EQ(now.cx, kExtent96);
        EXPECT_EQ(now.cy, kExtent96);
    }
}

TEST_F(ControlTest, MiscStatusIsInvisibleAtRunTimeAndFriends)
{
    ComPtr<IOleObject> object = CreateControl().As<IOleObject>();
    DWORD status = 0;
    ASSERT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    // The status is a set of OLEMISC bits compared as a whole, so a flag gained or lost fails the
    // test. Containers act on these bits, which makes a change here visible to them.
    EXPECT_EQ(status, 132497u);
}

TEST_F(ControlTest, SavesVersionAndExtentInTwelveBytes)
{
    ComPtr<IPersistStreamInit> persist = CreateControl().As<IPersistStreamInit>();
    ULONGLONG max = 0;
    EXPECT_EQ(persist->GetSizeMax(&max), S_OK);
    // Three 32-bit values. A container may use this figure to reserve space, so it has to grow
    // with anything that is added to the saved state.
    EXPECT_EQ(max, 12u);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(ReadWholeStream(stream.Get()), StateBytes(0x0300, kExtent96, kExtent96));
}

TEST_F(ControlTest, LoadsItsOwnVersionAndRefusesLaterOrShortStates)
{
    // Versions up to the control's own 0x0300 load, and 0x0301 is already too new. The truncated
    // state holds the whole version but only the low half of the width (E8 03), so reading fails
    // midway.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"own version", StateBytes(0x0300, 1000, 2000), true},
        {"earlier version", StateBytes(0x0200, 1000, 2000), true},
        {"later version", StateBytes(0x0301, 1000, 2000), false},
        {"truncated", {0x00, 0x03, 0x00, 0x00, 0xE8, 0x03}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        // A fresh control for each state, so that an extent left by an earlier load cannot hide a
        // failure.
        ComPtr<IDispatch> control = CreateControl();
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateMemoryStream(stream.ReleaseAndGetAddressOf(), c.bytes), S_OK);
        HRESULT hr = control.As<IPersistStreamInit>()->Load(stream.Get());
        EXPECT_EQ(SUCCEEDED(hr), c.loads) << c.what;
        SIZEL size = ExtentOf(control.As<IOleObject>().Get());
        // A failed load leaves the default extent in place, even when the version could be read. A
        // successful one takes the stored size as it is, though SetExtent would refuse 1000 by
        // 2000 on a new control.
        EXPECT_EQ(size.cx, c.loads ? 1000 : kExtent96) << c.what;
        EXPECT_EQ(size.cy, c.loads ? 2000 : kExtent96) << c.what;
    }
}

TEST_F(ControlTest, OwnStateReloadsThroughStreamAndStorage)
{
    ComPtr<IStream> loaded;
    // 900 and 901 differ from the default 847 and from each other, so a state that was not carried
    // over, or had its axes swapped, cannot pass.
    ASSERT_EQ(CreateMemoryStream(loaded.ReleaseAndGetAddressOf(), StateBytes(0x0300, 900, 901)), S_OK);
    ComPtr<IDispatch> source = CreateControl();
    ASSERT_EQ(source.As<IPersistStreamInit>()->Load(loaded.Get()), S_OK);

    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(source.As<IPersistStorage>()->Save(storage.Get(), FALSE), S_OK);
    ComPtr<IStream> contents;
    // The storage route keeps its data in a stream named "Contents", with the same 12 bytes as the
    // plain stream route. Renaming it or changing the layout would make saved documents
    // unreadable.
    ASSERT_EQ(storage->OpenStream(u"Contents", contents.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ReadWholeStream(contents.Get()), StateBytes(0x0300, 900, 901));

    ComPtr<IDispatch> target = CreateControl();
    ASSERT_EQ(target.As<IPersistStorage>()->Load(storage.Get()), S_OK);
    SIZEL size = ExtentOf(target.As<IOleObject>().Get());
    EXPECT_EQ(size.cx, 900);
    EXPECT_EQ(size.cy, 901);

    // A storage without the "Contents" stream is an error and is not treated as a default state.
    ComPtr<IStorage> bare;
    ASSERT_EQ(CreateMemoryStorage(bare.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(FAILED(target.As<IPersistStorage>()->Load(bare.Get())));
}

TEST_F(ControlTest, EveryPersistenceInterfaceNamesTheClass)
{
    ComPtr<IDispatch> control = CreateControl();
    // IPersist is the base of both other persistence interfaces, so one loop can ask all three for
    // the class id. A container stores that id to create the object again, so they must agree.
    for (ComPtr<IPersist> persist : {control.As<IPersist>(), ComPtr<IPersist>(control.As<IPersistStreamInit>()),
                                     ComPtr<IPersist>(control.As<IPersistStorage>())}) {
        CLSID clsid;
        ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_Riffwright);
    }
}

// Stands in for a real drawing surface: it keeps the position and a copy of the image for each
// call, so the test can examine them after Draw has returned.
struct RecordingCanvas final : ICanvas {
    struct Drawn {
        int x, y;
        CanvasImage image;
    };
    void DrawImage(int x, int y, const CanvasImage& image) override { drawn.push_back({x, y, image}); }
    std::vector<Drawn> drawn;
};

TEST_F(ControlTest, DrawsItsIconAtTheTopLeftOfTheBounds)
{
    ComPtr<IViewObject> view = CreateControl().As<IViewObject>();
    RecordingCanvas canvas;
    // Left, top, right, bottom: an area of 160 by 65, larger than the icon and away from the
    // origin. A stretched or centred icon, or one drawn at 0,0, would fail the checks below.
    RECT bounds{40, 25, 200, 90};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &canvas, &bounds), S_OK);
    ASSERT_EQ(canvas.drawn.size(), 1u);
    const auto& d = canvas.drawn[0];
    EXPECT_EQ(d.x, 40);
    EXPECT_EQ(d.y, 25);
    ASSERT_EQ(d.image.width, 32);
    ASSERT_EQ(d.image.height, 32);
    ASSERT_EQ(d.image.pixels.size(), 32u * 32u);
    // A picture: opaque and clear pixels, and more than two colours.
    std::vector<uint32_t> colours;
    for (uint32_t p : d.image.pixels)
        if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
    // Four distinct values are the clear one plus at least three others. The next check looks for
    // the clear pixel, whose value is 0 in all channels.
    EXPECT_GE(colours.size(), 4u);
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0u), colours.end());

    // Only the content aspect is drawn. Any other is refused before the canvas is touched, so the
    // count stays at one.
    EXPECT_EQ(view->Draw(2, &canvas, &bounds), DV_E_DVASPECT);
    EXPECT_EQ(canvas.drawn.size(), 1u);
}

TEST_F(ControlTest, ClassInfoNamesTheCoclassAndItsEventSource)
{
    ComPtr<IProvideClassInfo2> info = CreateControl().As<IProvideClassInfo2>();
    GUID source;
    // A container can find the event interface in two ways, by this direct question or through the
    // coclass description below. Both must give the same id, or event sinks would connect to the
    // wrong interface.
    ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IRiffwrightObjEvents);
    ComPtr<ITypeInfo> type;
    ASSERT_EQ(info->GetClassInfo(type.ReleaseAndGetAddressOf()), S_OK);
    const CoClassInfo* coclass = type->GetCoClassInfo();
    // ASSERT here and for defaultSource, because both pointers are dereferenced right afterwards.
    ASSERT_NE(coclass, nullptr);
    EXPECT_EQ(coclass->clsid, CLSID_Riffwright);
    EXPECT_STREQ(coclass->name, "Riffwright");
    ASSERT_NE(coclass->defaultSource, nullptr);
    EXPECT_EQ(coclass->defaultSource->iid, DIID__IRiffwrightObjEvents);
}

}  // namespace
