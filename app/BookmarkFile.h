#pragma once
// Bookmark files handed to the program (on its command line or opened from the file
// manager) stand for the page they name.

#include "zel/support/ZString.h"

// Whether `path` is a bookmark file (its type is the bookmark type); its page's URL, from
// "META:url" or else "url", goes to `url` (empty when it names none).
bool ReadBookmarkFileURL(const char* path, ZString& url);
