// Binding steps to dispatch tables: which member a step reaches, how its arguments are
// typed, and the usage errors a table reveals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutomateBinding.h"
#include "AutomateValues.h"

using namespace automate;

namespace {

// A table shaped like a real component's: properties of each type, a read-only and a
// write-only one, an indexed get, methods with out-parameters.
const InterfaceInfo kTable{
    MakeGuid("{6B4C2A4E-0D55-4A30-9D0B-9E8A4C1A7F01}"),
    "ITable",
    "ITable Interface",
    false,
    {
        {1, "StopConversion", DispKind::Method, VT_EMPTY, {}, "m"},
        {12, "SourceFile", DispKind::PropGet, VT_BSTR, {}, "p"},
        {12, "SourceFile", DispKind::PropPut, VT_EMPTY, {{"Value", VT_BSTR}}, "p"},
        {16, "OutputFPS", DispKind::PropGet, VT_R8, {}, "p"},
        {16, "OutputFPS", DispKind::PropPut, VT_EMPTY, {{"Value", VT_R8}}, "p"},
        {17, "TimeElapsed", DispKind::PropGet, VT_R8, {}, "p"},
        {30, "Enabled", DispKind::PropPut, VT_EMPTY, {{"Value", VT_BOOL}}, "p"},
        {4, "CurrentVideoCodec", DispKind::PropGet, VT_DISPATCH, {}, "p"},
        {4, "CurrentVideoCodec", DispKind::PropPutRef, VT_EMPTY, {{"Value", VT_DISPATCH}}, "p"},
        {25, "CodecCount", DispKind::PropGet, VT_I4, {{"category", VT_I4, ParamDir::In, "EnumMediaCategory"}}, "p"},
        {24,
         "FindSpecialCodec",
         DispKind::Method,
         VT_EMPTY,
         {{"Name", VT_BSTR}, {"pstrResult", VT_BSTR, ParamDir::Out}},
         "m"},
        {6,
         "GetFormat",
         DispKind::Method,
         VT_EMPTY,
         {{"Index", VT_I4},
          {"Bitrate", VT_I4, ParamDir::Out},
          {"Label", VT_BSTR, ParamDir::InOut},
          {"Ratio", VT_R8, ParamDir::Out},
          {"Ok", VT_BOOL, ParamDir::Out},
          {"Codec", VT_DISPATCH, ParamDir::Out},
          {"Any", VT_VARIANT, ParamDir::Out}},
         "m"},
    }};

// The events a wait step can name. Error has parameters, yet "wait Error" binds by the name alone;
// the arguments matter only when the event arrives.
const InterfaceInfo kEvents{
    MakeGuid("{6B4C2A4E-0D55-4A30-9D0B-9E8A4C1A7F02}"),
    "_ITableEvents",
    "_ITableEvents Interface",
    true,
    {
        {1, "AboutToRun", DispKind::Method, VT_EMPTY, {}, "e"},
        {2, "Complete", DispKind::Method, VT_EMPTY, {}, "e"},
        {3, "Error", DispKind::Method, VT_EMPTY, {{"ErrorNumber", VT_I4}, {"ErrorMessage", VT_BSTR}}, "e"},
    }};

// One step and what binding it must give. The words are kept apart as a shell would pass them, so
// a wait's optional seconds are a word of their own.
struct BindCase {
    std::vector<std::string> step;  // the step's words
    bool ok;
    // When ok: "member dispid flags: vt=value, ..." (or "wait NAME", "save"); else a part of the error.
    std::string expected;
    // Null stands for a class without an events interface: save still binds then, while any wait
    // is refused.
    const InterfaceInfo* events = &kEvents;
};

// Flattens a bound step into one line, so a single string comparison covers the member, its
// dispatch id, the invoke flags and each value with its type. The flags are the standard ones: 1
// method, 2 property get, 4 property put, 8 put by reference.
std::string Summarize(const BoundStep& b)
{
    // Save and wait are handled first because they reach no member of the table, and the lines
    // below read b.member.
    if (b.step->kind == StepKind::Save) return "save";
    if (b.step->kind == StepKind::Wait) return "wait " + b.eventName;
    std::string s =
        std::string(b.member->name) + " " + std::to_string(b.member->id) + " " + std::to_string(b.flags) + ":";
    // The first value follows a space and later ones a comma, so a step without values ends at the
    // colon, as in "SourceFile 12 2:". The number before "=" is the VARIANT type: 3 integer, 5
    // real, 8 string, 9 object, 11 boolean, 0 empty.
    for (size_t i = 0; i < b.values.size(); ++i)
        s += (i ? ", " : " ") + std::to_string(b.values[i].vt) + "=" + FormatValue(b.values[i]);
    return s;
}

TEST(AutomateBinding, StepsReachTheMemberOfTheirKind)
{
    // In GetFormat(2, "in") the two given values fill the in and in-out parameters, and the five
    // pure out-parameters get empty slots of their declared type, so seven values are bound. A
    // call of CodecCount binds as a get with flags 2, because it is a property with a parameter;
    // SourceFile, which has none, is refused.
    const BindCase cases[] = {
        {{"get", "SourceFile"}, true, "SourceFile 12 2:"},
        {{"get", "sourcefile"}, true, "SourceFile 12 2:"},
        {{"put", R"(SourceFile="a\b")"}, true, R"(SourceFile 12 4: 8="a\\b")"},
        {{"put", "OutputFPS=23.976"}, true, "OutputFPS 16 4: 5=23.975999999999999"},
        {{"put", "OutputFPS=24"}, true, "OutputFPS 16 4: 5=24"},
        {{"put", "Enabled=-1"}, true, "Enabled 30 4: 11=true"},
        {{"put", "CurrentVideoCodec=null"}, true, "CurrentVideoCodec 4 8: 9=null"},
        {{"get", "CurrentVideoCodec"}, true, "CurrentVideoCodec 4 2:"},
        {{"call", "StopConversion"}, true, "StopConversion 1 1:"},
        {{"call", "StopConversion()"}, true, "StopConversion 1 1:"},
        {{"get", "CodecCount(1)"}, true, "CodecCount 25 2: 3=1"},
        {{"call", "CodecCount(0)"}, true, "CodecCount 25 2: 3=0"},
        {{"call", R"(FindSpecialCodec("DivX"))"}, true, R"(FindSpecialCodec 24 1: 8="DivX", 8="")"},
        {{"call", R"(GetFormat(2, "in"))"}, true, R"(GetFormat 6 1: 3=2, 3=0, 8="in", 5=0, 11=false, 9=null, 0=empty)"},
        {{"wait", "complete"}, true, "wait Complete"},
        {{"wait", "Error", "1"}, true, "wait Error"},
        {{"save"}, true, "save"},
        {{"save"}, true, "save", nullptr},

        {{"get", "Missing"}, false, "unknown member Missing (in: get Missing)"},
        {{"call", "missing(1)"}, false, "unknown member missing"},
        {{"put", "TimeElapsed=1"}, false, "TimeElapsed cannot be written"},
        {{"get", "Enabled"}, false, "Enabled cannot be read"},
        {{"call", "SourceFile"}, false, "SourceFile is not a method"},
        {{"call", "StopConversion(1)"}, false, "StopConversion takes 0 arguments, 1 given"},
        {{"get", "CodecCount"}, false, "CodecCount takes 1 argument, 0 given"},
        {{"get", "SourceFile(1)"}, false, "SourceFile takes 0 arguments, 1 given"},
        {{"put", "OutputFPS(1)=2"}, false, "OutputFPS takes 0 arguments, 1 given"},
        {{"call", R"(GetFormat(2))"}, false, "GetFormat takes 2 arguments, 1 given"},
        {{"call", R"(GetFormat(2, "a", 3))"}, false, "GetFormat takes 2 arguments, 3 given"},
        {{"put", "SourceFile=abc"}, false, "the value of SourceFile (Value): abc is not a string in double quotes"},
        {{"put", "OutputFPS=fast"}, false, "the value of OutputFPS (Value): fast is not a real"},
        {{"put", "Enabled=yes"}, false, "is not a boolean"},
        {{"put", "CurrentVideoCodec=1"}, false, "only null"},
        {{"call", R"(GetFormat("2", "a"))"}, false, R"(argument 1 of GetFormat (Index): "2" is not an integer)"},
        {{"call", "CodecCount(99999999999)"}, false, "does not fit a 32-bit integer"},
        {{"wait", "Finished"}, false, "unknown event Finished"},
        {{"wait", "Complete"}, false, "the class raises no events", nullptr},
    };
    for (const BindCase& c : cases) {
        // The command line needs a class before its steps, so "X" fills that place. It is never
        // looked up, since BindStep is handed the tables directly.
        std::vector<std::string> argv = {"X"};
        argv.insert(argv.end(), c.step.begin(), c.step.end());
        CommandLine cl;
        std::string error;
        // The refusals in the table are binding errors, so each step has to get through the parser
        // first; a parse error would be a fault in the row itself.
        ASSERT_TRUE(ParseCommandLine(argv, &cl, &error)) << error;
        ASSERT_EQ(cl.steps.size(), 1u);
        SCOPED_TRACE(cl.steps[0].text);
        BoundStep bound;
        // Ends the test on a mismatch, because a step that failed to bind has nothing Summarize
        // could read. The error text is shown for a step that was refused unexpectedly.
        ASSERT_EQ(BindStep(cl.steps[0], kTable, c.events, &bound, &error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(Summarize(bound), c.expected);
        else
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(AutomateBinding, FindMemberMatchesNameAndKind)
{
    // The getter and the setter of OutputFPS share name and dispatch id 16 and differ only in
    // kind, so the lookup has to use both: entry 3 of the table is the get, entry 4 the put. Case
    // is ignored, but a shortened name does not match.
    EXPECT_EQ(FindMember(kTable, "OUTPUTFPS", DispKind::PropPut), &kTable.members[4]);
    EXPECT_EQ(FindMember(kTable, "OutputFPS", DispKind::PropGet), &kTable.members[3]);
    EXPECT_EQ(FindMember(kTable, "OutputFPS", DispKind::Method), nullptr);
    EXPECT_EQ(FindMember(kTable, "OutputFP", DispKind::PropGet), nullptr);
}

TEST(AutomateBinding, ByReferenceSlotsReceiveWhatTheCalleeWrites)
{
    VARIANT number;
    number.vt = VT_I4;
    // The reference points into number itself, so a write through it shows up there without
    // copying back. The variable therefore has to outlive the reference.
    VARIANT ref = MakeByRef(number, VT_I4);
    EXPECT_EQ(ref.vt, VT_BYREF | VT_I4);
    *ref.plVal = 41;
    EXPECT_EQ(FormatValue(number), "41");

    VARIANT real;
    real.vt = VT_R8;
    *MakeByRef(real, VT_R8).pdblVal = 2.5;
    EXPECT_EQ(FormatValue(real), "2.5");

    VARIANT flag;
    flag.vt = VT_BOOL;
    *MakeByRef(flag, VT_BOOL).pboolVal = VARIANT_TRUE;
    EXPECT_EQ(FormatValue(flag), "true");

    VARIANT text = VARIANT::Str(std::string_view("in"));
    VARIANT textRef = MakeByRef(text, VT_BSTR);
    // A by-reference value is formatted by following the pointer, so an in-out argument prints its
    // current text and not an address.
    EXPECT_EQ(FormatValue(textRef), R"("in")");
    *textRef.pbstrVal = BSTR::FromUtf8("out");
    EXPECT_EQ(FormatValue(text), R"("out")");

    VARIANT any;
    // Here the reference covers the whole VARIANT and not just its payload, so the callee can set
    // the type as well: any starts empty and ends as an integer holding 9.
    VARIANT anyRef = MakeByRef(any, VT_VARIANT);
    EXPECT_EQ(anyRef.vt, VT_BYREF | VT_VARIANT);
    *anyRef.pvarVal = VARIANT::I4(9);
    EXPECT_EQ(FormatValue(any), "9");
}

}  // namespace
