// The automation host's command-line rules: string literals, member references, steps,
// options and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutomateSyntax.h"

using namespace automate;

namespace {

// A step written back in one canonical form, so a table can state what was parsed.
std::string Describe(const Step& step)
{
    // The q and b marks keep a quoted literal apart from a bare one, so a parser that turned "1"
    // into 1 would change the description and fail its row.
    auto token = [](const ValueToken& t) { return t.quoted ? "q<" + t.text + ">" : "b<" + t.text + ">"; };
    std::string s;
    switch (step.kind) {
        case StepKind::Put:
            s = "put";
            break;
        case StepKind::Get:
            s = "get";
            break;
        case StepKind::Call:
            s = "call";
            break;
        case StepKind::Wait:
            s = "wait";
            break;
        case StepKind::Save:
            // Save carries no name, arguments or value, so it returns before any of them is
            // appended.
            return "save";
    }
    s += " " + step.name;
    if (step.kind == StepKind::Wait) {
        // %g drops trailing zeros, so 30.0 becomes "30" and 2.5 stays "2.5". Its longest output is
        // a sign, six digits and an exponent, which fits in 32 bytes.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %g", step.waitSeconds);
        return s + buffer;
    }
    // The parentheses are written even for an empty list. A bare name and a name followed by ()
    // therefore describe alike, as in put OutputFPS()=b<23.976>.
    s += "(";
    for (size_t i = 0; i < step.args.size(); ++i) s += (i ? "," : "") + token(step.args[i]);
    s += ")";
    if (step.kind == StepKind::Put) s += "=" + token(step.value);
    return s;
}

struct QuotedCase {
    const char* input;
    bool ok;
    const char* expected;  // the string, or a word of the error
    // Read only for rows with ok set; the failing rows leave it at 0.
    size_t end = 0;        // position after the closing quote
};

// A backslash is an escape only before a quote or another backslash. Anywhere else it is kept, so
// the five characters "a\b" give the three characters a\b, and the device path with its single
// backslash comes through unchanged. In "abc\" the last quote is escaped, which leaves the string
// open.
TEST(AutomateSyntax, QuotedStringEscapesOnlyQuoteAndBackslash)
{
    const QuotedCase cases[] = {
        {R"("")", true, "", 2},
        {R"("abc")", true, "abc", 5},
        {R"("a\"b")", true, R"(a"b)", 6},
        {R"("a\\b")", true, R"(a\b)", 6},
        {R"("a\b")", true, R"(a\b)", 5},
        {R"("@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\divx")", true,
         R"(@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\divx)", 56},
        {R"("\\\"")", true, R"(\")", 6},
        {R"("end\\")", true, R"(end\)", 7},
        {R"("\n\t")", true, R"(\n\t)", 6},
        {R"("x"tail)", true, "x", 3},
        {R"~("a,b)")~", true, "a,b)", 6},
        {"\"caf\xC3\xA9\"", true, "caf\xC3\xA9", 7},
        {R"("abc)", false, "closing"},
        {R"("abc\")", false, "closing"},
        {R"(abc)", false, "start"},
        {"", false, "start"},
    };
    for (const QuotedCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The parser starts at this position and moves it just past the closing quote. For "x"tail
        // it ends at 3, and the tail is left for the caller to judge.
        size_t pos = 0;
        std::string out, error;
        ASSERT_EQ(ParseQuotedString(c.input, &pos, &out, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(pos, c.end);
        } else {
            // Only a word of the message is matched, so the wording around it can change without
            // touching the table.
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
    }
}

TEST(AutomateSyntax, QuoteStringEscapesWhatTheParserUnescapes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", R"("")"},          {"plain", R"("plain")"}, {R"(a"b)", R"("a\"b")"}, {R"(C:\dir\)", R"("C:\\dir\\")"},
        {R"(\")", R"("\\\"")"},
    };
    for (auto [text, quoted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QuoteString(text), quoted);
        size_t pos = 0;
        std::string back, error;
        ASSERT_TRUE(ParseQuotedString(quoted, &pos, &back, &error)) << error;
        EXPECT_EQ(back, text);
    }
}

// Blanks around an argument are dropped, while a blank, comma or parenthesis inside quotes is
// text: "a, b)" stays one argument. Numbers and null remain bare tokens here, since typing them
// needs the declared parameter type.
TEST(AutomateSyntax, MemberReferences)
{
    const std::pair<const char*, const char*> good[] = {
        {"SourceFile", "SourceFile()"},
        {"Stop()", "Stop()"},
        {"Item(3)", "Item(b<3>)"},
        {"_Hidden9(-1)", "_Hidden9(b<-1>)"},
        {R"~(F( 1 , "a, b)" ,null ))~", "F(b<1>,q<a, b)>,b<null>)"},
        {R"(F("x\"y"))", R"(F(q<x"y>))"},
    };
    for (auto [text, expected] : good) {
        SCOPED_TRACE(text);
        Step step;
        std::string error;
        ASSERT_TRUE(ParseMemberReference(text, &step.name, &step.args, &error)) << error;
        // The parser fills only the name and arguments. Describe switches on the kind, so it has
        // to be set first.
        step.kind = StepKind::Get;
        EXPECT_EQ(Describe(step), std::string("get ") + expected);
    }
    // These cover a bad first character, an open list, an empty argument, two values with no
    // comma, text after the list, an open string and nested parentheses.
    const char* bad[] = {"", "1abc", "a.b", "F(", "F(1,)", "F(,)", "F(1 2)", "F(1)x", "F)", R"(F("open))", "F((1))"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string name, error;
        std::vector<ValueToken> args;
        EXPECT_FALSE(ParseMemberReference(text, &name, &args, &error));
        EXPECT_FALSE(error.empty());
    }
}

