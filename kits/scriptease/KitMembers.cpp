// Members: lookup and creation, attributes, hidden members, deletion, enumeration, arrays,
// and the "_put" hook's accessors.
//
// A hooked member is an accessor whose getter and setter carry the member's name; its value
// lives in the object's hidden hook store, where the program reads and writes it directly.
// A script's assignment runs the setter, which hands name and value to the object's "_put".

#include <cstring>

#include "kits/scriptease/KitInternal.h"
#include "kits/scriptease/KitSafe.h"

namespace {

// Carries out the program's operations on object members, with the engine work done inside Safe.
// PushValue or PushOwner brings the object onto the stack, PushOwnDescriptor tells how a property
// is defined, and a forced duk_def_prop changes it past its attributes. HookKeys arms or disarms a
// whole object by converting its members with MakeHooked or MakePlain. ForcePut asks IsHookMember
// first, so that a write by the program lands in the hook store and doesn't run the setter.
constexpr char kHookStore[] = "\xFF" "hookValues";
constexpr char kHookKey[] = "\xFF" "hookKey";
constexpr char kPutHook[] = "_put";
constexpr duk_uint_t kDataFlags = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE;

// The running getter or setter carries its member's key as a hidden property, which lets one pair
// of native functions serve all hooked members.
void PushHookKey(duk_context* duk)
{
    duk_push_current_function(duk);
    duk_get_prop_string(duk, -1, kHookKey);
    duk_remove(duk, -2);
}

duk_ret_t HookGetter(duk_context* duk)
{
    duk_push_this(duk);
    duk_get_prop_string(duk, -1, kHookStore);
    if (!duk_is_object(duk, -1))
        return 0;
    PushHookKey(duk);
    duk_get_prop(duk, -2);
    return 1;
}

// Hands the assignment to "_put"; without one the value is kept as it is.
duk_ret_t HookSetter(duk_context* duk)
{
    duk_push_this(duk);   // [value this]
    duk_get_prop_string(duk, -1, kPutHook);
    if (duk_is_callable(duk, -1)) {
        // The call needs [_put this key value] on the stack. Its result is dropped, and the setter
        // itself leaves the store unchanged on this path.
        duk_dup(duk, -2);
        PushHookKey(duk);
        duk_dup(duk, 0);
        duk_call_method(duk, 2);
        return 0;
    }
    duk_pop(duk);
    duk_get_prop_string(duk, -1, kHookStore);
    if (duk_is_object(duk, -1)) {
        PushHookKey(duk);
        duk_dup(duk, 0);
        duk_put_prop(duk, -3);
    }
    return 0;
}

void PushHookFunction(duk_context* duk, duk_c_function function, int arguments, const std::string& key)
{
    // The fixed argument count matters: with 1, the setter finds the value at index 0 and this at
    // index 1, however many arguments were passed.
    duk_push_c_function(duk, function, arguments);
    duk_push_lstring(duk, key.data(), key.size());
    duk_put_prop_string(duk, -2, kHookKey);
}

// Pushes the own property's descriptor ({value, writable, get, set, enumerable,
// configurable}) or undefined.
bool PushOwnDescriptor(duk_context* duk, duk_idx_t object, const std::string& key)
{
    object = duk_normalize_index(duk, object);
    duk_push_lstring(duk, key.data(), key.size());
    // This test also passes for inherited members. For an ordinary inherited key,
    // getOwnPropertyDescriptor then gives undefined and the result is false. Each path leaves
    // exactly one value for the caller to pop.
    if (!duk_has_prop(duk, object)) {
        duk_push_undefined(duk);
        return false;
    }
    duk_get_global_string(duk, "Object");
    duk_get_prop_string(duk, -1, "getOwnPropertyDescriptor");
    duk_remove(duk, -2);
    duk_dup(duk, object);
    duk_push_lstring(duk, key.data(), key.size());
    if (key.size() > 0 && uint8(key[0]) == 0xFF) {
        // Hidden symbols are no property keys a script function sees; read them directly.
        duk_pop_3(duk);
        duk_push_object(duk);
        duk_push_lstring(duk, key.data(), key.size());
        duk_get_prop(duk, object);
        duk_put_prop_string(duk, -2, "value");
        duk_push_true(duk);
        duk_put_prop_string(duk, -2, "writable");
        return true;
    }
    duk_call(duk, 2);
    return duk_is_object(duk, -1);
}

// Expects the descriptor on the stack top. A missing field, such as writable on an accessor, reads
// as false.
bool DescriptorFlag(duk_context* duk, const char* name)
{
    duk_get_prop_string(duk, -1, name);
    bool value = duk_to_boolean(duk, -1);
    duk_pop(duk);
    return value;
}

// Both HAVE bits are set so that a false attribute is really written; without them an existing
// property would keep its old one. Writable is left to the callers, because accessors have none.
duk_uint_t AttributeFlags(bool enumerable, bool configurable)
{
    return DUK_DEFPROP_HAVE_ENUMERABLE | (enumerable ? DUK_DEFPROP_ENUMERABLE : 0) |
           DUK_DEFPROP_HAVE_CONFIGURABLE | (configurable ? DUK_DEFPROP_CONFIGURABLE : 0);
}

// Needs the store to exist already. The value is copied there before the accessor replaces the
// property, since it could not be read afterwards.
void MakeHooked(duk_context* duk, duk_idx_t object, const std::string& key, bool enumerable, bool configurable)
{
    object = duk_normalize_index(duk, object);
    duk_get_prop_string(duk, object, kHookStore);
    duk_push_lstring(duk, key.data(), key.size());
    duk_get_prop(duk, object);
    duk_put_prop_lstring(duk, -2, key.data(), key.size());
    duk_pop(duk);
    duk_push_lstring(duk, key.data(), key.size());
    PushHookFunction(duk, HookGetter, 0, key);
    PushHookFunction(duk, HookSetter, 1, key);
    duk_def_prop(duk, object,
        DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_FORCE | AttributeFlags(enumerable, configurable));
}

// Takes the value from the store and defines a writable data property over the accessor. The store
// keeps its copy, so removing the store is up to the caller.
void MakePlain(duk_context* duk, duk_idx_t object, const std::string& key, bool enumerable, bool configurable)
{
    object = duk_normalize_index(duk, object);
    duk_push_lstring(duk, key.data(), key.size());
    duk_get_prop_string(duk, object, kHookStore);
    duk_get_prop_lstring(duk, -1, key.data(), key.size());
    duk_remove(duk, -2);
    duk_def_prop(duk, object,
        kDataFlags | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_WRITABLE | AttributeFlags(enumerable, configurable));
}

// Returns copies, so callers can redefine members while walking the list. Non-enumerable keys are
// included, hidden ones are not.
std::vector<std::string> OwnKeys(duk_context* duk, duk_idx_t object)
{
    std::vector<std::string> keys;
    duk_enum(duk, object, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE);
    while (duk_next(duk, -1, 0)) {
        duk_size_t size = 0;
        const char* key = duk_to_lstring(duk, -1, &size);
        keys.emplace_back(key, size);
        duk_pop(duk);
    }
    duk_pop(duk);
    return keys;
}

bool IsMemberName(const std::string& key)
{
    return !key.empty() && uint8(key[0]) != 0xFF;
}

// Finds the member's owner and key: the owner is pushed; false (nothing pushed) when the
// variable is no member of an object.
bool PushOwner(Call* call, Var* var)
{
    if (!var || !var->isMember)
        return false;
    kit::PushSlot(call, var->slot);
    if (duk_is_object(call->duk, -1))
        return true;
    duk_pop(call->duk);
    return false;
}

}  // namespace

