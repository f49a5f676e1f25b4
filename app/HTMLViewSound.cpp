// A page's background sound: the document view fetches the sound its page names, hands it
// to the application's song player once it has arrived whole, and stops the song when the
// page goes.

#include <strings.h>

#include "app/HTMLView.h"
#include "document/Document.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "app/HTMLWorker.h"

namespace {

constexpr const char* kSongTypes[] = {"audio/midi", "audio/x-midi", "audio/x-mid"};

bool IsSongType(const char* type)
{
    for (const char* song : kSongTypes) {
        if (type && strcasecmp(type, song) == 0)
            return true;
    }
    return false;
}

bool IsLocalURL(const char* url)
{
    return strncasecmp(url, "file:", 5) == 0 || strncasecmp(url, "kiravo:", 7) == 0;
}

}  // namespace

void HTMLView::FetchBackgroundSound()
{
    if (mBGSound || !mDocument || !GetHooks().playSong)
        return;
    ZString address;
    if (!mDocument->Lock())
        return;
    const char* sound = mDocument->GetBGSound();
    if (sound && *sound)
        mDocument->ResolveURL(address, sound);
    mDocument->Unlock();
    // A page from the network never reaches the user's own files through its sound.
    if (address.IsEmpty() || (IsLocalURL(address.String()) && !IsLocalURL(mDocumentURL.String())))
        return;
    ZString errorText;
    mBGSound = GetUResource(mConnectionManager, address, errorText, ForceCache::No, nullptr, &mMessenger,
                            mDocumentURL.String());
}

bool HTMLView::BackgroundSoundNotice(const ZMessage* message, const void* resource)
{
    if (!mBGSound || resource != mBGSound)
        return false;
    HTMLViewHooks hooks = GetHooks();
    if (message->what == kResourceFlushed && mBGSound->GetStatus() == kStoreComplete &&
        IsSongType(mBGSound->GetContentType()) && hooks.playSong) {
        bool loops = false;
        if (mDocument && mDocument->Lock()) {
            loops = mDocument->GetBGSoundLoops();
            mDocument->Unlock();
        }
        hooks.playSong(mBGSound, loops);
    }
    if (mWorkerThread)
        PostToWorker(kWorkerDoWork);
    return true;
}

void HTMLView::DropBackgroundSound()
{
    if (!mBGSound)
        return;
    UResourceImp* sound = mBGSound;
    mBGSound = nullptr;
    sound->RemoveListener(&mMessenger);
    sound->RefCount(-1);
    if (HTMLViewHooks hooks = GetHooks(); hooks.stopSong)
        hooks.stopSong();
}
