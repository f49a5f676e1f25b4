#pragma once
// Runs a piece of kit work inside a protected call, so that an error raised by script code
// it reaches (a getter, a hook, a budget overrun) fails the work instead of ending the
// program; outside a script run it is reported. The work counts against the CPU-time budget like a script run.

#include "kits/scriptease/KitInternal.h"

namespace kit {

void BeginRun(Call* call);
void EndRun(Call* call);
// Whether a run continuing the budget of the runs before has none left.
bool BudgetSpent(Call* call);

// Calls work(); whether it ended without an error. The value stack is as it was before.
template <class Work>
bool Safe(Call* call, Work&& work)
{
    struct Box {
        Work* work;
    } box{&work};
    if (!duk_check_stack(call->duk, 64))
        return false;
    BeginRun(call);
    duk_idx_t top = duk_get_top(call->duk);
    duk_int_t status = duk_safe_call(
        call->duk,
        [](duk_context*, void* data) -> duk_ret_t {
            (*static_cast<Box*>(data)->work)();
            return 0;
        },
        &box, 0, 1);
    // Inside a script run the error is the run's to report, if it goes on (an overrun does).
    if (status != DUK_EXEC_SUCCESS && call->runDepth == 1)
        ReportError(call, -1);
    duk_set_top(call->duk, top);
    EndRun(call);
    return status == DUK_EXEC_SUCCESS;
}

}  // namespace kit
