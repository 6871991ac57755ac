// The checks both encoders run before a job starts: the same order, codes and texts, each
// answered in the encoder's own way (the MPEG encoder's StartConversion says false and
// succeeds, the WMV encoder's fails with the refusal's code), and each followed by Error then
// Complete from the message queue with nothing written.
#include <filesystem>

#include "common/event_sink.h"
#include "common/media.h"
#include "common/tempdir.h"
#include "component_host.h"
#include "win/messages.h"

namespace {

// What differs between the two controls: member ids, event ids, how a refusal is answered.
struct Encoder {
    const ComponentCase* component;
    // Dispatch ids, given in this order in the table below.
    DISPID sourceFile, outputFile, startTime, endTime, startConversion;
    DISPID complete, error;
    // Decides where the test looks for the refusal: in the HRESULT of StartConversion or in its
    // boolean result.
    bool answersWithItsCode;  // false: S_OK and a false result
};
const Encoder kEncoders[] = {
    {&kPswright, 20, 10, 22, 23, 21, 2, 4, false},
    {&kAsfwright, 5, 6, 15, 16, 1, 2, 3, true},
};

// One refused start. `hr` is the number expected in the Error event for both encoders, and also
// the return value of the one that answers with its code.
struct Check {
    const char* name;
    std::string source;
    std::string output;
    double start;
    HRESULT hr;
    std::string text;  // the whole Error text
};

TEST(StartChecks, BothEncodersRefuseWithTheSameCodesAndTexts)
{
    // Comes before the registration: its constructor points MORVANE_REGISTRY at a file in the new
    // directory, so the components are registered there.
    TempDir dir;
    ASSERT_EQ(CallExport(kPswright, "DllRegisterServer"), S_OK);
    ASSERT_EQ(CallExport(kAsfwright, "DllRegisterServer"), S_OK);
    const std::string clip = dir.File("clip.wmv");
    // Works on a copy, because one check names the source as the output and the fixture itself
    // must not be at risk.
    std::filesystem::copy_file(testkit::FixturePath("wmv2-wmav2.wmv"), clip);
    const std::string out = dir.File("out.any");
    const std::string missing = dir.File("missing.wmv");
    // The folder "none" is never created.
    const std::string noFolder = dir.File("none/out.any");
    const std::string folder = dir.File("taken.any");
    std::filesystem::create_directory(folder);
    // Each row spoils one setting and keeps the others valid, so the expected text can only come
    // from the check it names.
    const Check checks[] = {
        {"no source", "", out, 0, E_INVALIDARG, "No source file is set."},
        {"no output", clip, "", 0, E_INVALIDARG, "No output file is set."},
        {"source missing", missing, out, 0, HRESULT_FROM_WIN32(2),
         "The source file \"" + missing + "\" cannot be opened."},
        {"negative start", clip, out, -1, E_INVALIDARG, "The start time must not be negative."},
        {"start past the end", clip, out, 1000, E_INVALIDARG, "The start time is past the end of the source."},
        {"output is the source", clip, dir.File("sub/../clip.wmv"), 0, E_INVALIDARG,
         "The output file is the source file."},
        {"no output folder", clip, noFolder, 0, HRESULT_FROM_WIN32(3),
         "The folder of the output file \"" + noFolder + "\" does not exist."},
        {"a folder at the output's name", clip, folder, 0, HRESULT_FROM_WIN32(5),  // access denied
         "The output file \"" + folder +
             "\" cannot be written: a folder has its name or a file beside it cannot be replaced."},
    };
    // Needed for "sub/../clip.wmv" to lead anywhere. That path differs from the source's as text
    // but names the same file, so comparing the two strings would not find the match.
    std::filesystem::create_directory(dir.File("sub"));
    for (const Encoder& encoder : kEncoders) {
        for (const Check& c : checks) {
            SCOPED_TRACE(std::string(encoder.component->name) + ": " + c.name);
            // A new control for every check, so no property or waiting event is carried over from
            // the one before.
            ComPtr<IDispatch> control = CreateControl(*encoder.component);
            ASSERT_TRUE(control);
            GUID source;
            // The control is asked for its own event interface, which lets the same code connect a
            // sink to either encoder.
            ASSERT_EQ(control.As<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
            ComPtr<testkit::EventSink> sinkObject = testkit::MakeEventSink(source);
            testkit::EventSink& sink = *sinkObject.Get();
            ComPtr<IConnectionPoint> point;
            ASSERT_EQ(
                control.As<IConnectionPointContainer>()->FindConnectionPoint(source, point.ReleaseAndGetAddressOf()),
                S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(point->Advise(sinkObject.Get(), &cookie), S_OK);
            if (encoder.answersWithItsCode) {
                ASSERT_EQ(Put(control.Get(), 7, VARIANT::I4(1)), S_OK);  // a profile
            }
            // All four settings are written each time, empty strings included; the end time is 0
            // in every check.
            ASSERT_EQ(Put(control.Get(), encoder.sourceFile, VARIANT::Str(c.source)), S_OK);
            ASSERT_EQ(Put(control.Get(), encoder.outputFile, VARIANT::Str(c.output)), S_OK);
            ASSERT_EQ(Put(control.Get(), encoder.startTime, VARIANT::R8(c.start)), S_OK);
            ASSERT_EQ(Put(control.Get(), encoder.endTime, VARIANT::R8(0)), S_OK);

            VARIANT started;
            HRESULT hr = Call(control.Get(), encoder.startConversion, {}, &started);
            if (encoder.answersWithItsCode) {
                EXPECT_EQ(hr, c.hr);
            } else {
                // Here the HRESULT does not reveal the refusal, so the boolean result has to be
                // looked at.
                EXPECT_EQ(hr, S_OK);
                EXPECT_EQ(started.boolVal, VARIANT_FALSE);
            }
            EXPECT_TRUE(sink.events.empty()) << "raised from inside StartConversion";
            // Waits for the two expected events, then drains the queue, so that a third one would
            // fail the exact count below.
            ASSERT_TRUE(PumpMessagesUntil([&] { return sink.events.size() >= 2; }, 10000));
            PumpPendingMessages();
            ASSERT_EQ(sink.events.size(), 2u);
            EXPECT_EQ(sink.events[0].id, encoder.error);
            // The HRESULT travels as a signed integer: a missing source, HRESULT_FROM_WIN32(2),
            // arrives as 0x80070002.
            EXPECT_EQ(sink.events[0].Int(0), c.hr);  // (number, text)
            EXPECT_EQ(sink.events[0].Text(1), c.text);
            EXPECT_EQ(sink.events[1].id, encoder.complete);
            // Holds for all rows: those with a valid output name use this path, and the others
            // must not create it either.
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_EQ(point->Unadvise(cookie), S_OK);
        }
    }
    // Checked once at the end, after both encoders have been refused this name.
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "what was there before is not ours to remove";
}

}  // namespace
