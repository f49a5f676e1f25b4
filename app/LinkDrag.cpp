// Links dragged out of the browser: the drag offers a bookmark file and a text clipping, and
// when the drop target has made the file it asked for, the link is written into it.

#include <strings.h>

#include <cstring>

#include "app/Kiravo.h"
#include "zel/app/AppDefs.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/View.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"
#include "zel/storage/ZPath.h"

namespace {

constexpr char kBookmarkType[] = "application/x-vnd.Zel-bookmark";
constexpr char kTextType[] = "text/plain";
constexpr char kURLAttribute[] = "META:url";

// The drop target names one file in its folder; a name that would reach elsewhere is not one.
bool IsPlainFileName(const char* name)
{
    return name && *name && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

}  // namespace

ZMessage Kiravo::LinkDragMessage(const char* url)
{
    ZMessage drag(Z_SIMPLE_DATA);
    drag.AddInt32("zel:actions", int32(Z_COPY_TARGET));
    drag.AddString("zel:types", Z_FILE_MIME_TYPE);
    drag.AddString("zel:filetypes", kBookmarkType);
    drag.AddString("zel:filetypes", kTextType);
    drag.AddString("zel:clip_name", "Bookmark");
    drag.AddString("zel:url", url);
    ZMessage origin;
    origin.AddString("zel:url", url);
    drag.AddMessage("zel:originator-data", origin);
    return drag;
}

void Kiravo::DragLink(const char* url, ZRect rect, ZView* view)
{
    if (!url || !view)
        return;
    ZMessage drag = LinkDragMessage(url);
    view->DragMessage(&drag, rect, view);
}

void Kiravo::HandleCopyTarget(const ZMessage* reply)
{
    const char* name = nullptr;
    entry_ref directory;
    ZMessage origin;
    if (!reply || reply->FindString("name", &name) != Z_OK || !IsPlainFileName(name) ||
        reply->FindRef("directory", &directory) != Z_OK || reply->FindMessage("zel:originator-data", &origin) != Z_OK)
        return;
    const char* url = nullptr;
    if (origin.FindString("zel:url", &url) != Z_OK || !url)
        return;
    const char* type = reply->GetString("zel:filetypes", kBookmarkType);
    ZPath folder(&directory);
    ZPath path;
    if (folder.InitCheck() != Z_OK || path.SetTo(folder.Path(), name) != Z_OK)
        return;
    // The drop target made the file; a link or anything but a plain file is left alone.
    ZEntry entry(path.Path());
    if (!entry.Exists() || entry.IsSymLink() || !entry.IsFile())
        return;
    ZFile file(path.Path(), Z_READ_WRITE);
    if (file.InitCheck() != Z_OK)
        return;
    if (strcmp(type, kBookmarkType) == 0)
        file.WriteAttr(kURLAttribute, Z_STRING_TYPE, 0, url, strlen(url) + 1);
    else if (strcasecmp(type, kTextType) == 0)
        file.Write(url, strlen(url));
    ZNodeInfo(&file).SetType(type);
}
