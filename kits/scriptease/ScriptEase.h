#pragma once
// The ECMAScript interpreter kit: engines, contexts, variables, objects and members with
// attributes, dynamic member hooks, function calls and libraries of native functions.
//
// One context (`Call`) is one interpreter heap with its own global object; it is used by one
// thread at a time (the program holds a lock around every call). A variable (`Var`) is a
// handle on a value or on one member of an object: reading it reads the member, writing it
// writes the member. Variables that the program makes (jseCreateVariable,
// jseCreateSiblingVariable, jseCreateConvertedVariable) are the program's to destroy;
// every other variable handed out is freed when the native call or the scope
// (jseTemporaryScope) in which it was handed out ends, and at the latest with the context.
//
// Members and attributes. Attributes bind scripts, never the program: a script cannot
// write a read-only member, delete a don't-delete member or see a don't-enumerate member
// in a for-in loop, while the program's own writes and deletes always succeed. Members
// named "[[...]]" are hidden: no script can read, write, enumerate or forge them. The
// member "_prototype" is an object's prototype link.
//
// Hooks. A "_put" native added to an object with jseMemberWrapperFunction receives every
// assignment a script makes to one of the object's writable members that exist when it
// is added (member name, value); the program's own writes never reach it. Deleting "_put"
// with jseDeleteMember turns the members back into plain ones.
//
// Errors of a script (syntax, uncaught exceptions) go to the error printer of the
// context's link parameters and make jseInterpret and jseCallFunction answer false. A
// script that runs longer than the context's CPU-time budget is stopped the same way, and
// calls nest only to a bounded depth.

#include <cstddef>

#include "zel/support/SupportDefs.h"

struct Call;
struct Var;
struct jseStackRecord;
struct jseEngineRecord;

typedef Call* jseContext;
typedef Var* jseVariable;
typedef jseStackRecord* jseStack;
typedef bool jsebool;

enum jseDataType {
    jseTypeUndefined = 0,
    jseTypeNull = 1,
    jseTypeBoolean = 2,
    jseTypeObject = 3,
    jseTypeString = 4,
    jseTypeNumber = 5,
    jseTypeBuffer = 6,
};

// What a native needs of an argument (jseFuncVarNeed) or a conversion makes.
enum jseConversionTarget {
    jseToString = 1,
    jseToNumber,
    jseToBoolean,
    jseToObject,
};

// Member attributes, combined.
enum : uint32 {
    jseDontEnum = 1,
    jseDontDelete = 2,
    jseReadOnly = 4,
};

// Flags of jseMemberEx and jseIndexMemberEx.
enum : uint32 {
    jseCreateVar = 0,
    jseDontCreateMember = 8,
};

// A script-visible CPU-time budget, in microseconds of the running thread's CPU time.
inline constexpr bigtime_t kDefaultScriptBudget = 5'000'000;
// The most a context's heap may hold while a script runs, in bytes.
inline constexpr size_t kDefaultScriptHeapLimit = size_t(256) << 20;

typedef void (*jseLibFunc)(jseContext context);
typedef void (*jsePrintErrorFunc)(jseContext context, const char* message);

struct jseExternalLinkParameters {
    jsePrintErrorFunc PrintErrorFunc = nullptr;
    // Longest CPU time one outermost run may take before it is stopped.
    bigtime_t cpuBudget = kDefaultScriptBudget;
    // While a script runs (or the kit works on the program's behalf), the heap grows no
    // further than this (0: no bound): the allocation that would pass it fails, which stops
    // the script with an error ("alloc failed", or the engine's "DoubleError" when even the
    // error cannot be made) as any uncaught error does. Making the context is not bounded.
    size_t heapLimit = kDefaultScriptHeapLimit;
};

// One row of a library; a row without a name ends the table. A dotted name puts the
// function on the object that the path before its last dot names, starting at the global
// object and creating objects on the way ("String.prototype.bold", "_prototype.alert").
// maxArgs 255 means any number.
struct jseFunctionDescription {
    const char* name;
    jseLibFunc function;
    int minArgs;
    int maxArgs;
    uint32 varAttributes;
    uint32 functionFlags;
};

// Engine and contexts. An engine terminated while contexts made from it live goes with
// the last of them.
jseEngineRecord* jseInitializeEngine();
void jseTerminateEngine(jseEngineRecord* engine);
// A new context whose global object also has the member `globalName` naming itself; null
// when the engine is null or memory runs out. `linkData` is the caller's.
jseContext jseInitializeExternalLink(jseEngineRecord* engine, void* linkData,
    const jseExternalLinkParameters* parameters, const char* globalName);
void jseTerminateExternalLink(jseContext context);
void* jseGetLinkData(jseContext context);

// Variables handed out inside a scope are freed when it ends (the program's own scopes
// around calls into the kit; natives have one each).
class jseTemporaryScope {
public:
    explicit jseTemporaryScope(jseContext context);
    ~jseTemporaryScope();
    jseTemporaryScope(const jseTemporaryScope&) = delete;
    jseTemporaryScope& operator=(const jseTemporaryScope&) = delete;

private:
    jseContext mContext;
};

