#pragma once
// Counts the records the sidecar attribute store puts in place, each a staged file flushed
// and renamed into the store's folder, by watching that folder. Made after KIRAVO_HOME is
// set; needs the storage kit.
//
// The queue merges an event with the one before it when they are alike, as renames onto the
// same record are; the staging folder is watched too, so that the creation of each staged
// file comes between them.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "zel/storage/PlatformFolders.h"

class RecordRewrites {
public:
    RecordRewrites()
    {
        std::string records, staging;
        if (platform_folder("attributes", &records) != Z_OK || platform_folder("staging", &staging) != Z_OK)
            return;
        mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd < 0)
            return;
        mRecords = inotify_add_watch(mFd, records.c_str(), IN_MOVED_TO);
        if (mRecords < 0 || inotify_add_watch(mFd, staging.c_str(), IN_CREATE) < 0) {
            close(mFd);
            mFd = -1;
        }
    }
    ~RecordRewrites()
    {
        if (mFd >= 0)
            close(mFd);
    }
    RecordRewrites(const RecordRewrites&) = delete;
    RecordRewrites& operator=(const RecordRewrites&) = delete;

    bool Watching() const { return mFd >= 0; }

    // The records put in place since the last call; records set aside as damaged (their
    // names hold a dot) do not count.
    size_t Take()
    {
        alignas(inotify_event) char buffer[8192];
        ssize_t got;
        while (mFd >= 0 && (got = read(mFd, buffer, sizeof(buffer))) > 0) {
            for (const char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->wd == mRecords && event->len > 0 && std::strchr(event->name, '.') == nullptr)
                    mCount++;
                at += sizeof(inotify_event) + event->len;
            }
        }
        const size_t count = mCount;
        mCount = 0;
        return count;
    }

private:
    int mFd = -1;
    int mRecords = -1;
    size_t mCount = 0;
};
