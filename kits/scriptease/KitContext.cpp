// Engines, contexts, scopes of temporary variables, the CPU-time budget and error reports.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kits/scriptease/KitInternal.h"
#include "kits/scriptease/KitSafe.h"

namespace {

// Keeps one Duktape heap per context, counts its bytes through custom allocators, and limits each
// outermost run by thread CPU time. Variables keep script values alive by slot number: Store files
// a value under the heap stash, PushSlot brings it back, and ReleaseSlot frees the number for
// reuse. Variables made by NewValue or NewMember join the innermost scope and are freed when it
// ends. BeginRun and EndRun must pair up, since the run depth decides whether the heap limit and
// the timeout apply.
constexpr char kStashSlots[] = "\xFF" "slots";

// Every block of the heap starts with its size, so the heap's bytes can be counted and
// bounded while scripts run.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

// Limits growth only while a run is active; outside runs, or with a limit of 0, anything passes.
// Testing more against the limit first keeps the subtraction from wrapping. With a limit of 1000
// and 900 bytes held, a request for 150 fails because 900 > 850.
bool MayGrow(const Call* call, size_t more)
{
    size_t limit = call->parameters.heapLimit;
    return call->runDepth == 0 || limit == 0 || (more <= limit && call->heapBytes <= limit - more);
}

void* HeapAlloc(void* data, duk_size_t size)
{
    auto* call = static_cast<Call*>(data);
    if (size == 0 || size > SIZE_MAX - kBlockHeader || !MayGrow(call, size))
        return nullptr;
    auto* block = static_cast<unsigned char*>(malloc(size + kBlockHeader));
    if (!block)
        return nullptr;
    memcpy(block, &size, sizeof size);
    call->heapBytes += size;
    return block + kBlockHeader;
}

size_t BlockSize(void* pointer)
{
    size_t size;
    memcpy(&size, static_cast<unsigned char*>(pointer) - kBlockHeader, sizeof size);
    return size;
}

void HeapFree(void* data, void* pointer)
{
    if (!pointer)
        return;
    static_cast<Call*>(data)->heapBytes -= BlockSize(pointer);
    free(static_cast<unsigned char*>(pointer) - kBlockHeader);
}

void* HeapRealloc(void* data, void* pointer, duk_size_t size)
{
    if (!pointer)
        return HeapAlloc(data, size);
    if (size == 0) {
        HeapFree(data, pointer);
        return nullptr;
    }
    auto* call = static_cast<Call*>(data);
    size_t old = BlockSize(pointer);
    // Only the growth is checked: going from 100 to 160 bytes asks for 60, and shrinking never
    // meets the limit. On refusal the old block, its header and the count stay as they were.
    if (size > SIZE_MAX - kBlockHeader || (size > old && !MayGrow(call, size - old)))
        return nullptr;
    auto* block = static_cast<unsigned char*>(realloc(static_cast<unsigned char*>(pointer) - kBlockHeader, size + kBlockHeader));
    if (!block)
        return nullptr;
    memcpy(block, &size, sizeof size);
    call->heapBytes = call->heapBytes - old + size;
    return block + kBlockHeader;
}

void FatalError(void*, const char* message)
{
    fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
    abort();
}

}  // namespace

// The answer is latched in timedOut, so once the deadline has passed it stays 1 through nested
// runs until the outermost one ends. Outside runs it is 0.
int kit_scriptease_exec_timeout(void* data)
{
    auto* call = static_cast<Call*>(data);
    if (!call || call->runDepth == 0)
        return 0;
    if (!call->timedOut && kit::ThreadCpuTime() >= call->budgetEnd)
        call->timedOut = true;
    return call->timedOut ? 1 : 0;
}