namespace kit {

std::string KeyOf(const char* name)
{
    size_t length = strlen(name);
    // The shortest match is "[[]]", and the length test also keeps name + length - 2 inside the
    // string. "[[Class]]" becomes the same text behind a 0xFF byte, which Duktape treats as a
    // hidden symbol.
    if (length >= 4 && strncmp(name, "[[", 2) == 0 && strcmp(name + length - 2, "]]") == 0)
        return std::string("\xFF") + name;
    return name;
}

bool IsHookMember(duk_context* duk, duk_idx_t object, const std::string& key)
{
    object = duk_normalize_index(duk, object);
    if (!IsMemberName(key) || !duk_has_prop_string(duk, object, kHookStore))
        return false;
    bool hooked = false;
    if (PushOwnDescriptor(duk, object, key)) {
        duk_get_prop_string(duk, -1, "get");
        if (duk_is_function(duk, -1)) {
            // A getter written by a script has no hook key, which is how it is told from the kit's
            // own.
            duk_get_prop_string(duk, -1, kHookKey);
            hooked = duk_is_string(duk, -1);
            duk_pop(duk);
        }
        duk_pop(duk);
    }
    duk_pop(duk);
    return hooked;
}

void ForcePut(duk_context* duk, duk_idx_t object, const std::string& key)
{
    object = duk_normalize_index(duk, object);
    if (IsHookMember(duk, object, key)) {
        duk_get_prop_string(duk, object, kHookStore);
        duk_swap_top(duk, -2);
        duk_put_prop_lstring(duk, -2, key.data(), key.size());
        duk_pop(duk);
        return;
    }
    bool exists = PushOwnDescriptor(duk, object, key);
    duk_pop(duk);
    duk_push_lstring(duk, key.data(), key.size());
    duk_swap_top(duk, -2);
    duk_uint_t flags = kDataFlags;
    // An existing data property gets a new value and keeps its attributes. A new one needs them
    // spelled out, since they would default to false. An ordinary member found only on the
    // prototype counts as new and is shadowed.
    if (!exists) {
        flags |= DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_WRITABLE | AttributeFlags(true, true);
    }
    duk_def_prop(duk, object, flags);
}

void HookKeys(duk_context* duk, duk_idx_t object, bool armed)
{
    object = duk_normalize_index(duk, object);
    if (armed && !duk_has_prop_string(duk, object, kHookStore)) {
        duk_push_object(duk);
        duk_put_prop_string(duk, object, kHookStore);
    }
    if (!duk_has_prop_string(duk, object, kHookStore))
        return;
    bool isArray = duk_is_array(duk, object);
    for (const std::string& key : OwnKeys(duk, object)) {
        // The hook itself must stay plain, as the setter looks it up on each assignment, and an
        // array's length can't be turned into an accessor.
        if (key == kPutHook || key == "browserUpdate" || (isArray && key == "length"))
            continue;
        // Members hooked earlier are left alone below, so arming again converts just those added
        // since.
        bool hooked = IsHookMember(duk, object, key);
        if (!PushOwnDescriptor(duk, object, key)) {
            duk_pop(duk);
            continue;
        }
        bool enumerable = DescriptorFlag(duk, "enumerable");
        bool configurable = DescriptorFlag(duk, "configurable");
        bool writable = DescriptorFlag(duk, "writable");
        duk_get_prop_string(duk, -1, "get");
        bool accessor = !duk_is_undefined(duk, -1);
        duk_pop_2(duk);
        if (armed && !hooked && !accessor && writable)
            MakeHooked(duk, object, key, enumerable, configurable);
        else if (!armed && hooked)
            MakePlain(duk, object, key, enumerable, configurable);
    }
    // This comes last because MakePlain takes each value from the store.
    if (!armed)
        duk_del_prop_string(duk, object, kHookStore);
}

}  // namespace kit

