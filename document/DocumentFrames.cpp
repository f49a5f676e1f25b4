// The document's frameset, assembled while the builder reads FRAMESET and FRAME.

#include "document/Document.h"

#include <cinttypes>
#include <cstdint>

#include "document/FrameList.h"
#include "foundation/UResourceImp.h"

// Assembles a tree of frame levels from nested FRAMESET and FRAME tags. Each accepted FRAMESET
// becomes a FrameList with items made from its sizes, and each FRAME fills mCurrentFrame and moves
// to the next item. A nested set hangs below the current item, while mFrameJumpBacks and
// mFrameLevels, kept in step, remember where to go on and which level is open. GetFrameset hands
// the tree over once mFrameDepth has returned to 0; ReleaseFrameset drops it instead.
void Document::OpenFrameset(bool isCols, const char* sizes)
{
    if (mFrameLevelFull)
        CloseFrameLevel();
    bool nested = mFrameset != nullptr;
    if (mFrameJumpBacks.CountItems() >= kMaxFrameNesting || (nested && !mCurrentFrame)) {
        // Counted so that the matching end tag in CloseFrameset does not close an accepted level.
        mIgnoredFramesets++;
        return;
    }
    ZString url;
    if (mResource)
        url = mResource->GetURL();
    auto* level = new FrameList(url.String());
    level->AddSizes(sizes, isCols);
    if (!level->FirstItem()) {
        level->Dereference();
        mIgnoredFramesets++;
        return;
    }
    // Read before mCurrentFrame moves into the new level: for a set nested in the second of three
    // items, this is the third. It is null after the last item.
    FrameItem* jumpBack = mCurrentFrame ? mCurrentFrame->NextItem() : nullptr;
    if (nested)
        mCurrentFrame->SetFrames(level);
    else
        mFrameset = level;
    mFrameJumpBacks.AddItem(jumpBack);
    mFrameLevels.AddItem(level);
    mCurrentFrame = level->FirstItem();
    // A negative depth means no frameset has begun, so the first one starts at 1.
    mFrameDepth = mFrameDepth < 0 ? 1 : mFrameDepth + 1;
}

void Document::CloseFrameset()
{
    // A full level is still open, so the flag is only cleared here and the one CloseFrameLevel
    // below ends it.
    mFrameLevelFull = false;
    if (mIgnoredFramesets > 0) {
        mIgnoredFramesets--;
        return;
    }
    CloseFrameLevel();
}

// The level's end: the item after the one it filled is next.
void Document::CloseFrameLevel()
{
    mFrameLevelFull = false;
    if (!mFrameset)
        return;
    if (mFrameDepth > 0)
        mFrameDepth--;
    int32 open = mFrameJumpBacks.CountItems();
    mCurrentFrame = open > 0 ? static_cast<FrameItem*>(mFrameJumpBacks.RemoveItem(open - 1)) : nullptr;
    if (open > 0)
        mFrameLevels.RemoveItem(open - 1);
}

void Document::AddFrame(int32 scrolling, int32 marginWidth, int32 marginHeight, const char* name, const char* src)
{
    if (mFrameLevelFull)
        CloseFrameLevel();
    FrameItem* item = mCurrentFrame;
    if (!item)
        return;
    item->SetScrolling(scrolling);
    item->SetMarginWidth(marginWidth);
    item->SetMarginHeight(marginHeight);
    if (name) {
        item->SetName(name);
    } else if (src) {
        item->SetName(src);
    } else {
        // With neither name nor src, the item's address serves as a name that no other live item
        // shares.
        ZString unnamed;
        unnamed.SetToFormat("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(item));
        item->SetName(unnamed.String());
    }
    ZString url;
    ResolveURL(url, src);
    if (!MayLoad(url.String()))
        url = "";
    item->SetURL(url.String());
    if (item->NextItem())
        mCurrentFrame = item->NextItem();
    else
        mFrameLevelFull = true;
}

// The item leaves the list of its own level, the innermost open one, which may be nested.
void Document::RemoveFrame()
{
    FrameItem* item = mCurrentFrame;
    int32 open = mFrameLevels.CountItems();
    if (!item || mFrameLevelFull || open == 0)
        return;
    // Read first, since the item is removed from its list below.
    mCurrentFrame = item->NextItem();
    static_cast<FrameList*>(mFrameLevels.ItemAt(open - 1))->Delete(item);
}

bool Document::GetFrameset(FrameList** out)
{
    if (mFrameDepth != 0 || !mFrameset)
        return false;
    *out = mFrameset;
    // The caller takes over the reference, so there is no Dereference here.
    mFrameset = nullptr;
    mCurrentFrame = nullptr;
    mFrameJumpBacks.MakeEmpty();
    mFrameLevels.MakeEmpty();
    mFrameDepth = -1;
    mFrameLevelFull = false;
    return true;
}

void Document::ReleaseFrameset()
{
    if (mFrameset)
        mFrameset->Dereference();
    mFrameset = nullptr;
    mCurrentFrame = nullptr;
    mFrameJumpBacks.MakeEmpty();
    mFrameLevels.MakeEmpty();
}
