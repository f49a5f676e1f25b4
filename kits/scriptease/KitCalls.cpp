// Natives and libraries, running text and calling functions, argument stacks and the
// global object.

#include <cstring>

#include "kits/scriptease/KitInternal.h"
#include "kits/scriptease/KitSafe.h"

namespace {

// Duktape treats keys that begin with the byte FF as hidden, so ordinary script code cannot reach
// the function pointer or the limits kept under them.
constexpr char kNativeFunction[] = "\xFF" "native";
constexpr char kNativeMin[] = "\xFF" "min";
constexpr char kNativeMax[] = "\xFF" "max";
// As a maximum, this value switches the upper limit off; it is not a limit of 255 arguments.
constexpr int kAnyArguments = 255;

Call* CallOf(duk_context* duk)
{
    // The heap's allocator user pointer holds the Call, so it can be found from a bare Duktape
    // context.
    duk_memory_functions functions{};
    duk_get_memory_functions(duk, &functions);
    return static_cast<Call*>(functions.udata);
}

// A native's frame and scope, closed however the native ends.
class NativeScope {
public:
    NativeScope(Call* call, duk_idx_t count) : mCall(call)
    {
        // Arguments start at stack index 0 of the native's own frame. The frame and the scope are
        // pushed together and must be popped together.
        call->natives.push_back(NativeFrame{0, count, nullptr, 0, false});
        call->scopes.emplace_back();
    }
    ~NativeScope()
    {
        // The list is moved out and its scope popped before anything is freed, so the loop walks a
        // vector of its own.
        std::vector<Var*> scope = std::move(mCall->scopes.back());
        mCall->scopes.pop_back();
        mCall->natives.pop_back();
        for (Var* var : scope)
            kit::Free(mCall, var);
    }

private:
    Call* mCall;
};

duk_ret_t Trampoline(duk_context* duk)
{
    // The single C entry point behind each function PushNative makes: it finds the real native and
    // its limits in properties of the function object being called.
    Call* call = CallOf(duk);
    duk_idx_t count = duk_get_top(duk);
    duk_push_current_function(duk);
    duk_get_prop_string(duk, -1, kNativeFunction);
    auto function = reinterpret_cast<jseLibFunc>(duk_get_pointer(duk, -1));
    duk_get_prop_string(duk, -2, kNativeMin);
    int least = duk_get_int(duk, -1);
    duk_get_prop_string(duk, -3, kNativeMax);
    int most = duk_get_int(duk, -1);
    // The four values are the function object and its three properties. Dropping them leaves just
    // the arguments, from index 0 to count - 1, as NativeFrame expects.
    duk_pop_n(duk, 4);
    if (!function)
        return 0;
    // duk_error does not return, so the count is checked before the frame and scope are opened.
    // With limits 1 and 2, calls with 0 or 3 arguments end here.
    if (count < least || (most != kAnyArguments && count > most))
        return duk_error(duk, DUK_ERR_TYPE_ERROR, "wrong number of arguments");
    NativeScope scope(call, count);
    function(call);
    // Natives called in the meantime have closed their own frames, so the last one is this call's
    // again. The result is pushed while the scope is still open, because closing it frees the
    // variables listed there.
    NativeFrame& frame = call->natives.back();
    if (frame.result)
        kit::PushValue(call, frame.result);
    else if (frame.hasLong)
        duk_push_number(duk, double(frame.resultLong));
    else
        duk_push_undefined(duk);
    return 1;
}

void PushNative(duk_context* duk, jseLibFunc function, int minArgs, int maxArgs)
{
    // DUK_VARARGS hands over the arguments exactly as passed; a fixed count would make Duktape pad
    // or cut them and defeat the check in Trampoline.
    duk_push_c_function(duk, Trampoline, DUK_VARARGS);
    duk_push_pointer(duk, reinterpret_cast<void*>(function));
    duk_put_prop_string(duk, -2, kNativeFunction);
    duk_push_int(duk, minArgs);
    duk_put_prop_string(duk, -2, kNativeMin);
    duk_push_int(duk, maxArgs);
    duk_put_prop_string(duk, -2, kNativeMax);
}

// Pushes the object member `name` of the object at `object`, made when missing; the member
// "_prototype" is the prototype link, made a fresh object when the link is the default one.
void PushPathObject(duk_context* duk, duk_idx_t object, const std::string& name)
{
    // The pushes below would shift what a negative index refers to.
    object = duk_normalize_index(duk, object);
    if (name == "_prototype") {
        duk_get_prototype(duk, object);
        duk_get_global_string(duk, "Object");
        duk_get_prop_string(duk, -1, "prototype");
        // At this point -3 is the current prototype and -1 is Object.prototype. A missing
        // prototype is treated like the default one.
        bool isDefault = !duk_is_object(duk, -3) || duk_strict_equals(duk, -1, -3);
        duk_pop_2(duk);
        // Members added to the shared Object.prototype would show up on nearly every object, so
        // this object gets a prototype of its own.
        if (isDefault) {
            duk_pop(duk);
            duk_push_object(duk);
            duk_dup_top(duk);
            duk_set_prototype(duk, object);
        }
        return;
    }
    // An inherited object is found here too and used as it is; a value that is not an object is
    // replaced by a new one.
    duk_get_prop_lstring(duk, object, name.data(), name.size());
    if (duk_is_object(duk, -1))
        return;
    duk_pop(duk);
    duk_push_object(duk);
    // One reference is used up by storing the member and the other stays on the stack as the
    // result.
    duk_dup_top(duk);
    kit::ForcePut(duk, object, name);
}

void DefineAttributes(duk_context* duk, duk_idx_t object, const std::string& key, uint32 attributes)
{
    object = duk_normalize_index(duk, object);
    duk_push_lstring(duk, key.data(), key.size());
    // No value flag is passed, so the stored value stays and only the attributes change. Each HAVE
    // flag makes its attribute explicit: jseDontEnum alone gives a member that is hidden from
    // enumeration but still writable and deletable. FORCE lets this work on a locked property as
    // well.
    duk_def_prop(duk, object,
        DUK_DEFPROP_FORCE | DUK_DEFPROP_HAVE_ENUMERABLE | ((attributes & jseDontEnum) ? 0 : DUK_DEFPROP_ENUMERABLE) |
            DUK_DEFPROP_HAVE_CONFIGURABLE | ((attributes & jseDontDelete) ? 0 : DUK_DEFPROP_CONFIGURABLE) |
            DUK_DEFPROP_HAVE_WRITABLE | ((attributes & jseReadOnly) ? 0 : DUK_DEFPROP_WRITABLE));
}

void AddRow(duk_context* duk, duk_idx_t base, const jseFunctionDescription& row)
{
    std::string path = row.name;
    duk_idx_t top = duk_get_top(duk);
    duk_dup(duk, base);
    size_t start = 0;
    // Each part before a dot is entered as an object, made if need be, and the rest is the
    // member's key: "a.b.c" enters a, then b, and leaves c as the key.
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
        PushPathObject(duk, -1, path.substr(start, dot - start));
        start = dot + 1;
    }
    std::string key = path.substr(start);
    PushNative(duk, row.function, row.minArgs, row.maxArgs);
    kit::ForcePut(duk, -2, key);
    DefineAttributes(duk, -1, key, row.varAttributes);
    // Drops the whole chain of path objects at once, however many parts the name had.
    duk_set_top(duk, top);
}

