/*
 * Gives each clipboard object a private working copy of data shared by name. The outermost Lock
 * takes the shared lock and makes the copy, Commit writes it back, and the last Unlock throws it
 * away. For the "system" name, Lock also brings in new text from the display and Commit sends text
 * out.
 */
#include "zel/app/ZClipboard.h"

#include <atomic>
#include <map>
#include <mutex>

#include "zel/support/ZLocker.h"

struct ZClipboard::Shared {
    ZLocker lock{"clipboard"};
    ZMessage data;
    uint32 commits = 0;
    std::string lastSystemText;  // what the display held when last read or written
};

namespace {

std::atomic<SystemClipboard*> sSystem{nullptr};

}  // namespace

std::shared_ptr<ZClipboard::Shared> ZClipboard::SharedNamed(const std::string& name)
{
    static std::mutex* lock = new std::mutex;
    // Weak pointers, so the data goes with the last clipboard of its name and a later one starts
    // empty.
    static auto* clipboards = new std::map<std::string, std::weak_ptr<ZClipboard::Shared>>;
    std::lock_guard<std::mutex> hold(*lock);
    std::shared_ptr<ZClipboard::Shared> shared = (*clipboards)[name].lock();
    if (!shared) {
        shared = std::make_shared<ZClipboard::Shared>();
        (*clipboards)[name] = shared;
    }
    return shared;
}

namespace {

bool IsSystem(const std::string& name)
{
    return name == "system";
}

}  // namespace

ZClipboard* z_clipboard = new ZClipboard("system");

ZClipboard::ZClipboard(const char* name) : mName(name != nullptr ? name : "system"), mShared(SharedNamed(mName))
{
}

ZClipboard::~ZClipboard()
{
    // Gives back every nested lock still held, or the others of this name would stay locked out.
    while (mLockCount > 0)
        Unlock();
}

bool ZClipboard::Lock()
{
    if (!mShared->lock.Lock())
        return false;
    // A nested Lock keeps the working copy, and so the changes made so far.
    if (mLockCount++ > 0)
        return true;
    SystemClipboard* system = IsSystem(mName) ? sSystem.load() : nullptr;
    std::string text;
    // Text equal to the last exchanged is not taken in again. After a commit of "abc" with other
    // data beside it, the display returns "abc" and the other data survives; "xyz" would replace
    // it all and count as a commit.
    if (system != nullptr && system->GetText(&text) && text != mShared->lastSystemText) {
        mShared->lastSystemText = text;
        mShared->data.MakeEmpty();
        SetText(&mShared->data, text.c_str(), int32(text.size()));
        mShared->commits++;
    }
    mWorking = std::make_unique<ZMessage>(mShared->data);
    return true;
}

void ZClipboard::Unlock()
{
    if (mLockCount == 0)
        return;
    // Pointers from Data() end here, while the lock is still held.
    if (--mLockCount == 0)
        mWorking.reset();
    mShared->lock.Unlock();
}

bool ZClipboard::IsLocked() const
{
    return mLockCount > 0;
}

ZMessage* ZClipboard::Data() const
{
    return mWorking.get();
}

status_t ZClipboard::Clear()
{
    // The working copy exists only while locked, so this is the test for being locked.
    if (!mWorking)
        return Z_NOT_ALLOWED;
    mWorking->MakeEmpty();
    return Z_OK;
}

status_t ZClipboard::Commit()
{
    if (!mWorking)
        return Z_NOT_ALLOWED;
    mShared->data = *mWorking;
    mShared->commits++;
    SystemClipboard* system = IsSystem(mName) ? sSystem.load() : nullptr;
    if (system != nullptr) {
        // Remembered so that the next Lock recognises it as our own. Data without text sends an
        // empty string.
        mShared->lastSystemText = TextOf(mShared->data);
        system->PutText(mShared->lastSystemText);
    }
    return Z_OK;
}

status_t ZClipboard::Revert()
{
    if (!mWorking)
        return Z_NOT_ALLOWED;
    *mWorking = mShared->data;
    return Z_OK;
}

uint32 ZClipboard::CountCommits() const
{
    // Waits while another thread holds the clipboard.
    ZAutolock hold(mShared->lock);
    return mShared->commits;
}

void ZClipboard::SetSystemClipboard(SystemClipboard* system)
{
    sSystem.store(system);
}

std::string ZClipboard::TextOf(const ZMessage& data)
{
    const void* bytes = nullptr;
    ssize_t size = 0;
    if (data.FindData(kClipboardTextType, Z_MIME_TYPE, &bytes, &size) != Z_OK || size <= 0)
        return std::string();
    return std::string(static_cast<const char*>(bytes), size_t(size));
}

void ZClipboard::SetText(ZMessage* data, const char* text, int32 length)
{
    // Without this a second text would be added beside the first. Data under other names stays, so
    // Lock empties the message before calling this.
    data->RemoveName(kClipboardTextType);
    data->AddData(kClipboardTextType, Z_MIME_TYPE, text, length);
}
