// Every member of the two encoders' dispatch interfaces and of IWmvProfile, as the program
// calls them: found by name under its DISPID, declared with its kind and types, callable in
// that kind (a put then a get gives the value back) and in no other; and the events of both
// encoders with their DISPIDs and argument order, read from the registered type library.
#include <functional>

#include "common/tempdir.h"
#include "component_host.h"

namespace {

// Tables state what each interface must look like, and two parameterized fixtures check the
// components against them. For members, the declaration in the type library is compared with the
// table first, and then the live object is called, with a put before a get so that the value can
// be compared. Methods are checked by declaration only and are not run. Events are read from the
// default source interface alone. Each fixture registers its component in a private registry
// first, because the type library and the control are both found through it.
constexpr WORD M = DISPATCH_METHOD;
constexpr WORD G = DISPATCH_PROPERTYGET;
constexpr WORD P = DISPATCH_PROPERTYPUT;

struct Param {
    VARTYPE vt;
    // Input is the default, so a table row can give just the type, as in {VT_BSTR}.
    ParamDir dir = ParamDir::In;
};

struct MemberCase {
    const char* name;
    DISPID id;
    // A bit mask of M, G and P. G | P marks a property that can be read and written under one
    // DISPID; a kind left out must be refused by the object.
    WORD kinds;
    VARTYPE type;               // a property's value, a method's result (VT_EMPTY: none)
    std::vector<Param> params;  // a method's parameters, a property's index
};

// One interface to check: its name in the type library, the component that declares it, and the
// way from a new control to the object that implements it.
struct InterfaceCase {
    const char* name;
    const ComponentCase* component;
    // The object that answers the interface, given a fresh control.
    std::function<ComPtr<IDispatch>(IDispatch* control)> object;
    std::vector<MemberCase> members;
};

const Param kOutR8{VT_R8, ParamDir::Out};
const Param kOutBool{VT_BOOL, ParamDir::Out};
const Param kOutI4{VT_I4, ParamDir::Out};

ComPtr<IDispatch> Itself(IDispatch* control)
{
    return control;
}

// Reads DISPID 19, the indexed Profile property of IAsfwrightObj, at index 0. Any result that is
// not a dispatch object becomes null, which the calling test stops on. EXPECT is used because
// ASSERT cannot return from a function that has a result.
ComPtr<IDispatch> CustomSlot(IDispatch* control)
{
    VARIANT profile;
    EXPECT_EQ(Get(control, 19, &profile, {VARIANT::I4(0)}), S_OK);
    return profile.vt == VT_DISPATCH ? ComPtr<IDispatch>(profile.pdispVal) : nullptr;
}

// Lives at namespace scope, so a control that keeps a reference after a put does not point at a
// dead stack object.
CountedDispatch g_profileDouble;

// Gives one value per type used by the properties. The string has a space and a non-ASCII letter,
// so a lossy text conversion would show up in the comparison. A method without a result has
// VT_EMPTY and gets an empty variant.
VARIANT Sample(VARTYPE vt)
{
    switch (vt) {
        case VT_I4:
            return VARIANT::I4(42);
        case VT_R8:
            return VARIANT::R8(23.976);
        case VT_BOOL:
            return VARIANT::Bool(true);
        case VT_BSTR:
            return VARIANT::Str("/tmp/Vidéo 1.mpg");
        case VT_DISPATCH:
            return VARIANT::Dispatch(&g_profileDouble);
        default:
            return VARIANT();
    }
}

// The type is checked first because it decides which field holds the value. Doubles are compared
// exactly, since storing and returning 23.976 must not change it. Dispatch values have no case: in
// the tables CustomProfile is only put and Profile only read, so neither comes here.
void ExpectSameValue(const VARIANT& got, const VARIANT& put)
{
    ASSERT_EQ(got.vt, put.vt);
    switch (put.vt) {
        case VT_I4:
            EXPECT_EQ(got.lVal, put.lVal);
            break;
        case VT_R8:
            EXPECT_EQ(got.dblVal, put.dblVal);
            break;
        case VT_BOOL:
            EXPECT_EQ(got.boolVal, put.boolVal);
            break;
        case VT_BSTR:
            EXPECT_EQ(got.bstrVal, put.bstrVal);
            break;
        default:
            ADD_FAILURE() << "no sample comparison for vt " << put.vt;
    }
}

// The declared member for one kind agrees with the case.
void ExpectDeclared(const InterfaceInfo& table, const MemberCase& m, WORD kind)
{
    // The kind is part of the lookup, so the get and the put of one DISPID are checked as separate
    // declarations.
    const DispMember* declared = table.Find(m.id, kind);
    ASSERT_NE(declared, nullptr) << "kind " << kind;
    EXPECT_STREQ(declared->name, m.name);
    std::vector<Param> params = m.params;
    // A put declares the new value as one more input parameter after any index, and has no result.
    // OutputFile, for example, has no parameters and a VT_BSTR result as a get, but one VT_BSTR
    // parameter and VT_EMPTY as a put.
    if (kind == P) params.push_back({m.type});
    EXPECT_EQ(declared->result, kind == P ? VARTYPE(VT_EMPTY) : m.type);
    // Asserted, not just expected, because the loop indexes both lists by the same position.
    ASSERT_EQ(declared->params.size(), params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(declared->params[i].vt, params[i].vt) << "parameter " << i;
        EXPECT_EQ(declared->params[i].dir, params[i].dir) << "parameter " << i;
    }
}

// One zero for each index parameter: ProfileName gets a single 0, while Duration gets an empty
// list. Meant for properties only, as a method's parameters may have other types.
std::vector<VARIANT> IndexArgs(const MemberCase& m)
{
    std::vector<VARIANT> args;
    for (size_t i = 0; i < m.params.size(); ++i) args.push_back(VARIANT::I4(0));  // index 0 always exists
    return args;
}

// clang-format off
const InterfaceCase kInterfaces[] = {
    {"IPswrightObj", &kPswright, Itself,
     {
         {"AudioBitrate", 1, P, VT_I4, {}},
         {"Multiplex", 2, P, VT_BOOL, {}},
         {"Duration", 3, G, VT_R8, {}},
         {"ProbeSourceFile", 6, M, VT_EMPTY,
          {{VT_BSTR}, kOutR8, kOutR8, kOutBool, kOutBool, kOutI4, kOutI4, kOutI4, {VT_BSTR, ParamDir::InOut}}},
         {"OutputFile", 10, G | P, VT_BSTR, {}},
         {"OutputFrameRate", 11, P, VT_R8, {}},
         {"OutputHeight", 12, P, VT_I4, {}},
         {"Quality", 13, P, VT_I4, {}},
         {"TargetType", 14, P, VT_I4, {}},
         {"OutputWidth", 15, P, VT_I4, {}},
         {"Progress", 17, G, VT_R8, {}},
         {"AlternateMode", 18, P, VT_BOOL, {}},
         {"SourceFile", 20, P, VT_BSTR, {}},
         {"StartConversion", 21, M, VT_BOOL, {}},
         {"StartTime", 22, P, VT_R8, {}},
         {"EndTime", 23, P, VT_R8, {}},
         {"StopConversion", 24, M, VT_EMPTY, {}},
         {"TimeElapsed", 25, G, VT_R8, {}},
         {"VariableBitrate", 26, P, VT_BOOL, {}},
         {"VideoBitrate", 27, P, VT_I4, {}},
     }},
    {"IAsfwrightObj", &kAsfwright, Itself,
     {
         {"StartConversion", 1, M, VT_EMPTY, {}},
         {"StopConversion", 2, M, VT_EMPTY, {}},
         {"Progress", 3, G, VT_R8, {}},
         {"Duration", 4, G, VT_R8, {}},
         {"SourceFile", 5, P, VT_BSTR, {}},
         {"OutputFile", 6, P, VT_BSTR, {}},
         {"ProfileIndex", 7, P, VT_I4, {}},
         {"ProfileDescription", 8, G, VT_BSTR, {{VT_I4}}},
         {"ListAudioFormats", 9, M, VT_EMPTY, {{VT_I4}, {VT_BSTR}}},
         {"ListCodecs", 10, M, VT_EMPTY, {{VT_I4}}},
         {"ListProfiles", 11, M, VT_EMPTY, {}},
         {"TimeElapsed", 12, G, VT_R8, {}},
         {"StartTime", 15, P, VT_R8, {}},
         {"EndTime", 16, P, VT_R8, {}},
         {"CustomProfile", 17, P, VT_DISPATCH, {}},
         {"Profile", 19, G, VT_DISPATCH, {{VT_I4}}},
         {"ProfileName", 20, G, VT_BSTR, {{VT_I4}}},
         {"ProfileCount", 22, G, VT_I4, {}},
     }},
    {"IWmvProfile", &kAsfwright, CustomSlot,
     {
         {"KeyFrameInterval", 2, G | P, VT_I4, {}},
         {"VideoQuality", 3, G | P, VT_I4, {}},
         {"VideoFrameRate", 7, G | P, VT_R8, {}},
         {"VideoCodecId", 8, G | P, VT_BSTR, {}},
         {"AudioCodecId", 9, G | P, VT_BSTR, {}},
         {"AudioFormat", 10, G | P, VT_I4, {}},
         {"Unlisted", 13, G, VT_BOOL, {}},
     }},
};

// clang-format on

class DispatchTableTest : public testing::TestWithParam<const InterfaceCase*> {
protected:
    void SetUp() override { ASSERT_EQ(CallExport(*GetParam()->component, "DllRegisterServer"), S_OK); }
    // Redirects the registry before SetUp registers the component, and removes it after the test.
    TempDir m_dir;
};

TEST_P(DispatchTableTest, EveryMemberAnswersItsIdKindAndTypes)
{
    const InterfaceCase& iface = *GetParam();
    const TypeLibInfo* lib = TypeLibOf(*iface.component);
    ASSERT_NE(lib, nullptr);
    const InterfaceInfo* table = nullptr;
    // A name missing from the library leaves the pointer null, and the assertion below ends the
    // test.
    for (const InterfaceInfo* candidate : lib->interfaces)
        if (std::string(candidate->name) == iface.name) table = candidate;
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->dispatchOnly);