using namespace kit;

// Inherited members count as existing, so no own member is created over them. The result is null
// when the value isn't an object, or when the member is missing and jseDontCreateMember is set.
jseVariable jseMemberEx(jseContext context, jseVariable object, const char* name, jseDataType type, uint32 flags)
{
    if (!context || !name)
        return nullptr;
    Var* member = nullptr;
    std::string key = KeyOf(name);
    Safe(context, [&] {
        duk_context* duk = context->duk;
        PushValue(context, object);
        if (!duk_is_object(duk, -1))
            return;
        bool exists;
        if (key == "_prototype") {
            duk_get_prototype(duk, -1);
            duk_get_global_string(duk, "Object");
            duk_get_prop_string(duk, -1, "prototype");
            // A prototype that is merely the shared Object.prototype counts as missing, so the
            // object gets one of its own and the program's changes don't reach other objects.
            exists = duk_is_object(duk, -3) && !duk_strict_equals(duk, -1, -3);
            duk_pop_3(duk);
        } else {
            duk_push_lstring(duk, key.data(), key.size());
            exists = duk_has_prop(duk, -2);
        }
        if (!exists) {
            if (flags & jseDontCreateMember)
                return;
            PushInitial(duk, key == "_prototype" ? jseTypeObject : type);
            if (key == "_prototype")
                duk_set_prototype(duk, -2);
            else
                ForcePut(duk, -2, key);
        }
        member = NewMember(context, -1, key);
    });
    return member;
}

jseVariable jseMember(jseContext context, jseVariable object, const char* name, jseDataType type)
{
    return jseMemberEx(context, object, name, type, jseCreateVar);
}

jseVariable jseIndexMemberEx(jseContext context, jseVariable object, long index, jseDataType type, uint32 flags)
{
    // Indexes become decimal keys, 7 giving "7", so elements and named members take the same path.
    return jseMemberEx(context, object, std::to_string(index).c_str(), type, flags);
}

void jseDeleteMember(jseContext context, jseVariable object, const char* name)
{
    if (!context || !name)
        return;
    std::string key = KeyOf(name);
    Safe(context, [&] {
        duk_context* duk = context->duk;
        PushValue(context, object);
        if (!duk_is_object(duk, -1))
            return;
        // Disarming first turns the hooked members back into plain ones with their stored values;
        // otherwise they would stay accessors after their hook is gone.
        if (key == kPutHook)
            HookKeys(duk, -1, false);
        duk_push_lstring(duk, key.data(), key.size());
        if (!duk_has_prop(duk, -2))
            return;
        // The program's delete succeeds whatever the member's attributes.
        duk_push_lstring(duk, key.data(), key.size());
        duk_def_prop(duk, -2, DUK_DEFPROP_HAVE_CONFIGURABLE | DUK_DEFPROP_CONFIGURABLE | DUK_DEFPROP_FORCE);
        duk_del_prop_lstring(duk, -1, key.data(), key.size());
    });
}

