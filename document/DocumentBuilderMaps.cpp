// The builder's client-side image maps: MAP and its AREAs.

#include "document/DocumentBuilder.h"

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "html/Tag.h"
#include "layout/ImageMap.h"

void DocumentBuilder::OpenImageMap(Tag* attributes)
{
    CloseImageMap();
    Tag* name = FindAttribute(attributes, kAttrName);
    if (!name || !mDocument->Lock())
        return;
    mOpenMap = mDocument->AddImageMap(name->String());
    mDocument->Unlock();
}

// An AREA needs COORDS and HREF; its target is its own, else the base target.
void DocumentBuilder::AddArea(Tag* attributes)
{
    Tag* coords = FindAttribute(attributes, kAttrCoords);
    Tag* href = FindAttribute(attributes, kAttrHref);
    if (!mOpenMap || !coords || !href || !mDocument->Lock())
        return;
    Tag* shape = FindAttribute(attributes, kAttrShape);
    Tag* target = FindAttribute(attributes, kAttrTarget);
    ZString url;
    mDocument->ResolveURL(url, href->String());
    const char* areaTarget = target && *target->String() ? target->String() : mBaseTarget.String();
    mOpenMap->AddArea(shape ? shape->Value() : kValueRect, coords->String(), url.String(), areaTarget);
    mDocument->Unlock();
}

void DocumentBuilder::CloseImageMap()
{
    mOpenMap = nullptr;
}
