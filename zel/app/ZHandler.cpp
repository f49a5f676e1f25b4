/*
 * Gives each handler a registry token, a name, a list of owned filters and a link to the looper
 * that holds it. Unless overridden, MessageReceived hands a message on along the next-handler
 * chain. The lock calls go through the current looper, a link that ZLooper sets and clears.
 */
#include "zel/app/ZHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zel/app/LooperRegistry.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessageFilter.h"

ZHandler::ZHandler(const char* name) : mToken(ZLooperRegistry::AddHandler(this))
{
    SetName(name);
}

ZHandler::~ZHandler()
{
    // Leave the looper first, so that its handler list and preferred handler no longer point here.
    if (mLooper && mLooper != this)
        mLooper->RemoveHandler(this);
    ZLooperRegistry::RemoveHandler(mToken);
    for (ZMessageFilter* filter : mFilters)
        delete filter;
    free(mName);
}

void ZHandler::MessageReceived(ZMessage* message)
{
    if (mNextHandler && mNextHandler != this)
        mNextHandler->MessageReceived(message);
}

void ZHandler::SetName(const char* name)
{
    free(mName);
    mName = name ? strdup(name) : nullptr;
}

void ZHandler::AddFilter(ZMessageFilter* filter)
{
    // A filter that already has an owner is refused, so no two lists can delete it.
    if (!filter || filter->mOwner)
        return;
    filter->mOwner = this;
    mFilters.push_back(filter);
}

bool ZHandler::RemoveFilter(ZMessageFilter* filter)
{
    auto found = std::find(mFilters.begin(), mFilters.end(), filter);
    if (found == mFilters.end())
        return false;
    mFilters.erase(found);
    filter->mOwner = nullptr;
    return true;
}

bool ZHandler::LockLooper()
{
    return LockLooperWithTimeout(Z_INFINITE_TIMEOUT) == Z_OK;
}

status_t ZHandler::LockLooperWithTimeout(bigtime_t timeout)
{
    ZLooper* looper = mLooper;
    if (!looper)
        return Z_BAD_VALUE;
    status_t status = looper->LockWithTimeout(timeout);
    // The handler may have changed loopers during the wait, so the lock just gained is given back.
    if (status == Z_OK && mLooper != looper) {
        looper->Unlock();
        return Z_MISMATCHED_VALUES;
    }
    return status;
}

void ZHandler::UnlockLooper()
{
    if (mLooper)
        mLooper->Unlock();
}
