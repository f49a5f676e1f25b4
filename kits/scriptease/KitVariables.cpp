// Variables: reading, writing, converting and freeing values and members.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "kits/scriptease/KitInternal.h"
#include "kits/scriptease/KitSafe.h"

namespace kit {

// Leaves exactly one value on the stack whichever path it takes, so callers can rely on index -1.
// For a member the slot holds the object, and the read may run a getter that raises, so the
// functions below call this inside Safe().
void PushValue(Call* call, Var* var)
{
    duk_context* duk = call->duk;
    if (!var) {
        duk_push_undefined(duk);
        return;
    }
    PushSlot(call, var->slot);
    if (!var->isMember)
        return;
    // The slot may hold something other than an object; a member read from it then counts as
    // undefined instead of raising an error.
    if (!duk_is_object(duk, -1)) {
        duk_pop(duk);
        duk_push_undefined(duk);
        return;
    }
    if (var->name == "_prototype") {
        duk_get_prototype(duk, -1);
    } else {
        duk_get_prop_lstring(duk, -1, var->name.data(), var->name.size());
    }
    // Drops the object from beneath the value just read, leaving the one value promised.
    duk_remove(duk, -2);
}

// Takes the value to write from the top of the stack and consumes it on the paths that write
// nothing too, so the caller must not pop it again.
void WriteValue(Call* call, Var* var)
{
    duk_context* duk = call->duk;
    if (!var) {
        duk_pop(duk);
        return;
    }
    if (!var->isMember) {
        duk_push_heap_stash(duk);
        duk_get_prop_string(duk, -1, "\xFF" "slots");
        // The stack is now value, stash, slots, so -3 is the value. The put consumes only this
        // copy, and the pop of three clears the rest.
        duk_dup(duk, -3);
        duk_put_prop_index(duk, -2, var->slot);
        duk_pop_3(duk);
        return;
    }
    PushSlot(call, var->slot);
    if (!duk_is_object(duk, -1)) {
        duk_pop_2(duk);
        return;
    }
    // Puts the object below the value, the order in which the prototype call and ForcePut take
    // them; the last pop then removes the object.
    duk_swap_top(duk, -2);
    if (var->name == "_prototype") {
        if (duk_is_object(duk, -1) || duk_is_null(duk, -1))
            duk_set_prototype(duk, -2);
        else
            duk_pop(duk);
    } else {
        ForcePut(duk, -2, var->name);
    }
    duk_pop(duk);
}

// Converts a copy, so the value at `index` keeps its type. Conversion of an object can run script
// code, and undefined or null cannot become an object, so this can raise an error.
void PushConverted(duk_context* duk, duk_idx_t index, jseConversionTarget target)
{
    duk_dup(duk, index);
    switch (target) {
    case jseToString: duk_to_string(duk, -1); break;
    case jseToNumber: duk_to_number(duk, -1); break;
    case jseToBoolean: duk_to_boolean(duk, -1); break;
    case jseToObject: duk_to_object(duk, -1); break;
    }
}

jseDataType TypeAt(duk_context* duk, duk_idx_t index)
{
    switch (duk_get_type(duk, index)) {
    case DUK_TYPE_NULL: return jseTypeNull;
    case DUK_TYPE_BOOLEAN: return jseTypeBoolean;
    case DUK_TYPE_NUMBER: return jseTypeNumber;
    case DUK_TYPE_STRING: return jseTypeString;
    // Typed arrays and ArrayBuffers are objects to the engine but count as buffers here; ordinary
    // arrays stay objects.
    case DUK_TYPE_OBJECT: return duk_is_buffer_data(duk, index) ? jseTypeBuffer : jseTypeObject;
    case DUK_TYPE_BUFFER: return jseTypeBuffer;
    default: return jseTypeUndefined;
    }
}

void PushInitial(duk_context* duk, jseDataType type)
{
    switch (type) {
    case jseTypeNull: duk_push_null(duk); break;
    case jseTypeBoolean: duk_push_false(duk); break;
    case jseTypeObject: duk_push_object(duk); break;
    case jseTypeString: duk_push_string(duk, ""); break;
    case jseTypeNumber: duk_push_int(duk, 0); break;
    case jseTypeBuffer: duk_push_fixed_buffer(duk, 0); break;
    default: duk_push_undefined(duk); break;
    }
}

}  // namespace kit

using namespace kit;

namespace {

// A variable of the program's own holding what `push` leaves on the stack.
template <class Push>
Var* NewOwned(Call* call, Push push)
{
    // Stays null when the protected work fails before the allocation, for instance because `push`
    // raised an error; callers must expect a null variable.
    Var* var = nullptr;
    Safe(call, [&] {
        push();
        var = new Var;
        var->slot = Store(call, -1);
        // Tells jseDestroyVariable that no scope list needs searching for this variable.
        var->owned = true;
    });
    return var;
}

// What `read` makes of the variable's value, or `fallback` when that fails.
template <class T, class Read>
T ReadValue(Call* call, Var* var, T fallback, Read read)
{
    // Assigned again only after `read` has returned, so an error in the getter or the conversion
    // leaves the fallback. `read` converts the stack copy, not the variable's own value.
    T value = fallback;
    Safe(call, [&] {
        PushValue(call, var);
        value = read(call->duk);
    });
    return value;
}

// Stores in the variable what `push` leaves on the stack.
template <class Push>
void WriteFrom(Call* call, Var* var, Push push)
{
    // The new value is complete before WriteValue starts, so an error in `push` leaves the old
    // value in place. The caller is not told of a failure.
    Safe(call, [&] {
        push(call->duk);
        WriteValue(call, var);
    });
}

}  // namespace

jseVariable jseCreateVariable(jseContext context, jseDataType type)
{
    return NewOwned(context, [&] { PushInitial(context->duk, type); });
}