    ComPtr<IDispatch> control = CreateControl(*iface.component);
    ASSERT_TRUE(control);
    // The control itself for the two encoder interfaces, a profile object obtained from it for
    // IWmvProfile.
    ComPtr<IDispatch> target = iface.object(control.Get());
    ASSERT_TRUE(target);

    for (const MemberCase& m : iface.members) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(IdOfName(target.Get(), m.name), m.id);
        // Tries all three kinds for every member. Duration is G only, so its get must be declared
        // as listed, while calling it as a method or as a put must fail.
        for (WORD kind : {M, G, P}) {
            if (m.kinds & kind) {
                ExpectDeclared(*table, m, kind);
            } else {
                VARIANT result;
                // Called without arguments on purpose: the wrong kind must be reported as an
                // unknown member, not as a wrong number of arguments.
                EXPECT_EQ(DispInvoke(target.Get(), m.id, kind, {}, &result), DISP_E_MEMBERNOTFOUND) << "kind " << kind;
            }
        }
        VARIANT value = Sample(m.type);
        // The put comes before the get, so a property with both kinds is read back with the value
        // just stored.
        if (m.kinds & P) {
            std::vector<VARIANT> args = IndexArgs(m);
            // The new value follows the index arguments, in the same order in which ExpectDeclared
            // expects the parameters.
            args.push_back(value);
            VARIANT ignored;
            EXPECT_EQ(DispInvoke(target.Get(), m.id, P, std::move(args), &ignored), S_OK);
        }
        if (m.kinds & G) {
            VARIANT got;
            ASSERT_EQ(Get(target.Get(), m.id, &got, IndexArgs(m)), S_OK);
            EXPECT_EQ(got.vt, m.type);
            // A property that can only be read has no known value here, so only its type is
            // checked.
            if (m.kinds & P) ExpectSameValue(got, value);
        }
    }
}

