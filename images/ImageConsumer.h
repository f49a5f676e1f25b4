#pragma once
// The reader of one loading image's bytes: a consumer looper that waits until the image
// exists, writes the data into it as they arrive and ends when the image is complete; a
// looping animation instead has it feed the data again from the first byte.
//
// References: it holds one on the handle that made it until the image exists, then one
// count on the image instead (dropped when the consumer is destroyed).

#include "foundation/Consumer.h"

class Image;
class ImageHandle;

class ImageConsumer : public Consumer {
public:
    explicit ImageConsumer(ImageHandle* handle);
    ~ImageConsumer() override;

    void MessageReceived(ZMessage* message) override;
    int32 Write(uint8* bytes, long n) override;
    void SetComplete(bool complete) override;
    void SetError(bool error) override;

private:
    bool FindImage();

    ImageHandle* mHandle;
    Image* mImage = nullptr;
};