NativeFrame* CurrentNative(Call* call)
{
    // Null outside a native call, which is how the argument and return functions below come to do
    // nothing there.
    return call && !call->natives.empty() ? &call->natives.back() : nullptr;
}

// Runs the function at the stack top as a script run: errors are reported.
bool Run(Call* call, duk_idx_t arguments, Var** result)
{
    duk_context* duk = call->duk;
    // The stack must hold the function, its this value and then the arguments. The protected call
    // replaces them all with one value, the result or the error, which the single pop below
    // removes.
    kit::BeginRun(call);
    duk_int_t status = duk_pcall_method(duk, arguments);
    // On failure *result is not written, so callers set it to null beforehand.
    bool ok = status == DUK_EXEC_SUCCESS;
    if (!ok)
        kit::ReportError(call, -1);
    else if (result)
        *result = kit::NewValue(call, -1);
    duk_pop(duk);
    kit::EndRun(call);
    return ok;
}

}  // namespace

bool jseAddLibrary(jseContext context, const char* objectName, const jseFunctionDescription* table)
{
    if (!context || !table)
        return false;
    return kit::Safe(context, [&] {
        duk_context* duk = context->duk;
        duk_push_global_object(duk);
        // With a null or empty name the rows go onto the global object itself.
        if (objectName && *objectName)
            PushPathObject(duk, -1, objectName);
        // The table ends at the first row whose name is null.
        for (const jseFunctionDescription* row = table; row->name; row++)
            AddRow(duk, -1, *row);
    });
}