// The elements are listed one by one, so an interface added to kInterfaces is not tested until its
// address is added here. Its name becomes part of the test name and may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Interfaces, DispatchTableTest,
                         testing::Values(&kInterfaces[0], &kInterfaces[1], &kInterfaces[2]),
                         [](const testing::TestParamInfo<const InterfaceCase*>& info) { return info.param->name; });

struct EventCase {
    const char* name;
    DISPID id;
    // Types in declared order; both the order and the count must match.
    std::vector<VARTYPE> args;
};

struct EventTableCase {
    const ComponentCase* component;
    std::vector<EventCase> events;
};

// clang-format off
const EventTableCase kEventTables[] = {
    {&kPswright,
     {
         {"AboutToRun", 1, {}},
         {"Complete", 2, {}},
         {"StatusMessage", 3, {VT_I4, VT_BSTR}},
         {"Error", 4, {VT_I4, VT_BSTR}},
     }},
    {&kAsfwright,
     {
         {"AboutToRun", 1, {}},
         {"Complete", 2, {}},
         {"Error", 3, {VT_I4, VT_BSTR}},
         {"CodecFound", 4, {VT_I4, VT_BSTR, VT_BSTR}},
         {"AudioFormatFound", 5, {VT_I4, VT_BSTR, VT_I4, VT_BSTR}},
     }},
};