jseVariable jseGetNextMember(jseContext context, jseVariable object, jseVariable previous, const char** name)
{
    Var* next = nullptr;
    Safe(context, [&] {
        duk_context* duk = context->duk;
        PushValue(context, object);
        if (!duk_is_object(duk, -1))
            return;
        std::vector<std::string> keys = OwnKeys(duk, -1);
        size_t at = 0;
        if (previous) {
            // The place is found by name in a fresh list on each call. With keys a, b, c and
            // previous b, at stops at 1 and moves to 2, giving c. If previous has since been
            // deleted, at ends beyond the list and the walk stops.
            while (at < keys.size() && keys[at] != previous->name)
                at++;
            at++;
        }
        if (at < keys.size())
            next = NewMember(context, -1, keys[at]);
    });
    if (name)
        *name = next ? next->name.c_str() : nullptr;
    return next;
}

long jseGetArrayLength(jseContext context, jseVariable object, long* minIndex)
{
    if (minIndex)
        *minIndex = 0;
    long length = 0;
    Safe(context, [&] {
        PushValue(context, object);
        if (duk_is_object(context->duk, -1)) {
            duk_get_prop_string(context->duk, -1, "length");
            length = long(duk_to_number(context->duk, -1));
        }
    });
    return length < 0 ? 0 : length;
}

void jseSetArrayLength(jseContext context, jseVariable object, long, long length)
{
    Safe(context, [&] {
        duk_context* duk = context->duk;
        PushValue(context, object);
        if (!duk_is_object(duk, -1))
            return;
        duk_push_number(duk, double(length));
        // On an array, lowering the length deletes the elements beyond it: going from 5 to 2 drops
        // indexes 2 to 4.
        ForcePut(duk, -2, "length");
    });
}

void jseSetAttributes(jseContext context, jseVariable variable, uint32 attributes)
{
    Safe(context, [&] {
        duk_context* duk = context->duk;
        if (!PushOwner(context, variable) || variable->name == "_prototype")
            return;
        const std::string& key = variable->name;
        if (!IsMemberName(key))
            return;
        bool readOnly = attributes & jseReadOnly;
        // An accessor has no writable attribute, so a hooked member must become a data property
        // again before it can be read-only.
        if (readOnly && IsHookMember(duk, -1, key))
            MakePlain(duk, -1, key, true, true);
        if (!PushOwnDescriptor(duk, -1, key))
            return;
        duk_get_prop_string(duk, -1, "get");
        bool accessor = !duk_is_undefined(duk, -1);
        duk_pop_2(duk);
        duk_push_lstring(duk, key.data(), key.size());
        // Attributes are set anew, so a bit left out is cleared: jseDontEnum alone leaves a data
        // member writable and deletable but not enumerated. No value flag is passed, so the value
        // or accessor pair stays.
        duk_uint_t flags = DUK_DEFPROP_FORCE | AttributeFlags(!(attributes & jseDontEnum), !(attributes & jseDontDelete));
        if (!accessor)
            flags |= DUK_DEFPROP_HAVE_WRITABLE | (readOnly ? 0 : DUK_DEFPROP_WRITABLE);
        duk_def_prop(duk, -2, flags);
    });
}

uint32 jseGetAttributes(jseContext context, jseVariable variable)
{
    // Stays 0 when there is nothing to report on, such as a variable that is no member, or a
    // member that is hidden or only inherited.
    uint32 attributes = 0;
    Safe(context, [&] {
        duk_context* duk = context->duk;
        if (!PushOwner(context, variable) || !IsMemberName(variable->name))
            return;
        if (!PushOwnDescriptor(duk, -1, variable->name))
            return;
        duk_get_prop_string(duk, -1, "get");
        bool accessor = !duk_is_undefined(duk, -1);
        duk_pop(duk);
        if (!DescriptorFlag(duk, "enumerable"))
            attributes |= jseDontEnum;
        if (!DescriptorFlag(duk, "configurable"))
            attributes |= jseDontDelete;
        // Accessors are excluded because their descriptor lacks writable, which would read as
        // false and make each hooked member look read-only.
        if (!accessor && !DescriptorFlag(duk, "writable"))
            attributes |= jseReadOnly;
    });
    return attributes;
}