// The kit's standard objects are Duktape's built-ins, present in every new context.
void LoadLibrary_All(jseContext) {}

jseVariable jseMemberWrapperFunction(jseContext context, jseVariable object, const char* name, jseLibFunc function,
    int minArgs, int maxArgs, uint32 varAttributes, uint32)
{
    if (!context || !name)
        return nullptr;
    Var* member = nullptr;
    std::string key = kit::KeyOf(name);
    kit::Safe(context, [&] {
        duk_context* duk = context->duk;
        kit::PushValue(context, object);
        // Leaving early keeps member null, which tells the caller that nothing was added.
        if (!duk_is_object(duk, -1))
            return;
        PushNative(duk, function, minArgs, maxArgs);
        kit::ForcePut(duk, -2, key);
        DefineAttributes(duk, -1, key, varAttributes);
        // A member stored as _put also has kit::HookKeys applied to the object, once the function
        // is in place.
        if (key == "_put")
            kit::HookKeys(duk, -1, true);
        member = kit::NewMember(context, -1, key);
    });
    return member;
}

jseVariable CreateNewObject(jseContext context, const char* constructorName)
{
    Var* object = nullptr;
    kit::Safe(context, [&] {
        duk_context* duk = context->duk;
        // An unknown name gives undefined, which is not constructable, so the caller gets null.
        duk_get_global_string(duk, constructorName ? constructorName : "Object");
        if (!duk_is_constructable(duk, -1))
            return;
        duk_new(duk, 0);
        object = kit::NewValue(context, -1);
    });
    return object;
}

bool jseInterpret(jseContext context, const char* text, jseVariable* result)
{
    if (result)
        *result = nullptr;
    if (!context || !text)
        return false;
    duk_context* duk = context->duk;
    // This reports a lack of stack space as a failure, whereas pushing without room outside a
    // protected call would be a fatal error in Duktape.
    if (!duk_check_stack(duk, 8))
        return false;
    // This run spans compiling and executing, and Run opens another inside it. Each way out from
    // here on has to call kit::EndRun exactly once.
    kit::BeginRun(context);
    if (kit::BudgetSpent(context)) {
        // A continued budget already spent: the script is not started, and reported as a
        // script stopped for its time would be.
        if (context->parameters.PrintErrorFunc)
            context->parameters.PrintErrorFunc(context, "RangeError: execution timeout");
        kit::EndRun(context);
        return false;
    }
    // The file name must lie on the stack before compiling; the compiler consumes it and leaves
    // either the function or the error in its place.
    duk_push_string(duk, "page script");
    bool compiled = duk_pcompile_string_filename(duk, 0, text) == DUK_EXEC_SUCCESS;
    if (!compiled) {
        kit::ReportError(context, -1);
        duk_pop(duk);
        kit::EndRun(context);
        return false;
    }
    // The global object becomes the script's this value.
    duk_push_global_object(duk);
    bool ok = Run(context, 0, result);
    kit::EndRun(context);
    return ok;
}

bool jseCallFunction(jseContext context, jseVariable function, jseStack stack, jseVariable* result,
    jseVariable thisVar)
{
    if (result)
        *result = nullptr;
    if (!context || !function)
        return false;
    duk_context* duk = context->duk;
    size_t count = stack ? stack->values.size() : 0;
    // Room for every argument, plus 8 slots for the function, the this value and the work around
    // the call.
    if (!duk_check_stack(duk, duk_idx_t(count + 8)))
        return false;
    kit::PushValue(context, function);
    // A value that cannot be called gives false without an error report, since no run has begun.
    if (!duk_is_callable(duk, -1)) {
        duk_pop(duk);
        return false;
    }
    kit::PushValue(context, thisVar);
    // The first value pushed with jsePush becomes the first argument. The stack record is only
    // read, so it can serve for further calls until it is destroyed.
    for (size_t i = 0; i < count; i++)
        kit::PushValue(context, stack->values[i].first);
    return Run(context, duk_idx_t(count), result);
}

jseStack jseCreateStack(jseContext)
{
    return new jseStackRecord;
}

