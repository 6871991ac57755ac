// The automation host's command line: options, the class, and the steps, parsed into values.
// Pure functions over text; nothing here touches a component. Any thread.
//
//   automate [--register FILE]... (PROGID | {CLSID}) STEP...
//   STEP: put NAME[(ARGS)]=VALUE | get NAME[(ARGS)] | call NAME[(ARGS)] | wait EVENT [SECONDS] | save
//
// Values are written as literals: integers and reals as numbers, booleans as true/false/-1/0,
// objects only as null, strings in double quotes where a backslash escapes only a double quote
// or a backslash and stays literal before any other character. Which literal a member accepts
// is decided later, from its dispatch table (AutomateBinding.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/types.h"

namespace automate {

// One value as written: a quoted string (text already unescaped) or a bare word.
struct ValueToken {
    bool quoted = false;
    std::string text;

    friend bool operator==(const ValueToken&, const ValueToken&) = default;
};

enum class StepKind { Put, Get, Call, Wait, Save };

struct Step {
    StepKind kind = StepKind::Save;
    std::string text;              // the step as given, for messages
    std::string name;              // member (put, get, call) or event (wait)
    std::vector<ValueToken> args;  // between the parentheses
    ValueToken value;              // put only
    double waitSeconds = 30.0;     // wait only
};

struct CommandLine {
    bool help = false;
    std::vector<std::string> registerFiles;  // in the order given
    std::string classText;                   // the PROGID or {CLSID} as given
    bool classIsClsid = false;
    CLSID clsid{};  // when classIsClsid
    std::vector<Step> steps;
};

// Reads a quoted string starting at text[*pos] (which must be '"'); on success *pos is just
// past the closing quote. False with *error on a missing opening or closing quote.
bool ParseQuotedString(std::string_view text, size_t* pos, std::string* out, std::string* error);

// Double-quotes `text` for output: a double quote or backslash gets a backslash before it.
std::string QuoteString(std::string_view text);

// One value literal, the whole of `text` (surrounding blanks allowed).
bool ParseValueToken(std::string_view text, ValueToken* out, std::string* error);

// "NAME", "NAME()" or "NAME(ARG, ...)", the whole of `text`.
bool ParseMemberReference(std::string_view text, std::string* name, std::vector<ValueToken>* args, std::string* error);

// A wait's time-out in seconds: a finite, non-negative number that fits the message pump.
bool ParseSeconds(std::string_view text, double* seconds);

// The whole command line without the program name. False with *error (one line, no prefix)
// on a usage error; with --help, true and help set, nothing else looked at.
bool ParseCommandLine(const std::vector<std::string>& argv, CommandLine* out, std::string* error);

// The usage text printed by --help.
std::string UsageText();

}  // namespace automate
