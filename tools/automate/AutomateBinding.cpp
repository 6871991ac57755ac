/*
 * Matches a parsed step against dispatch tables and produces what is needed to invoke it. BindStep
 * finds the member whose kind suits the step, checks the argument count, then has TypeValue
 * convert the tokens to the declared types. The result grows in a local BoundStep that is moved to
 * *out at the successful returns, so a failed bind leaves *out as it was. MakeByRef serves the
 * later call, when a callee has to write into a slot.
 */
#include "AutomateBinding.h"

#include "AutomateValues.h"

namespace automate {

namespace {

// Folds only ASCII A-Z, independent of the locale, so "Width" equals "WIDTH" while bytes outside
// that range must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Ignores the kind. BindStep uses it for events and to tell a name that does not exist from one
// that exists with another kind.
const DispMember* FindAnyKind(const InterfaceInfo& table, std::string_view name)
{
    for (const DispMember& m : table.members)
        if (m.name && SameName(m.name, name)) return &m;
    return nullptr;
}

// In/out parameters count, because the caller must supply their initial value; pure out-parameters
// do not.
size_t GivenParameterCount(const DispMember& member)
{
    size_t n = 0;
    for (const DispParam& p : member.params)
        if (p.dir != ParamDir::Out) ++n;
    return n;
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(const Step& step, const std::string& why, std::string* error)
{
    *error = why + " (in: " + step.text + ")";
    return false;
}

}  // namespace

const DispMember* FindMember(const InterfaceInfo& table, std::string_view name, DispKind kind)
{
    for (const DispMember& m : table.members)
        if (m.kind == kind && m.name && SameName(m.name, name)) return &m;
    return nullptr;
}

bool BindStep(const Step& step, const InterfaceInfo& table, const InterfaceInfo* events, BoundStep* out,
              std::string* error)
{
    BoundStep bound;
    bound.step = &step;

    if (step.kind == StepKind::Save) {
        *out = std::move(bound);
        return true;
    }
    if (step.kind == StepKind::Wait) {
        if (!events) return Fail(step, "the class raises no events", error);
        const DispMember* event = FindAnyKind(*events, step.name);
        if (!event) return Fail(step, "unknown event " + step.name, error);
        bound.eventName = event->name;
        *out = std::move(bound);
        return true;
    }

    const DispMember* member = nullptr;
    switch (step.kind) {
        case StepKind::Put:
            // A plain put wins over a put by reference when the table has both, and the invoke
            // flag below follows the member that was found.
            member = FindMember(table, step.name, DispKind::PropPut);
            if (!member) member = FindMember(table, step.name, DispKind::PropPutRef);
            bound.flags =
                member && member->kind == DispKind::PropPutRef ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
            break;
        case StepKind::Get:
            member = FindMember(table, step.name, DispKind::PropGet);
            bound.flags = DISPATCH_PROPERTYGET;
            break;
        case StepKind::Call:
            member = FindMember(table, step.name, DispKind::Method);
            bound.flags = DISPATCH_METHOD;
            if (!member) {
                // A property that takes arguments reads like a call: CodecCount(1).
                const DispMember* get = FindMember(table, step.name, DispKind::PropGet);
                // A property without parameters to give stays unbound here, so calling it ends in
                // the "use get or put" message.
                if (get && GivenParameterCount(*get) > 0) {
                    member = get;
                    bound.flags = DISPATCH_PROPERTYGET;
                }
            }
            break;
        default:
            break;
    }
    if (!member) {
        const DispMember* any = FindAnyKind(table, step.name);
        if (!any) return Fail(step, "unknown member " + step.name, error);
        std::string name = any->name;
        switch (step.kind) {
            case StepKind::Put:
                return Fail(step, name + " cannot be written", error);
            case StepKind::Get:
                return Fail(step, name + " cannot be read", error);
            default:
                return Fail(step, name + " is not a method (use get or put)", error);
        }
    }
    bound.member = member;

    std::vector<const ValueToken*> given;
    for (const ValueToken& t : step.args) given.push_back(&t);
    // The value of a put travels as the last argument: put Item(1)=5 gives the two tokens 1 and 5.
    if (step.kind == StepKind::Put) given.push_back(&step.value);

    const size_t expected = GivenParameterCount(*member);
    if (given.size() != expected) {
        size_t shownExpected = expected, shownGiven = given.size();
        if (step.kind == StepKind::Put) {
            // The value is the last parameter of a put; count only the bracketed ones.
            shownExpected = expected > 0 ? expected - 1 : 0;
            shownGiven = step.args.size();
        }
        return Fail(step,
                    std::string(member->name) + " takes " + std::to_string(shownExpected) + " argument" +
                        (shownExpected == 1 ? "" : "s") + ", " + std::to_string(shownGiven) + " given",
                    error);
    }

    // i walks the declared parameters and next the given tokens; they drift apart at an
    // out-parameter. With parameters in, out, in and arguments 3, 4 the values become 3, a zero,
    // 4. The count check above keeps given[next] in range.
    size_t next = 0;
    for (size_t i = 0; i < member->params.size(); ++i) {
        const DispParam& param = member->params[i];
        VARIANT value;
        if (param.dir == ParamDir::Out) {
            // A VARIANT out-parameter keeps its default state, since VT_VARIANT is only valid as a
            // type together with VT_BYREF.
            if (param.vt != VT_VARIANT) value.vt = param.vt;
        } else {
            std::string why;
            if (!TypeValue(*given[next], param.vt, &value, &why)) {
                bool isPutValue = step.kind == StepKind::Put && next + 1 == given.size();
                std::string what = isPutValue ? "the value of " + std::string(member->name)
                                              : "argument " + std::to_string(next + 1) + " of " + member->name;
                if (param.name) what += " (" + std::string(param.name) + ")";
                return Fail(step, what + ": " + why, error);
            }
            ++next;
        }
        bound.values.push_back(std::move(value));
    }
    *out = std::move(bound);
    return true;
}

// The result points into slot and copies nothing. Types without a case of their own get the type
// word and pointer set by hand, for example 0x4000 | 17 = 0x4011 for VT_UI1.
VARIANT MakeByRef(VARIANT& slot, VARTYPE declared)
{
    switch (declared) {
        case VT_I4:
            return VARIANT::ByRef(&slot.lVal);
        case VT_R8:
            return VARIANT::ByRef(&slot.dblVal);
        case VT_BOOL:
            return VARIANT::ByRef(&slot.boolVal);
        case VT_BSTR:
            return VARIANT::ByRef(&slot.bstrVal);
        case VT_DISPATCH:
            return VARIANT::ByRef(&slot.pdispVal);
        default:
            break;
    }
    VARIANT ref;
    ref.vt = static_cast<VARTYPE>(VT_BYREF | declared);
    if (declared == VT_VARIANT)
        ref.pvarVal = &slot;
    else
        ref.byref = &slot.llVal;  // every scalar of the union starts here
    return ref;
}

}  // namespace automate
