/*
 * Settles which encoding applies, then converts: both conversion methods go through Resolve, which
 * may replace the detecting encoding for good, whichever of them brings the telling text.
 */
#include "html/DocumentDecoder.h"

#include "html/DocumentEncoding.h"
#include "html/JapaneseDetect.h"

DocumentDecoder::DocumentDecoder(BuilderInterface* builder) : mBuilder(builder), mEncoding(kEncodingDefault) {}

void DocumentDecoder::SetEncoding(uint32 encoding)
{
    mEncoding = encoding;
    // A shift state left by the old encoding would misread the next piece.
    mRunningState = 0;
    mBuilder->SetEncoding(encoding);
}

int32 DocumentDecoder::ConvertRunningText(const char* text, int32 length, std::string& out)
{
    uint32 encoding = Resolve(text, length);
    return ConvertToUTF8(encoding, text, length, out, &mRunningState);
}

void DocumentDecoder::ConvertTextToUTF8(const char* text, int32 length, ZString& out)
{
    std::string converted;
    // A state of its own, so an attribute value cannot disturb the shift state of the running
    // text.
    int32 state = 0;
    uint32 encoding = Resolve(text, length);
    ConvertToUTF8(encoding, text, length, converted, &state);
    out.Append(converted.data(), int32(converted.size()));
}

// Until a run tells, Japanese text is read as Shift-JIS.
uint32 DocumentDecoder::Resolve(const char* text, int32 length)
{
    if (mEncoding != kEncodingJapaneseDetect)
        return mEncoding;
    uint32 detected = DetectJapaneseEncoding(text, length);
    if (!detected)
        return Z_SHIFT_JIS_CONVERSION;
    SetEncoding(detected);
    return detected;
}
