#pragma once
// The font substitution store: a watched folder of small attribute files, each pairing a
// face name that pages write with the installed face that replaces it. The document
// builder asks MapFont for every FONT FACE; the user may add, change or remove the files,
// and the store follows through its folder notices. A new folder is seeded once with the
// built-in pairs, so pairs the user removed stay removed.
//
// Loading runs on its own thread, mapping on the builder's threads and notices on the
// looper's: all of them hold the folder's item lock.

#include <atomic>

#include "foundation/FolderItem.h"
#include "foundation/FolderWatcher.h"
#include "zel/support/ZString.h"

class ZLooper;

// One built-in pair.
struct FontSubstitutionPair {
    const char* original;
    const char* replacement;
};

// What the application hands the store: the texts live in the application's strings.
struct FontSubstitutionSetup {
    const char* folderName = nullptr;      // below the user settings folder
    const char* fileType = nullptr;        // the files' MIME type
    const char* appSignature = nullptr;
    const char* originalAttribute = nullptr;
    const char* replacementAttribute = nullptr;
    const FontSubstitutionPair* builtIn = nullptr;  // ends with a null original
};

// Whether a face is installed, was substituted, or is neither.
enum class FontMapResult : int32 { Installed = 0, Substituted = 1, Unknown = 2 };

class FontSubItem : public FolderItem {
public:
    explicit FontSubItem(const FontSubstitutionSetup& setup) : mSetup(setup) {}
    void ReadMessageAttributes(ZMessage* attributes) override;

    const ZString& Original() const { return mOriginal; }
    const ZString& Replacement() const { return mReplacement; }

private:
    const FontSubstitutionSetup& mSetup;
    ZString mOriginal;
    ZString mReplacement;
};

class FontSubFolder : public FolderWatcher {
public:
    FontSubFolder(const ZEntry& folder, const FontSubstitutionSetup& setup, ZLooper* looper);
    ~FontSubFolder() override;

    // Makes the process's store and starts loading it on the thread "FontSubstitution
    // init"; null when the settings folder cannot be found. The setup must outlive the
    // store.
    static FontSubFolder* CreateFolderWatcher(const FontSubstitutionSetup& setup, ZLooper* looper);
    // Forgets the process's store (deleting it); notices for it are ignored afterwards.
    static void DeleteFolderWatcher();
    static FontSubFolder* Current();

    // The face to use for `face`. A face that is installed comes back unchanged, even when
    // a file maps it; else the first file whose original matches (case ignored) gives its
    // replacement; else the face itself with Unknown. A null face gives "" and Unknown.
    static ZString MapFont(const char* face, FontMapResult& result);
    ZString Map(const char* face, FontMapResult& result);

    // Loads the folder (seeding a new one) and ends; the argument is the store.
    static int32 InitThreadEntry(void* store);
    // Blocks until the loading thread has listed the folder (tests); false on time-out.
    bool WaitForLoad(bigtime_t timeout);

    FolderItem* CreateFolderItem() override;

private:
    void Load();

    const FontSubstitutionSetup& mSetup;
    std::atomic<bool> mLoaded{false};
};
