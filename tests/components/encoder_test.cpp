// The two encoders' contract seen from a host: a refused probe still succeeds as a call,
// stopping is harmless, and the WMV encoder's profile table holds the persistent custom slot
// that the program fills.
#include "common/tempdir.h"
#include "component_host.h"

namespace {

// Drives the kPswright and kAsfwright components the way a host program does, through IDispatch
// and numeric member ids, and checks result codes, variant types and values. Both are registered
// before each test body, since CreateControl comes later and a fatal failure in SetUp keeps the
// body from running. Most tests create a control and go through Call, Get or Put; ProfileOf
// fetches a profile, which is then driven through the same helpers. The tests on object lifetime
// depend on the exact order in which pointers are dropped.
class EncoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CallExport(kPswright, "DllRegisterServer"), S_OK);
        ASSERT_EQ(CallExport(kAsfwright, "DllRegisterServer"), S_OK);
    }
    // Supplies a path for the missing-file probe; that test relies on nothing having created
    // clip.wmv here.
    TempDir m_dir;
};

// A missing file is not accepted, yet the call succeeds: a failing call would abandon the
// program's Add instead of showing its message.
TEST_F(EncoderTest, ProbeDoesNotAcceptAMissingFile)
{
    ComPtr<IDispatch> mpeg = CreateControl(kPswright);
    ASSERT_TRUE(mpeg);
    double frameRate = 0, duration = 0;
    VARIANT_BOOL ok = VARIANT_FALSE, hasAudio = VARIANT_FALSE;
    int32_t width = 0, height = 0, bitrate = 0;
    BSTR description(u"");
    VARIANT ignored;
    // Member 6 takes the path by value and writes its findings through eight references, so
    // acceptance comes back in `ok`, while the HRESULT only says whether the call went through.
    HRESULT hr =
        DispInvoke(mpeg.Get(), 6, DISPATCH_METHOD,
                   {VARIANT::Str(m_dir.File("clip.wmv")), VARIANT::ByRef(&frameRate), VARIANT::ByRef(&duration),
                    VARIANT::ByRef(&ok), VARIANT::ByRef(&hasAudio), VARIANT::ByRef(&width), VARIANT::ByRef(&height),
                    VARIANT::ByRef(&bitrate), VARIANT::ByRef(&description)},
                   &ignored);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(duration, 0.0);
}

// One table row: which component, which member, and whether the call should succeed. The
// zero-value test reads just the first two fields and demands S_OK itself.
struct ControlCall {
    const ComponentCase* component;
    DISPID id;
    bool succeeds;
};

TEST_F(EncoderTest, StartReportsFailureWhileStopAndListProfilesSucceed)
{
    const ControlCall calls[] = {
        {&kPswright, 21, true},   // StartConversion: a job that cannot start is told by events
        {&kPswright, 24, true},   // StopConversion
        {&kAsfwright, 1, false},  // StartConversion
        {&kAsfwright, 2, true},   // StopConversion
        {&kAsfwright, 11, true},  // ListProfiles
    };
    for (const ControlCall& c : calls) {
        SCOPED_TRACE(std::string(c.component->name) + " member " + std::to_string(c.id));
        // A new control for each row, so no call sees state left behind by the one before.
        ComPtr<IDispatch> control = CreateControl(*c.component);
        ASSERT_TRUE(control);
        // SUCCEEDED looks at the sign of the HRESULT alone: a false row accepts any failure code
        // and a true row any success code.
        EXPECT_EQ(SUCCEEDED(Call(control.Get(), c.id)), c.succeeds);
    }
}

TEST_F(EncoderTest, WithoutAJobProgressDurationAndTimeElapsedAreZero)
{
    const ControlCall reads[] = {
        {&kPswright, 17, true}, {&kPswright, 3, true},  {&kPswright, 25, true},
        {&kAsfwright, 3, true}, {&kAsfwright, 4, true}, {&kAsfwright, 12, true},
    };
    for (const ControlCall& c : reads) {
        SCOPED_TRACE(std::string(c.component->name) + " member " + std::to_string(c.id));
        ComPtr<IDispatch> control = CreateControl(*c.component);
        ASSERT_TRUE(control);
        VARIANT value;
        ASSERT_EQ(Get(control.Get(), c.id, &value), S_OK);
        EXPECT_EQ(value.dblVal, 0.0);
    }
}

