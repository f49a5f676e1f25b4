#pragma once
// One row of the image cache: the image of one URL (not owned; none until six bytes of its
// data arrived) and whether loading it failed. `mWaiting` counts the handles that wait for the
// image and have not taken it yet: while any do, the image is kept even when nothing else holds
// it. A row without an image goes when nobody waits; a row with one goes with its image. The
// row is changed and freed only under the cache lock.

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

class Image;

class ImageEntry {
public:
    ImageEntry(const ZString& url, int32 waiting) : mURL(url), mWaiting(waiting) {}

    Image* mImage = nullptr;
    ZString mURL;
    int32 mWaiting;
    bool mError = false;
};