// The whole text must be a finite, non-negative number. "1s" fails for its tail, "nan" and "inf"
// although common number parsers accept them, and "1e10" although it is well formed, so there is
// also an upper limit.
TEST(AutomateSyntax, WaitSeconds)
{
    const std::pair<const char*, double> good[] = {{"0", 0}, {"30", 30}, {"0.25", 0.25}, {"1e1", 10}};
    for (auto [text, expected] : good) {
        // Starts at a value no row expects, so a parser that reports success without storing a
        // result fails even for "0".
        double s = -1;
        EXPECT_TRUE(ParseSeconds(text, &s)) << text;
        EXPECT_EQ(s, expected) << text;
    }
    for (const char* text : {"", "-1", "soon", "1s", "nan", "inf", "1e10", "+"}) {
        double s = 0;
        EXPECT_FALSE(ParseSeconds(text, &s)) << text;
    }
}

struct LineCase {
    // The words after the program name; the first one is already an option or the class.
    std::vector<std::string> argv;
    bool ok;
    // When ok: "REGISTER...|CLASS|STEP;STEP..."; else a part of the error.
    std::string expected;
};

// Each register file is followed by a blank and the class is set between bars. A result with no
// files, class or steps is therefore "||", which is what the help rows expect.
std::string Summarize(const CommandLine& cl)
{
    std::string s;
    for (const std::string& f : cl.registerFiles) s += f + " ";
    s += "|" + cl.classText + (cl.classIsClsid ? "(clsid)" : "") + "|";
    for (size_t i = 0; i < cl.steps.size(); ++i) s += (i ? ";" : "") + Describe(cl.steps[i]);
    return s;
}