namespace kit {

int64 ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void BeginRun(Call* call)
{
    if (call->runDepth++ == 0) {
        call->timedOut = false;
        // Nested runs share the outermost deadline. A continued deadline is an absolute point in
        // thread CPU time, so work the thread does between runs uses it up too; 0 means none has
        // been set.
        if (!call->continueBudget || call->budgetEnd == 0)
            call->budgetEnd = ThreadCpuTime() + call->parameters.cpuBudget;
    }
}

bool BudgetSpent(Call* call)
{
    return call->continueBudget && ThreadCpuTime() >= call->budgetEnd;
}

void EndRun(Call* call)
{
    if (--call->runDepth == 0)
        call->timedOut = false;
}

// The error's text: its stack-less string form ("TypeError: ..."), or the thrown value.
void ReportError(Call* call, duk_idx_t errorIndex)
{
    duk_context* duk = call->duk;
    duk_idx_t index = duk_normalize_index(duk, errorIndex);
    const char* text = duk_safe_to_string(duk, index);
    if (call->parameters.PrintErrorFunc)
        call->parameters.PrintErrorFunc(call, text ? text : "");
}

// Copies the value into a slot and leaves the stack as it was. The index is made absolute first
// because the pushes below would shift a negative one.
uint32 Store(Call* call, duk_idx_t index)
{
    duk_context* duk = call->duk;
    index = duk_normalize_index(duk, index);
    uint32 slot;
    if (!call->freeSlots.empty()) {
        slot = call->freeSlots.back();
        call->freeSlots.pop_back();
    } else {
        slot = call->nextSlot++;
    }
    duk_push_heap_stash(duk);
    duk_get_prop_string(duk, -1, kStashSlots);
    duk_dup(duk, index);
    duk_put_prop_index(duk, -2, slot);
    duk_pop_2(duk);
    return slot;
}

void PushSlot(Call* call, uint32 slot)
{
    duk_context* duk = call->duk;
    duk_push_heap_stash(duk);
    duk_get_prop_string(duk, -1, kStashSlots);
    duk_get_prop_index(duk, -1, slot);
    duk_remove(duk, -2);
    duk_remove(duk, -2);
}

void ReleaseSlot(Call* call, uint32 slot)
{
    duk_context* duk = call->duk;
    duk_push_heap_stash(duk);
    duk_get_prop_string(duk, -1, kStashSlots);
    // Deleting the entry drops the stash's reference, so the value can be collected before the
    // number is handed out again.
    duk_del_prop_index(duk, -1, slot);
    duk_pop_2(duk);
    call->freeSlots.push_back(slot);
}

void Track(Call* call, Var* var)
{
    call->scopes.back().push_back(var);
}

Var* NewValue(Call* call, duk_idx_t index)
{
    auto* var = new Var;
    var->slot = Store(call, index);
    Track(call, var);
    return var;
}

Var* NewMember(Call* call, duk_idx_t ownerIndex, const std::string& key)
{
    auto* var = new Var;
    var->slot = Store(call, ownerIndex);
    var->isMember = true;
    var->name = key;
    Track(call, var);
    return var;
}

// Doesn't take the variable off its scope's list; the caller must already have done so, or the
// scope's end would free it again.
void Free(Call* call, Var* var)
{
    ReleaseSlot(call, var->slot);
    delete var;
}

}  // namespace kit

jseEngineRecord* jseInitializeEngine()
{
    return new jseEngineRecord;
}

namespace {

void ReleaseEngine(jseEngineRecord* engine, bool terminate)
{
    bool last;
    {
        std::lock_guard<std::mutex> guard(engine->lock);
        if (terminate)
            engine->terminated = true;
        else
            engine->contexts--;
        // Decided under the lock but acted on after its release, because the mutex is part of the
        // engine being deleted.
        last = engine->terminated && engine->contexts == 0;
    }
    if (last)
        delete engine;
}

}  // namespace

void jseTerminateEngine(jseEngineRecord* engine)
{
    if (engine)
        ReleaseEngine(engine, true);
}

jseContext jseInitializeExternalLink(jseEngineRecord* engine, void* linkData,
    const jseExternalLinkParameters* parameters, const char* globalName)
{
    if (!engine)
        return nullptr;
    auto* call = new Call;
    // The allocators receive call as their data, so it must exist first. Creation happens at run
    // depth 0, where no heap limit applies.
    call->duk = duk_create_heap(HeapAlloc, HeapRealloc, HeapFree, call, FatalError);
    if (!call->duk) {
        delete call;
        return nullptr;
    }
    call->engine = engine;
    call->linkData = linkData;
    if (parameters)
        call->parameters = *parameters;
    call->scopes.emplace_back();
    duk_context* duk = call->duk;
    duk_push_heap_stash(duk);
    duk_push_object(duk);
    duk_put_prop_string(duk, -2, kStashSlots);
    duk_pop(duk);
    if (globalName && *globalName) {
        kit::Safe(call, [&] {
            duk_push_global_object(duk);
            duk_push_string(duk, globalName);
            duk_push_global_object(duk);
            duk_def_prop(duk, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
            duk_pop(duk);
        });
    }
    {
        std::lock_guard<std::mutex> guard(engine->lock);
        engine->contexts++;
    }
    return call;
}

void jseTerminateExternalLink(jseContext context)
{
    if (!context)
        return;
    // Slots needn't be released one by one, as the whole heap goes next. The context must outlive
    // that step, because HeapFree still counts down its heapBytes.
    for (auto& scope : context->scopes) {
        for (Var* var : scope)
            delete var;
    }
    duk_destroy_heap(context->duk);
    ReleaseEngine(context->engine, false);
    delete context;
}

void jseContinueBudget(jseContext context, bool on)
{
    if (context)
        context->continueBudget = on;
}

void* jseGetLinkData(jseContext context)
{
    return context ? context->linkData : nullptr;
}

jseTemporaryScope::jseTemporaryScope(jseContext context) : mContext(context)
{
    if (mContext)
        mContext->scopes.emplace_back();
}

jseTemporaryScope::~jseTemporaryScope()
{
    if (!mContext)
        return;
    std::vector<Var*> scope = std::move(mContext->scopes.back());
    mContext->scopes.pop_back();
    for (Var* var : scope)
        kit::Free(mContext, var);
}

void* jseUtilMustMalloc(size_t size)
{
    // malloc(0) may return null, which would look like exhaustion, so one byte is requested
    // instead. FatalError aborts, so callers never get null.
    void* memory = malloc(size ? size : 1);
    if (!memory)
        FatalError(nullptr, "out of memory");
    return memory;
}