void jsePush(jseContext, jseStack stack, jseVariable value, bool deleteAfterUse)
{
    if (stack)
        stack->values.emplace_back(value, deleteAfterUse);
}

void jseDestroyStack(jseContext context, jseStack stack)
{
    if (!stack)
        return;
    // Variables pushed without the flag remain the caller's. One pushed with it must not appear
    // twice with the flag, as each such entry is destroyed.
    for (auto& [value, deleteAfterUse] : stack->values) {
        if (deleteAfterUse)
            jseDestroyVariable(context, value);
    }
    delete stack;
}

jseVariable jseGlobalObject(jseContext context)
{
    Var* global = nullptr;
    kit::Safe(context, [&] {
        duk_push_global_object(context->duk);
        global = kit::NewValue(context, -1);
    });
    return global;
}

void jseSetGlobalObject(jseContext context, jseVariable object)
{
    kit::Safe(context, [&] {
        kit::PushValue(context, object);
        // Anything but an object is ignored and the old global object stays.
        if (duk_is_object(context->duk, -1))
            duk_set_global_object(context->duk);
    });
}

jseVariable jseGetCurrentThisVariable(jseContext context)
{
    // Outside a native there is no call whose this value could be asked for.
    if (!CurrentNative(context))
        return nullptr;
    Var* self = nullptr;
    kit::Safe(context, [&] {
        // A native called as a plain function works on the global object.
        duk_push_this(context->duk);
        if (duk_is_null_or_undefined(context->duk, -1)) {
            duk_pop(context->duk);
            duk_push_global_object(context->duk);
        }
        self = kit::NewValue(context, -1);
    });
    return self;
}

uint32 jseFuncVarCount(jseContext context)
{
    NativeFrame* frame = CurrentNative(context);
    return frame ? uint32(frame->count) : 0;
}

jseVariable jseFuncVar(jseContext context, uint32 index)
{
    NativeFrame* frame = CurrentNative(context);
    // The count is what the script actually passed, so an optional argument that was left out
    // gives null rather than a variable holding undefined.
    if (!frame || index >= uint32(frame->count))
        return nullptr;
    return kit::NewValue(context, frame->firstArgument + duk_idx_t(index));
}

jseVariable jseFuncVarNeed(jseContext context, uint32 index, jseConversionTarget need)
{
    NativeFrame* frame = CurrentNative(context);
    if (!frame || index >= uint32(frame->count))
        return nullptr;
    // Assigned last inside the protected part, so it stays null if the conversion does not
    // complete.
    Var* converted = nullptr;
    kit::Safe(context, [&] {
        kit::PushConverted(context->duk, frame->firstArgument + duk_idx_t(index), need);
        converted = kit::NewValue(context, -1);
    });
    return converted;
}

void jseReturnVar(jseContext context, jseVariable value)
{
    NativeFrame* frame = CurrentNative(context);
    if (!frame)
        return;
    // The value as it is now: the caller may destroy or change the variable afterwards.
    kit::PushValue(context, value);
    // Trampoline looks at result before the long, and clearing hasLong keeps the frame to one
    // answer: the last return call wins.
    frame->result = kit::NewValue(context, -1);
    duk_pop(context->duk);
    frame->hasLong = false;
}

void jseReturnLong(jseContext context, long value)
{
    if (NativeFrame* frame = CurrentNative(context)) {
        // Without this an earlier jseReturnVar would still win in Trampoline.
        frame->result = nullptr;
        // Script receives this as a double, so where long has 64 bits, values beyond 2^53 can be
        // rounded.
        frame->resultLong = value;
        frame->hasLong = true;
    }
}

void jseSetFunctionParent(jseContext context, jseVariable function, jseVariable parent, const char* name)
{
    // A null or empty name leaves the parent as it is.
    if (!name || !*name)
        return;
    kit::Safe(context, [&] {
        duk_context* duk = context->duk;
        kit::PushValue(context, parent);
        if (!duk_is_object(duk, -1))
            return;
        // Pushed above the parent, so -2 below refers to the parent and the function is the value
        // stored.
        kit::PushValue(context, function);
        kit::ForcePut(duk, -2, kit::KeyOf(name));
    });
}

// A function keeps the global object it was made under; nothing to change.
void jseSetFunctionGlobal(jseContext, jseVariable, jseVariable) {}
