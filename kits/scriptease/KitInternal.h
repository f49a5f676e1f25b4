#pragma once
// The kit's inside: a context is one Duktape heap; a variable names a slot of the heap's
// stash (holding a value, or the object whose member it names). Everything here runs
// on the thread that holds the context.

#include <mutex>
#include <string>
#include <vector>

#include "duktape.h"
#include "kits/scriptease/ScriptEase.h"

struct Var {
    uint32 slot = 0;      // stash slot: the value, or the owner of the member
    bool isMember = false;
    std::string name;     // the member's key (hidden members with their 0xFF prefix)
    std::string text;     // the last text read with jseGetString
    bool owned = false;   // the program's to destroy
};

struct jseStackRecord {
    std::vector<std::pair<Var*, bool>> values;  // value, delete after use
};

// Lives until it is terminated and its last context has ended, whichever comes last.
struct jseEngineRecord {
    std::mutex lock;
    int32 contexts = 0;
    bool terminated = false;
};

// A native's call: where its arguments sit on the value stack and what it answers.
struct NativeFrame {
    duk_idx_t firstArgument = 0;
    duk_idx_t count = 0;
    Var* result = nullptr;
    long resultLong = 0;
    bool hasLong = false;
};

struct Call {
    duk_context* duk = nullptr;
    jseEngineRecord* engine = nullptr;
    void* linkData = nullptr;
    jseExternalLinkParameters parameters;
    uint32 nextSlot = 1;
    std::vector<uint32> freeSlots;
    // Variables to free when each open scope ends; the first is the context's own.
    std::vector<std::vector<Var*>> scopes;
    std::vector<NativeFrame> natives;
    int32 runDepth = 0;
    int64 budgetEnd = 0;        // thread CPU time, in µs, at which the outermost run stops
    bool timedOut = false;
    bool continueBudget = false;  // outermost runs continue the budget of the run before
    size_t heapBytes = 0;         // held by the heap's allocations
};

namespace kit {

// Stash slots.
uint32 Store(Call* call, duk_idx_t index);
void PushSlot(Call* call, uint32 slot);
void ReleaseSlot(Call* call, uint32 slot);

// A new variable holding the value at `index`, freed with the current scope.
Var* NewValue(Call* call, duk_idx_t index);
Var* NewMember(Call* call, duk_idx_t ownerIndex, const std::string& key);
void Track(Call* call, Var* var);
void Free(Call* call, Var* var);

// Pushes the variable's value (undefined for none).
void PushValue(Call* call, Var* var);
// Writes the value on the stack top into the variable (popping it), as the program
// writes: attributes and hooks are bypassed.
void WriteValue(Call* call, Var* var);

// The key that scripts never see for "[[...]]" names; other names as they are.
std::string KeyOf(const char* name);
// Program writes and reads of an own member, past hooks and attributes.
void ForcePut(duk_context* duk, duk_idx_t object, const std::string& key);
bool IsHookMember(duk_context* duk, duk_idx_t object, const std::string& key);
void HookKeys(duk_context* duk, duk_idx_t object, bool armed);

void PushConverted(duk_context* duk, duk_idx_t index, jseConversionTarget target);
jseDataType TypeAt(duk_context* duk, duk_idx_t index);
void PushInitial(duk_context* duk, jseDataType type);

void ReportError(Call* call, duk_idx_t errorIndex);
int64 ThreadCpuTime();

}  // namespace kit
