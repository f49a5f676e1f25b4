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
    if (!mBGSound)
        return false;
    // A revalidated sound may have been handed over to its cached copy.
    UResourceImp* sound = mBGSound;
    if (UResourceImp* copy = mBGSound->Replacement(); copy && resource == copy)
        sound = copy;
    if (resource != sound)
        return false;
    HTMLViewHooks hooks = GetHooks();
    if (message->what == kResourceFlushed && sound->GetStatus() == kStoreComplete &&
        IsSongType(sound->GetContentType()) && hooks.playSong) {
        bool loops = false;
        if (mDocument && mDocument->Lock()) {
            loops = mDocument->GetBGSoundLoops();
            mDocument->Unlock();
        }
        hooks.playSong(sound, loops);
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
    // Wherever a switch to the cached copy has put the listener and the reference.
    sound->LetGo(&mMessenger);
    if (HTMLViewHooks hooks = GetHooks(); hooks.stopSong)
        hooks.stopSong();
}
