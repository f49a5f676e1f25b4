#pragma once
// The process's visit history and the history part of every window's Go menu, which
// follows the history's folder as the Bookmarks menu follows the bookmarks'.

#include "app/BookmarkFolder.h"

class ZHandler;
class ZLooper;
class ZMessage;

enum : uint32 {
    kHistoryChangedMessage = 'HIch',
};

// Starts the store in the settings folder and connects the document views' visits to it.
void StartHistory(ZLooper* looper);
void StopHistory();
// Hands a folder notice to the store; notices for other stores are ignored.
void HandHistoryNotice(ZMessage* notice);
BookmarkSnapshot CurrentHistory();
void RecordVisit(const char* url, const char* title);
void RegisterHistoryTarget(const ZHandler* target);
void UnregisterHistoryTarget(const ZHandler* target);