TEST_F(EncoderTest, OutputFileNeverWrittenReadsEmpty)
{
    ComPtr<IDispatch> mpeg = CreateControl(kPswright);
    VARIANT name;
    ASSERT_EQ(Get(mpeg.Get(), 10, &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    // A null BSTR would also have length 0, so both checks are needed to prove that a real, empty
    // string came back.
    EXPECT_FALSE(name.bstrVal.IsNull());
    EXPECT_EQ(name.bstrVal.Length(), 0u);
}

// Reads the indexed Profile property (member 19). It returns a value, so it can't use ASSERT; a
// failed read is recorded and callers check the pointer themselves.
ComPtr<IDispatch> ProfileOf(IDispatch* wmv, int32_t index)
{
    VARIANT profile;
    EXPECT_EQ(Get(wmv, 19, &profile, {VARIANT::I4(index)}), S_OK);
    return profile.vt == VT_DISPATCH ? ComPtr<IDispatch>(profile.pdispVal) : nullptr;
}

TEST_F(EncoderTest, ProfileTableKeepsTheCustomSlotUnlistedAndRefusesIndexesOutside)
{
    ComPtr<IDispatch> wmv = CreateControl(kAsfwright);
    ASSERT_TRUE(wmv);
    ASSERT_EQ(Call(wmv.Get(), 11), S_OK);  // ListProfiles, as the program does at start-up
    VARIANT count;
    ASSERT_EQ(Get(wmv.Get(), 22, &count), S_OK);
    EXPECT_GT(count.lVal, 10);  // the program's default index 10 is a real profile
    VARIANT unlisted;
    ASSERT_EQ(Get(ProfileOf(wmv.Get(), 0).Get(), 13, &unlisted), S_OK);
    EXPECT_EQ(unlisted.boolVal, VARIANT_TRUE);

    for (DISPID id : {8, 19, 20}) {  // ProfileDescription, Profile, ProfileName
        // The nearest invalid index on each side: with 12 profiles, 0 to 11 are valid and the loop
        // tries -1 and 12.
        for (int32_t index : {-1, count.lVal}) {
            VARIANT result;
            EXPECT_EQ(Get(wmv.Get(), id, &result, {VARIANT::I4(index)}), DISP_E_BADINDEX) << id << " at " << index;
        }
    }
}

TEST_F(EncoderTest, CustomSlotIsOnePersistentObjectThatKeepsItsValues)
{
    ComPtr<IDispatch> wmv = CreateControl(kAsfwright);
    ASSERT_TRUE(wmv);
    ComPtr<IDispatch> first = ProfileOf(wmv.Get(), 0);
    ASSERT_TRUE(first);
    // Filled as the program fills it for a custom-profile job.
    const std::pair<DISPID, VARIANT> values[] = {
        {9, VARIANT::Str("@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\wmav2")},
        {8, VARIANT::Str("wmv2")},
        {10, VARIANT::I4(3)},
        {7, VARIANT::R8(29.97)},
        {2, VARIANT::I4(10)},
        {3, VARIANT::I4(90)},
    };
    for (const auto& [id, value] : values) ASSERT_EQ(Put(first.Get(), id, value), S_OK) << id;
    ASSERT_EQ(Put(wmv.Get(), 17, VARIANT::Dispatch(first.Get())), S_OK);  // CustomProfile
    ASSERT_EQ(Put(wmv.Get(), 7, VARIANT::I4(0)), S_OK);                   // ProfileIndex
    // COM guarantees a stable pointer only for IUnknown, so identity is compared through it.
    // Holding this reference also keeps the address from being reused by a new object that would
    // then compare equal.
    ComPtr<IUnknown> identity = Identity(first.Get());
    first = nullptr;

    ASSERT_EQ(Call(wmv.Get(), 11), S_OK);  // ListProfiles keeps the slot
    ComPtr<IDispatch> again = ProfileOf(wmv.Get(), 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(Identity(again.Get()), identity);
    for (const auto& [id, value] : values) {
        VARIANT got;
        ASSERT_EQ(Get(again.Get(), id, &got), S_OK) << id;
        // The type must match first, because it decides which field is compared below.
        ASSERT_EQ(got.vt, value.vt) << id;
        if (value.vt == VT_BSTR)
            EXPECT_EQ(got.bstrVal, value.bstrVal) << id;
        else if (value.vt == VT_R8)
            EXPECT_EQ(got.dblVal, value.dblVal) << id;
        else
            EXPECT_EQ(got.lVal, value.lVal) << id;
    }
}

TEST_F(EncoderTest, CustomProfileHoldsTheObjectGivenUntilReplaced)
{
    // Declared outside the inner block so that it outlives the control, whose destruction still
    // has to release it.
    CountedDispatch given;
    {
        ComPtr<IDispatch> wmv = CreateControl(kAsfwright);
        ASSERT_TRUE(wmv);
        ASSERT_EQ(Put(wmv.Get(), 17, VARIANT::Dispatch(&given)), S_OK);
        // The count runs 0, 1, 0, 1, 0: set, cleared with null, set again, then dropped along with
        // the control.
        EXPECT_EQ(given.References(), 1u);
        ASSERT_EQ(Put(wmv.Get(), 17, VARIANT::Dispatch(nullptr)), S_OK);
        EXPECT_EQ(given.References(), 0u);
        ASSERT_EQ(Put(wmv.Get(), 17, VARIANT::Dispatch(&given)), S_OK);
    }
    EXPECT_EQ(given.References(), 0u);  // released with the control
}

TEST_F(EncoderTest, AProfileOutlivingItsControlKeepsTheModuleLoaded)
{
    ComPtr<IDispatch> wmv = CreateControl(kAsfwright);
    ComPtr<IDispatch> profile = ProfileOf(wmv.Get(), 0);
    ASSERT_TRUE(profile);
    // Only the profile is left now, so the S_FALSE below is due to it and not to the control.
    wmv = nullptr;
    EXPECT_EQ(CallExport(kAsfwright, "DllCanUnloadNow"), S_FALSE);
    ASSERT_EQ(Put(profile.Get(), 2, VARIANT::I4(12)), S_OK);
    profile = nullptr;
    EXPECT_EQ(CallExport(kAsfwright, "DllCanUnloadNow"), S_OK);
}

}  // namespace
