#pragma once
// A new file written out of sight and moved into place in one step, so that readers (and
// node monitors) never see it half written and a crash never leaves a torn file.
//
// The file is created exclusively (mode as given; 0600 for anything secret) in a private
// folder on the destination's file system: "zel/staging" under the user settings folder
// when the destination lies on the same file system, otherwise a hidden folder
// ".zel-staging" inside the destination folder. Commit flushes it to disk and renames it
// into place; a staged file that is never committed is removed.
//
//   ZStagedFile staged;
//   staged.SetTo(path, 0600);
//   staged.WriteAll(bytes, size);   // or write through File(), set attributes on it
//   staged.Commit(ZClobber::Yes);   // replace an index; ZClobber::No for a new record

#include <string>

#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZFile.h"

class ZStagedFile {
public:
    ZStagedFile() = default;
    ~ZStagedFile();
    ZStagedFile(const ZStagedFile&) = delete;
    ZStagedFile& operator=(const ZStagedFile&) = delete;

    // `destination` is the path the file is to have; its folder must exist.
    status_t SetTo(const char* destination, mode_t permissions = 0644);
    status_t InitCheck() const { return mStatus; }

    // The staged file, open for reading and writing; it stays open after Commit.
    ZFile* File() { return &mFile; }
    // Writes all bytes at the file's position; a short write is Z_PARTIAL_WRITE.
    status_t WriteAll(const void* bytes, size_t size);
    // Without clobbering, an existing destination gives Z_FILE_EXISTS and the staged file
    // stays staged (Commit may be tried again, or the file discarded).
    status_t Commit(ZClobber clobber);
    void Discard();

private:
    std::string mDestination;
    std::string mStagedPath;
    ZFile mFile;
    status_t mStatus = Z_NO_INIT;
};
