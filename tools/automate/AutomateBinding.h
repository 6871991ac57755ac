// Binds parsed steps to an object's dispatch tables: picks the member of the kind a step
// needs and types its arguments by the declared parameter types. Pure over the tables (which
// the object's module owns and keeps while it is loaded); any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AutomateSyntax.h"
#include "com/dispatch.h"

namespace automate {

struct BoundStep {
    const Step* step = nullptr;          // not owned: the parsed command line outlives the binding
    const DispMember* member = nullptr;  // put, get, call; not owned (the module's table)
    WORD flags = 0;                      // how to invoke it
    // One per declared parameter, in declaration order: the typed value of an in or in/out
    // parameter, a zero value of the declared type for an out-parameter.
    std::vector<VARIANT> values;
    std::string eventName;  // wait: the name as the event table spells it
};

// The first member named `name` (case-insensitive) of kind `kind`; null if none.
const DispMember* FindMember(const InterfaceInfo& table, std::string_view name, DispKind kind);

// `events` may be null (a class that raises no events). False with *error (naming the step)
// for an unknown member or event, a member without the needed kind, a wrong number of
// arguments or a value that does not fit its parameter.
bool BindStep(const Step& step, const InterfaceInfo& table, const InterfaceInfo* events, BoundStep* out,
              std::string* error);

// The by-reference VARIANT that lets a callee write `slot` (which holds the parameter's
// declared type, or any value for VT_VARIANT). `slot` must stay put while it is used.
VARIANT MakeByRef(VARIANT& slot, VARTYPE declared);

}  // namespace automate