// A wait followed directly by another step word gets 30 seconds; any other following word is taken
// as the time, so "soon" is reported as a bad number and not as an unknown step. Help ends the
// parse with success: "junk" after -h is not rejected, and the file registered before it is absent
// from the result.
TEST(AutomateSyntax, CommandLines)
{
    const LineCase cases[] = {
        {{"Riffwright.RiffwrightObj", "get", "SourceFile", "put", "OutputFPS=23.976", "save"},
         true,
         "|Riffwright.RiffwrightObj|get SourceFile();put OutputFPS()=b<23.976>;save"},
        {{"--register", "a.dll", "--register", "b.ax", "X.Y", "save"}, true, "a.dll b.ax |X.Y|save"},
        {{"{308d7795-5f17-4452-83c3-8e10492abe22}", "call", "Stop"},
         true,
         "|{308d7795-5f17-4452-83c3-8e10492abe22}(clsid)|call Stop()"},
        {{"X", "put", R"(CurrentVideoCodecGuid="@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\divx")"},
         true,
         R"(|X|put CurrentVideoCodecGuid()=q<@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\divx>)"},
        {{"X", "put", "Item(2)=\"v\""}, true, "|X|put Item(b<2>)=q<v>"},
        {{"X", "put", R"(Text="a=b")"}, true, "|X|put Text()=q<a=b>"},
        // The shell splits an argument list or a string at blanks; the next words continue it.
        {{"X", "call", "Fire(1,", R"("two)", R"(words"))", "save"}, true, R"(|X|call Fire(b<1>,q<two words>);save)"},
        {{"X", "wait", "Complete", "wait", "Error", "2.5", "save"}, true, "|X|wait Complete 30;wait Error 2.5;save"},
        {{"--help"}, true, "||"},
        {{"--register", "a.dll", "-h", "junk"}, true, "||"},

        {{}, false, "class"},
        {{"--register"}, false, "--register needs a file"},
        {{"--register", "a.dll"}, false, "class"},
        {{"--verbose", "X", "save"}, false, "unknown option --verbose"},
        {{"X"}, false, "no steps"},
        {{"{1234}", "save"}, false, "not a class id"},
        {{"{308D7795-5F17-4452-83C3-8E10492ABE2Z}", "save"}, false, "not a class id"},
        {{"Evil\\CLSID", "save"}, false, "not a ProgID"},
        {{"1X", "save"}, false, "not a ProgID"},
        {{"X", "frob"}, false, "unknown step: frob"},
        {{"X", "get"}, false, "get needs a member name"},
        {{"X", "put"}, false, "put needs NAME=VALUE"},
        {{"X", "put", "Number"}, false, "put needs NAME=VALUE"},
        {{"X", "put", "Number="}, false, "value is missing"},
        {{"X", "put", "Number=1 2"}, false, "unexpected text"},
        {{"X", "put", R"(Text="abc)"}, false, "closing double quote"},
        {{"X", "put", R"(Text="abc"x)"}, false, "unexpected text"},
        {{"X", "call", "Fire(1,"}, false, "closing parenthesis"},
        {{"X", "get", "1st"}, false, "not a member name"},
        {{"X", "wait"}, false, "wait needs an event name"},
        {{"X", "wait", "Complete", "soon"}, false, "not a number of seconds: soon"},
        {{"X", "wait", "Complete", "-1"}, false, "not a number of seconds: -1"},
        {{"X", "wait", "Com plete"}, false, "not an event name"},
    };
    for (const LineCase& c : cases) {
        // The brackets show where one word ends and the next begins, which a plain join would hide
        // in the rows that split one argument list over several words.
        std::string joined;
        for (const std::string& a : c.argv) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        CommandLine cl;
        std::string error;
        // A wrong verdict ends the test here, because neither the summary nor the error would mean
        // anything for that row.
        ASSERT_EQ(ParseCommandLine(c.argv, &cl, &error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(Summarize(cl), c.expected);
        else
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The text of a step is its words joined by single blanks with the quotes kept, so a message shows
// what the user typed and not the parsed form.
TEST(AutomateSyntax, StepTextNamesTheStepForMessages)
{
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"X", "call", "Fire(1,", "\"a\")", "wait", "Done", "5"}, &cl, &error));
    // Checked with ASSERT because the next lines index both steps.
    ASSERT_EQ(cl.steps.size(), 2u);
    EXPECT_EQ(cl.steps[0].text, "call Fire(1, \"a\")");
    EXPECT_EQ(cl.steps[1].text, "wait Done 5");
    // The open parenthesis in A(1 pulls in the next word, and the x after the closing one is then
    // refused. The message has to quote the joined step, not just the word that failed.
    EXPECT_FALSE(ParseCommandLine({"X", "get", "A(1", ")x"}, &cl, &error));
    EXPECT_NE(error.find("get A(1 )x"), std::string::npos) << error;
}

TEST(AutomateSyntax, HelpHasTheUsageLine)
{
    // rfind with position 0 can match only at the very start, so this is a prefix test and the
    // rest of the help text is free to change.
    EXPECT_EQ(UsageText().rfind("usage: automate [--register FILE]... (PROGID | {CLSID}) STEP...\n", 0), 0u);
}

}  // namespace
