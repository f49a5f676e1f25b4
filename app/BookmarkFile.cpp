/*
 * Tells a bookmark file from other files by its stored type, then takes the page's URL from its
 * attributes. The two results are separate: a bookmark file whose attributes cannot be read still
 * gives true, with `url` left empty.
 */
#include "app/BookmarkFile.h"

#include <cstring>

#include "app/Strings.h"
#include "foundation/FolderWatcher.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZNodeInfo.h"

bool ReadBookmarkFileURL(const char* path, ZString& url)
{
    url = "";
    if (!path || !*path)
        return false;
    ZNode node(path);
    if (node.InitCheck() != Z_OK)
        return false;
    char type[256] = "";
    if (ZNodeInfo(&node).GetType(type) != Z_OK || strcmp(type, kBookmarkMimeType) != 0)
        return false;
    ZMessage attributes;
    if (FolderWatcher::ReadFileAttributes(path, attributes) == Z_OK) {
        const char* page = attributes.GetString(kBookmarkURLAttr, "");
        url = *page ? page : attributes.GetString("url", "");
    }
    return true;
}