// Libraries: the program's natives and the kit's standard objects.
bool jseAddLibrary(jseContext context, const char* objectName, const jseFunctionDescription* table);
void LoadLibrary_All(jseContext context);

// Running code.
bool jseInterpret(jseContext context, const char* text, jseVariable* result);
// While on, every outermost run continues the CPU-time budget of the run before it instead
// of starting its own: the CPU time between them counts too, so runs that start one another
// (scripts written by scripts) stop together like one runaway script. Once the budget is
// spent, a continued run is stopped at its first check.
void jseContinueBudget(jseContext context, bool on);
bool jseCallFunction(jseContext context, jseVariable function, jseStack stack, jseVariable* result,
    jseVariable thisVar);
jseStack jseCreateStack(jseContext context);
void jsePush(jseContext context, jseStack stack, jseVariable value, bool deleteAfterUse);
void jseDestroyStack(jseContext context, jseStack stack);
jseVariable jseGlobalObject(jseContext context);
void jseSetGlobalObject(jseContext context, jseVariable object);

// Inside a native.
jseVariable jseGetCurrentThisVariable(jseContext context);
uint32 jseFuncVarCount(jseContext context);
jseVariable jseFuncVar(jseContext context, uint32 index);
// The argument converted; null when it is missing or cannot be converted.
jseVariable jseFuncVarNeed(jseContext context, uint32 index, jseConversionTarget need);
// The value is taken as it is at the call; the variable stays the caller's.
void jseReturnVar(jseContext context, jseVariable value);
void jseReturnLong(jseContext context, long value);

// Variables.
jseVariable jseCreateVariable(jseContext context, jseDataType type);
jseVariable jseCreateSiblingVariable(jseContext context, jseVariable variable);
jseVariable jseCreateConvertedVariable(jseContext context, jseVariable variable, jseConversionTarget target);
void jseDestroyVariable(jseContext context, jseVariable variable);
jseDataType jseGetType(jseContext context, jseVariable variable);
// Converts the value in place (a member keeps the converted value).
void jseConvert(jseContext context, jseVariable variable, jseDataType type);
void jseAssign(jseContext context, jseVariable destination, jseVariable source);
long jseGetLong(jseContext context, jseVariable variable);
void jsePutLong(jseContext context, jseVariable variable, long value);
bool jseGetBoolean(jseContext context, jseVariable variable);
void jsePutBoolean(jseContext context, jseVariable variable, bool value);
// The text stays valid until the variable is written, converted or freed.
const char* jseGetString(jseContext context, jseVariable variable, size_t* length);
void jsePutString(jseContext context, jseVariable variable, const char* text);
void jsePutStringLength(jseContext context, jseVariable variable, const char* text, size_t length);
void jseGetFloatIndirect(jseContext context, jseVariable variable, double* value);
void jsePutNumber(jseContext context, jseVariable variable, double value);

// Members. A member that does not exist is created (as `type`) unless the flags say
// jseDontCreateMember, when the answer is null. The object variable must hold an object
// (else null); a created object member gets a new plain object.
jseVariable jseMemberEx(jseContext context, jseVariable object, const char* name, jseDataType type, uint32 flags);
jseVariable jseIndexMemberEx(jseContext context, jseVariable object, long index, jseDataType type, uint32 flags);
jseVariable jseMember(jseContext context, jseVariable object, const char* name, jseDataType type);
void jseDeleteMember(jseContext context, jseVariable object, const char* name);
// The own enumerable-or-not, visible member after `previous` (the first for null), with
// its name; null after the last.
jseVariable jseGetNextMember(jseContext context, jseVariable object, jseVariable previous, const char** name);
long jseGetArrayLength(jseContext context, jseVariable object, long* minIndex);
void jseSetArrayLength(jseContext context, jseVariable object, long minIndex, long length);
// Sets a member's attributes (replacing the earlier ones); a variable that is no member
// is left alone.
void jseSetAttributes(jseContext context, jseVariable variable, uint32 attributes);
uint32 jseGetAttributes(jseContext context, jseVariable variable);
// A native method on one object, with the given member attributes.
jseVariable jseMemberWrapperFunction(jseContext context, jseVariable object, const char* name, jseLibFunc function,
    int minArgs, int maxArgs, uint32 varAttributes, uint32 functionFlags);
// A new object made by the global constructor of that name ("Array", "Object"), or null.
jseVariable CreateNewObject(jseContext context, const char* constructorName);

// Handlers: the function becomes the member `name` of its parent; its global object is
// the one that was global when it was made.
void jseSetFunctionParent(jseContext context, jseVariable function, jseVariable parent, const char* name);
void jseSetFunctionGlobal(jseContext context, jseVariable function, jseVariable global);

// Memory the program frees with free().
void* jseUtilMustMalloc(size_t size);

// Provided by the program: the variable's numeric value (the kit's libraries call it).
extern "C" double jseGetNumber(jseContext context, jseVariable variable);