// clang-format on

class EventTableTest : public testing::TestWithParam<const EventTableCase*> {
protected:
    void SetUp() override { ASSERT_EQ(CallExport(*GetParam()->component, "DllRegisterServer"), S_OK); }
    TempDir m_dir;
};

// No member raises an event yet (probing, lists and encoding come later), so the events are
// checked where a host learns them: the default source interface of the registered class.
TEST_P(EventTableTest, DefaultSourceDeclaresTheEventsInArgumentOrder)
{
    const TypeLibInfo* lib = TypeLibOf(*GetParam()->component);
    ASSERT_NE(lib, nullptr);
    // The way a host finds the events: from the class id to the coclass, and from there to its
    // default source interface.
    const CoClassInfo* coclass = lib->FindCoClass(GetParam()->component->clsid);
    ASSERT_NE(coclass, nullptr);
    const InterfaceInfo* source = coclass->defaultSource;
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->dispatchOnly);
    // With the lookup of each listed DISPID below, the equal count also rules out events that the
    // table does not list.
    EXPECT_EQ(source->members.size(), GetParam()->events.size());
    for (const EventCase& e : GetParam()->events) {
        SCOPED_TRACE(e.name);
        // Events are declared as methods that the control calls on the sink, so they have no
        // result and take only input arguments.
        const DispMember* declared = source->Find(e.id, DISPATCH_METHOD);
        ASSERT_NE(declared, nullptr);
        EXPECT_STREQ(declared->name, e.name);
        EXPECT_EQ(declared->result, VT_EMPTY);
        ASSERT_EQ(declared->params.size(), e.args.size());
        for (size_t i = 0; i < e.args.size(); ++i) {
            EXPECT_EQ(declared->params[i].vt, e.args[i]) << "argument " << i;
            EXPECT_EQ(declared->params[i].dir, ParamDir::In) << "argument " << i;
        }
    }
}

// As with the interfaces, a new event table must be added here by hand to be run.
INSTANTIATE_TEST_SUITE_P(Components, EventTableTest, testing::Values(&kEventTables[0], &kEventTables[1]),
                         [](const testing::TestParamInfo<const EventTableCase*>& info) {
                             // Both tables belong to different components, so the component's name
                             // is enough to keep the test names distinct.
                             return info.param->component->name;
                         });

}  // namespace
