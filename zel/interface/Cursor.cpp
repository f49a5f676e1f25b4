/*
 * Keeps the application's current pointer shape in one atomic pointer and passes changes to the
 * display back end. The pointer is borrowed, never freed here, and null stands for the ordinary
 * pointer until one is set.
 */
#include "zel/interface/Cursor.h"

#include <atomic>
#include <cstring>

#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayBackEnd.h"

namespace {

std::atomic<const ZCursor*> sCurrent{nullptr};

}  // namespace

const ZCursor* const Z_HAND_CURSOR = new ZCursor(Z_CURSOR_ID_SYSTEM_DEFAULT);
const ZCursor* const Z_I_BEAM_CURSOR = new ZCursor(Z_CURSOR_ID_I_BEAM);

// The custom id is reserved for cursors with an image, which this constructor cannot supply.
ZCursor::ZCursor(cursor_id id) : mId(id == Z_CURSOR_ID_CUSTOM ? Z_CURSOR_ID_SYSTEM_DEFAULT : id) {}

ZCursor::ZCursor(const ZBitmap* image, ZPoint hotSpot) : mId(Z_CURSOR_ID_SYSTEM_DEFAULT), mHotSpot(hotSpot)
{
    if (image == nullptr || !image->IsValid())
        return;
    mImage = std::make_unique<ZBitmap>(image->Bounds(), image->ColorSpace());
    if (!mImage->IsValid()) {
        mImage.reset();
        return;
    }
    // Bounds and colour space match, so the pixels copy over as one block.
    memcpy(mImage->Bits(), image->Bits(), size_t(image->BitsLength()));
    // Set last, so a custom id means that Image() is not null.
    mId = Z_CURSOR_ID_CUSTOM;
}

ZCursor::~ZCursor() = default;

void set_app_cursor(const ZCursor* cursor)
{
    if (cursor == nullptr)
        cursor = Z_HAND_CURSOR;
    // The exchange answers the previous cursor, so setting the same one again does not bother the
    // display.
    if (sCurrent.exchange(cursor) != cursor)
        DisplayBackEnd::Get().SetCursor(cursor);
}

const ZCursor* app_cursor()
{
    const ZCursor* cursor = sCurrent.load();
    return cursor != nullptr ? cursor : Z_HAND_CURSOR;
}