// Takes the value as it is now: the sibling of a member variable gets a slot of its own, and
// assigning to it does not write the member. An object value is still shared by both.
jseVariable jseCreateSiblingVariable(jseContext context, jseVariable variable)
{
    return NewOwned(context, [&] { PushValue(context, variable); });
}

// Both the original and the converted value are on the stack at the end; the top one is stored and
// Safe() drops the two. A conversion that raises an error gives null.
jseVariable jseCreateConvertedVariable(jseContext context, jseVariable variable, jseConversionTarget target)
{
    return NewOwned(context, [&] {
        PushValue(context, variable);
        PushConverted(context->duk, -1, target);
    });
}

void jseDestroyVariable(jseContext context, jseVariable variable)
{
    if (!context || !variable)
        return;
    // A variable the program does not own is listed in a scope, which frees its variables when it
    // ends. It must leave that list before Free(), or it would be freed twice.
    if (!variable->owned) {
        for (auto scope = context->scopes.rbegin(); scope != context->scopes.rend(); ++scope) {
            auto found = std::find(scope->begin(), scope->end(), variable);
            if (found != scope->end()) {
                scope->erase(found);
                break;
            }
        }
    }
    Free(context, variable);
}

// Undefined is also the answer for a null variable and for a getter that raises an error.
jseDataType jseGetType(jseContext context, jseVariable variable)
{
    return ReadValue(context, variable, jseTypeUndefined, [](duk_context* duk) { return TypeAt(duk, -1); });
}

// An error during conversion skips the write below, so the variable keeps its former value.
void jseConvert(jseContext context, jseVariable variable, jseDataType type)
{
    Safe(context, [&] {
        duk_context* duk = context->duk;
        PushValue(context, variable);
        switch (type) {
        case jseTypeString: duk_to_string(duk, -1); break;
        case jseTypeNumber: duk_to_number(duk, -1); break;
        case jseTypeBoolean: duk_to_boolean(duk, -1); break;
        case jseTypeObject: duk_to_object(duk, -1); break;
        case jseTypeNull: duk_pop(duk); duk_push_null(duk); break;
        case jseTypeUndefined: duk_pop(duk); duk_push_undefined(duk); break;
        case jseTypeBuffer: duk_to_buffer(duk, -1, nullptr); break;
        }
        WriteValue(context, variable);
    });
}

// A null source assigns undefined. Objects are assigned by reference, so both variables then reach
// the same object.
void jseAssign(jseContext context, jseVariable destination, jseVariable source)
{
    WriteFrom(context, destination, [&](duk_context*) { PushValue(context, source); });
}

void jseGetFloatIndirect(jseContext context, jseVariable variable, double* value)
{
    // Text that is no number, such as "abc", gives NaN, as does a null variable; 0 is left for a
    // conversion that raises an error.
    double number = ReadValue(context, variable, 0.0, [](duk_context* duk) { return duk_to_number(duk, -1); });
    if (value)
        *value = number;
}

long jseGetLong(jseContext context, jseVariable variable)
{
    double number = 0;
    jseGetFloatIndirect(context, variable, &number);
    // Casting NaN or a number out of range to long is undefined behaviour, so these cases are
    // settled before the cast.
    if (std::isnan(number))
        return 0;
    // With a 64-bit long the limit lies just under 2^63 (about 9.223e18), so values from 9.2e18
    // up, infinity included, become LONG_MAX.
    if (number >= 9.2e18)
        return LONG_MAX;
    if (number <= -9.2e18)
        return LONG_MIN;
    // Cuts towards zero: 3.9 gives 3 and -3.9 gives -3.
    return long(number);
}

void jsePutNumber(jseContext context, jseVariable variable, double value)
{
    WriteFrom(context, variable, [&](duk_context* duk) { duk_push_number(duk, value); });
}

// Goes through a double, which is exact only up to 2^53: 9007199254740993 is stored as
// 9007199254740992.
void jsePutLong(jseContext context, jseVariable variable, long value)
{
    jsePutNumber(context, variable, double(value));
}

// Follows script truth rules, so the string "0" is true while an empty string, 0, NaN, null and
// undefined are false.
bool jseGetBoolean(jseContext context, jseVariable variable)
{
    return ReadValue(context, variable, false, [](duk_context* duk) { return bool(duk_to_boolean(duk, -1)); });
}

void jsePutBoolean(jseContext context, jseVariable variable, bool value)
{
    WriteFrom(context, variable, [&](duk_context* duk) { duk_push_boolean(duk, value); });
}

const char* jseGetString(jseContext context, jseVariable variable, size_t* length)
{
    if (!variable) {
        if (length)
            *length = 0;
        return "";
    }
    // Emptied first so that a failed conversion answers an empty string, not the text of an
    // earlier call.
    variable->text.clear();
    Safe(context, [&] {
        PushValue(context, variable);
        duk_size_t size = 0;
        const char* text = duk_to_lstring(context->duk, -1, &size);
        // Copied into the variable because the engine's string may be collected once it leaves the
        // stack. The next jseGetString on this variable reuses the buffer.
        variable->text.assign(text, size);
    });
    if (length)
        *length = variable->text.size();
    return variable->text.c_str();
}

void jsePutStringLength(jseContext context, jseVariable variable, const char* text, size_t length)
{
    // Null text forces the length to 0, since any other length would read past the empty literal.
    // Zero bytes within `length` are kept.
    WriteFrom(context, variable, [&](duk_context* duk) { duk_push_lstring(duk, text ? text : "", text ? length : 0); });
}

void jsePutString(jseContext context, jseVariable variable, const char* text)
{
    jsePutStringLength(context, variable, text, text ? strlen(text) : 0);
}
