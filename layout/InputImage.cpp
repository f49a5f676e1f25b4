/*
 * Pairs a form control with an image glyph. Attributes go to both, clicks are tested against the
 * image, and the submission is made from the click position that the image remembers.
 */
#include "layout/InputImage.h"

#include "html/HTMLTags.h"
#include "layout/ImageGlyph.h"

InputImage::InputImage(ConnectionManager* manager, ImageCacheFlag cacheFlag, const ZMessenger* worker,
    LayoutDocument* document, AnchorDocument* scripts)
    : InputGlyph(document, scripts, InputKind::Shown), mImage(new ImageGlyph(manager, cacheFlag, worker, document))
{
    SetType(int16(kValueImage));
    mImage->SetAttribute(kAttrIsMap, 0, false);
}

// The image takes every attribute but an ALIGN without a value; the control keeps its type.
void InputImage::SetAttribute(int32 code, int32 value, bool relative)
{
    if (code != kAttrAlign || value > 0)
        mImage->SetAttribute(code, value, relative);
    // Withholding TYPE keeps the type that the constructor set.
    if (code != kAttrType)
        InputGlyph::SetAttribute(code, value, relative);
}

void InputImage::SetAttributeStr(int32 code, const char* value)
{
    mImage->SetAttributeStr(code, value);
    InputGlyph::SetAttributeStr(code, value);
}

bool InputImage::Clicked(float x, float y)
{
    return mImage->Clicked(x, y);
}

bool InputImage::IsSubmit() const
{
    return true;
}

void InputImage::Submit(uint32 encoding, ZString& out)
{
    float x = 0;
    float y = 0;
    mImage->GetClickCoord(&x, &y);
    ZString name;
    // The name is encoded once and used for both coordinates.
    Encode(encoding, ZString(GetName()), name, true);
    // The format rounds to whole numbers: a click at 12, 7 on a control named go submits
    // go.x=12&go.y=7.
    out.SetToFormat("%s.x=%1.0f&%s.y=%1.0f", name.String(), double(x), name.String(), double(y));
}

Glyph* InputImage::GetImage()
{
    return mImage;
}
