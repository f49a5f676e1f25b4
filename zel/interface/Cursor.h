#pragma once
// Pointer shapes. The system cursors are the display's own shapes; a cursor can also be made
// from a bitmap (any colour space; transparent pixels show what lies below) with its hot
// spot. The application has one current cursor, which every window shows.

#include <memory>

#include "zel/interface/Point.h"
#include "zel/support/Errors.h"

class ZBitmap;

enum cursor_id : int32 {
    Z_CURSOR_ID_CUSTOM = 0,
    Z_CURSOR_ID_SYSTEM_DEFAULT,  // the ordinary arrow
    Z_CURSOR_ID_FOLLOW_LINK,     // a pointing hand
    Z_CURSOR_ID_I_BEAM,
    Z_CURSOR_ID_CROSS_HAIR,
    Z_CURSOR_ID_PROGRESS,
    Z_CURSOR_ID_GRAB,
};

class ZCursor {
public:
    explicit ZCursor(cursor_id id);
    // A copy of the bitmap is kept; an invalid bitmap gives the default arrow.
    ZCursor(const ZBitmap* image, ZPoint hotSpot);
    ~ZCursor();
    ZCursor(const ZCursor&) = delete;
    ZCursor& operator=(const ZCursor&) = delete;

    cursor_id Id() const { return mId; }
    const ZBitmap* Image() const { return mImage.get(); }
    ZPoint HotSpot() const { return mHotSpot; }

private:
    cursor_id mId;
    std::unique_ptr<ZBitmap> mImage;
    ZPoint mHotSpot;
};

// The platform's ordinary pointer and the text cursor.
extern const ZCursor* const Z_HAND_CURSOR;
extern const ZCursor* const Z_I_BEAM_CURSOR;

// Makes the cursor the application's current one (null: the ordinary pointer). The cursor
// must live as long as it is current. Safe from any thread.
void set_app_cursor(const ZCursor* cursor);
const ZCursor* app_cursor();
