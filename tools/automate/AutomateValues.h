// Values between the command line and automation: literals typed by a declared parameter
// type, VARIANTs printed the way the automation host prints them. Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "AutomateSyntax.h"
#include "com/dispatch.h"
#include "com/variant.h"

namespace automate {

// Types a literal for a parameter declared as `vt`: VT_I4 a decimal int32, VT_R8 a number,
// VT_BOOL true/false/-1/0, VT_BSTR a quoted string, VT_DISPATCH and VT_UNKNOWN only null,
// VT_VARIANT whichever of those the literal is. False with *error when it does not fit.
bool TypeValue(const ValueToken& token, VARTYPE vt, VARIANT* out, std::string* error);

// Strings quoted (QuoteString), reals with %.17g, booleans true/false, integers in decimal,
// objects <object> or null; by-reference values are read through.
std::string FormatValue(const VARIANT& value);

// "event NAME(ARG, ...)" for an event received with COM's reversed arguments; the arguments
// are shown in declaration order. `member` may be null (an id the table lacks): the DISPID
// stands for the name.
std::string FormatEvent(const DispMember* member, DISPID id, const DISPPARAMS* params);

// Lower-case hex, two digits a byte, no separators.
std::string HexBytes(const std::vector<uint8_t>& bytes);

// "0x80004005".
std::string FormatHresult(HRESULT hr);

// A name for a declared type in messages: "an integer", "a string", ...
std::string DescribeType(VARTYPE vt);

}  // namespace automate
