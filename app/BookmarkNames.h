#pragma once
// Names and titles of bookmarks made from a page. Titles come from pages, so they are
// outside text: the file name is cleaned for the file system and both are cut without
// splitting a UTF-8 character.

#include "zel/support/ZString.h"

constexpr int32 kBookmarkTitleBytes = 64;
constexpr int32 kBookmarkNameBytes = 32;

// The title shown for a bookmark: `title`, or the URL when the title is empty, with control
// bytes dropped and cut to kBookmarkTitleBytes.
ZString BookmarkTitle(const char* url, const char* title);
// The file name for a shown title: '/' becomes '_', control bytes are dropped, cut to
// kBookmarkNameBytes. A name that would be empty, "." or ".." gives "" (the folder then
// picks a generated name).
ZString BookmarkFileName(const char* shownTitle);
// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
ZString CutAtCharacter(const char* text, int32 bytes);
