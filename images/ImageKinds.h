#pragma once
// The kinds of image the cache can make, chosen by the MIME type sniffed from the first six
// bytes of the data: the first row whose text is part of the type makes the image.

class Image;

struct ImageKind {
    const char* typeContains;
    Image* (*make)();
};

// The table, in the order it is searched; ends with a row of nulls.
extern const ImageKind kImageKinds[];
