#pragma once
// One row of the image cache: the image of one URL (not owned; none until six bytes of its
// data arrived) and whether loading it failed. Its count is the handles that wait for the
// image; the row is changed and freed only under the cache lock.

#include "foundation/Counted.h"
#include "zel/support/ZString.h"

class Image;

class ImageEntry : public Counted {
public:
    explicit ImageEntry(const ZString& url) : mURL(url) {}

    Image* mImage = nullptr;
    ZString mURL;
    bool mError = false;
};
