// The page's images, links and named anchors as scripts see them. An image's "src" changed
// by a script loads the new picture in its place; a link's "href", parts and "target" change
// the link. Neither may point a page from the network at local files or the program's own
// pages. `Image` makes a free-standing image object, which pages use to load pictures ahead.

#include <algorithm>
#include <cmath>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "layout/AnchorGlyph.h"
#include "layout/ImageGlyph.h"
#include "script/BindingSupport.h"
#include "script/LocationParts.h"
#include "script/PageRecords.h"

namespace {

using namespace binding;

// These are the names LinkPut hands to ReplaceLocationPart, so each must be one that function
// knows. "href" and "target" are left out because LinkPut handles them itself.
constexpr const char* kLinkParts[] = {"protocol", "hostname", "port", "host", "pathname", "search", "hash"};

// Declared ahead because the hooks below rebuild their object through these builders, while the
// builders install those same hooks.
void BuildImage(jseContext context, jseVariable object, ImageGlyph* image, Document* document);
void BuildLink(jseContext context, jseVariable object, AnchorGlyph* link, Glyph* glyph, Document* document);

// Drops the fraction of a layout size. An infinite or not-a-number size becomes 0, since
// converting one to an integer is undefined.
int32 Whole(float value)
{
    return std::isfinite(value) ? int32(value) : 0;
}

// Refreshes the members from the image on the page. A free-standing Image has no page image behind
// it, so its members stay as the script left them.
void ImageUpdate(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    PageRecord record(context, self, kImageAddress);
    if (ImageGlyph* image = record.GetImage())
        BuildImage(context, self, image, record.GetDocument());
}

// A new "src" loads that picture in the image's place; the member takes the value in every
// case (so a free-standing Image keeps what it is given).
void ImagePut(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    ZString name = PutName(context);
    if (name == "src") {
        ZString value = ArgumentText(context, 1);
        PageRecord record(context, self, kImageAddress);
        if (ImageGlyph* image = record.GetImage()) {
            Document* document = record.GetDocument();
            ZString url;
            document->ResolveURL(url, value.String());
            // Loading is skipped when the address did not resolve, is the one the image already
            // has, or is refused by MayLoad. The rebuild below runs in these cases too, so "src"
            // goes back to the image's real address.
            if (!url.IsEmpty() && url != image->GetSRC() && document->MayLoad(url.String())) {
                // SetSRC must come before LoadImage, which is given just the image and no address.
                image->Unload();
                image->SetSRC(url.String());
                document->LoadImage(image);
            }
            // The object shows the picture's address as the image now has it.
            BuildImage(context, self, image, document);
            // Returning here keeps AssignPutValue from replacing the address just shown with the
            // script's raw text, which may be relative or refused.
            return;
        }
    }
    // Reached for other members and for the "src" of an object with no page image. A "width" set
    // on a page image changes just the member, and the next ImageUpdate writes the laid-out size
    // over it.
    AssignPutValue(context, name);
}

// Passing null for image and document gives empty strings, zero sizes and a false "complete", and
// stores no page address. The hooks then find no image and leave the object's members alone.
void NewImage(jseContext context)
{
    jseVariable object = CreateNewObject(context, "Object");
    BuildImage(context, object, nullptr, nullptr);
    jseReturnVar(context, object);
}

void LinkUpdate(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    PageRecord record(context, self, kLinkAddress);
    if (AnchorGlyph* link = record.GetLink())
        BuildLink(context, self, link, static_cast<Glyph*>(GetAddress(context, self, kLinkAddress)),
            record.GetDocument());
}

bool IsLinkPart(const ZString& name)
{
    for (const char* part : kLinkParts) {
        if (name == part)
            return true;
    }
    return false;
}

// Changes the link on the page when the member is "href", "target" or a URL part, then rebuilds
// the object so that all the members agree: a new "port" also alters "host" and "href". Anything
// else is stored as a plain member.
void LinkPut(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    ZString name = PutName(context);
    ZString value = ArgumentText(context, 1);
    bool changed = false;
    {
        // The inner block ends the record's lifetime before AssignPutValue runs; just the flag is
        // needed after it.
        PageRecord record(context, self, kLinkAddress);
        AnchorGlyph* link = record.GetLink();
        Document* document = record.GetDocument();
        ZString url;
        // An "href" may be relative and is resolved against the document, while a part is put into
        // the link's present address. With no link, url stays empty, which also keeps the test
        // below from using a null link.
        if (link && name == "href")
            document->ResolveURL(url, value.String());
        else if (link && IsLinkPart(name))
            url = ReplaceLocationPart(link->GetHREF(), name.String(), value.String());
        // A target is a name and not an address, so it needs neither resolving nor MayLoad.
        if (link && name == "target") {
            link->SetTarget(value.String());
            changed = true;
        } else if (!url.IsEmpty() && url != link->GetHREF() && document->MayLoad(url.String())) {
            link->SetHREF(url.String());
            changed = true;
        }
        if (changed)
            BuildLink(context, self, link, static_cast<Glyph*>(GetAddress(context, self, kLinkAddress)), document);
    }
    // A refused, unchanged or malformed address also ends here: the member takes the text, but the
    // link keeps its address and LinkUpdate will show that again.
    if (!changed)
        AssignPutValue(context, name);
}

const jseFunctionDescription kImageNatives[] = {
    {"Image", NewImage, 0, 2, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

// Fills the object from the image, or with blanks when image is null. It serves new objects and
// refreshes alike, so it must work on an object that already has its hooks.
void BuildImage(jseContext context, jseVariable object, ImageGlyph* image, Document* document)
{
    jseTemporaryScope scope(context);
    // The put hook comes off first, or the writes below would run ImagePut, whose "src" case calls
    // this function again. AddHooks puts it back at the end.
    jseDeleteMember(context, object, "_put");
    // The address is stored as a Glyph pointer because SyncArray looks objects up by the Glyph it
    // walks; a pointer of another type to the same image might differ.
    if (image)
        PutPageAddresses(context, object, kImageAddress, static_cast<Glyph*>(image), document);
    PutString(context, object, "lowsrc", "", 0);
    PutString(context, object, "name", image ? image->GetNameAttr() : "", 0);
    PutString(context, object, "src", image ? image->GetSRC() : "", 0);
    PutNumber(context, object, "border", image ? std::max(0, int32(image->GetBorder())) : 0, 0);
    // The picture's own size, without its border and space.
    int32 border = image ? std::max(0, int32(image->GetBorder())) : 0;
    int32 hspace = image ? std::max<int32>(0, image->GetHSpace()) : 0;
    int32 vspace = image ? std::max<int32>(0, image->GetVSpace()) : 0;
    // Border and space lie on both sides, hence the doubling: a laid-out width of 120 with border
    // 2 and hspace 3 gives 120 - 2 * 5 = 110. An image not yet laid out, with width 0, would go
    // negative and is held at 0.
    PutNumber(context, object, "width", image ? std::max(0, Whole(image->GetWidth()) - 2 * (border + hspace)) : 0, 0);
    PutNumber(context, object, "height", image ? std::max(0, Whole(image->GetHeight()) - 2 * (border + vspace)) : 0,
        0);
    PutNumber(context, object, "hspace", image ? std::max<int32>(0, image->GetHSpace()) : 0, 0);
    PutNumber(context, object, "vspace", image ? std::max<int32>(0, image->GetVSpace()) : 0, 0);
    PutBoolean(context, object, "complete", image && image->GetComplete(), 0);
    AddHooks(context, object, ImageUpdate, ImagePut);
}

// The link must not be null. The glyph is passed beside it because the link comes from a
// dynamic_cast and may have another address, while the stored key has to be the Glyph.
void BuildLink(jseContext context, jseVariable object, AnchorGlyph* link, Glyph* glyph, Document* document)
{
    jseTemporaryScope scope(context);
    // As in BuildImage, the put hook is off while the members are written; otherwise writing
    // "href" would run LinkPut.
    jseDeleteMember(context, object, "_put");
    PutPageAddresses(context, object, kLinkAddress, glyph, document);
    LocationParts parts = SplitLocation(link->GetHREF());
    PutString(context, object, "protocol", parts.protocol.String(), 0);
    PutString(context, object, "hostname", parts.hostname.String(), 0);
    PutString(context, object, "port", parts.port.String(), 0);
    PutString(context, object, "host", parts.host.String(), 0);
    PutString(context, object, "pathname", parts.pathname.String(), 0);
    PutString(context, object, "search", parts.search.String(), 0);
    PutString(context, object, "hash", parts.hash.String(), 0);
    PutString(context, object, "href", parts.href.String(), 0);
    PutString(context, object, "target", link->GetTarget(), 0);
    AddHooks(context, object, LinkUpdate, LinkPut);
}

// One array of the document: the objects of the page objects that `next` walks, kept where
// they already exist.
template <class Record, class Next, class Build>
void SyncArray(jseContext context, jseVariable documentObject, const char* arrayName, const char* member,
    Next next, Build build)
{
    // A document object that has no such array is left without one; the lookup does not create it.
    jseVariable old = jseMemberEx(context, documentObject, arrayName, jseTypeObject, jseDontCreateMember);
    if (!old || jseGetType(context, old) != jseTypeObject)
        return;
    jseVariable fresh = CreateNewObject(context, "Array");
    // Maps page objects to the script objects of the old array, so an object a script holds, with
    // members it added, stays the same one after a sync.
    auto known = IndexByAddress(context, old, member);
    long index = 0;
    for (Glyph* glyph = next(nullptr); glyph; glyph = next(glyph)) {
        auto* record = dynamic_cast<Record*>(glyph);
        if (!record)
            continue;
        // An object that exists is up to date: only scripts change links and images, and they
        // rebuild what they change.
        auto found = known.find(glyph);
        jseVariable object = found != known.end() ? found->second : CreateNewObject(context, "Object");
        // A known object skips build and its filter. When build returns false, the new object is
        // dropped and index does not move, so the array has no gaps.
        if (found == known.end() && !build(object, record, glyph))
            continue;
        PutMember(context, object, "__parent__", documentObject, jseDontEnum);
        jseAssign(context, jseIndexMemberEx(context, fresh, index++, jseTypeObject, jseCreateVar), object);
    }
    // The new array replaces the old one after the walk is complete. Objects whose glyph was not
    // met in the walk are no longer in it.
    PutMember(context, documentObject, arrayName, fresh, jseDontDelete);
}

}  // namespace

namespace binding {

void AddImageNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kImageNatives);
}

// Brings the three arrays in line with the page. An anchor with both an address and a name appears
// in "links" and "anchors" as two separate objects.
void SyncImagesAndLinks(jseContext context, jseVariable documentObject, Document* document)
{
    auto nextImage = [document](Glyph* glyph) { return document->GetNextImage(glyph); };
    auto nextAnchor = [document](Glyph* glyph) { return document->GetNextAnchor(glyph); };
    SyncArray<ImageGlyph>(context, documentObject, "images", kImageAddress, nextImage,
        [&](jseVariable object, ImageGlyph* image, Glyph*) {
            BuildImage(context, object, image, document);
            const char* name = image->GetNameAttr();
            // A named image also becomes a member of the document object, if MayNameMember accepts
            // the name. This happens when its object is first built, not on later syncs.
            if (MayNameMember(context, documentObject, "document", name))
                PutMember(context, documentObject, name, object, 0);
            return true;
        });
    SyncArray<AnchorGlyph>(context, documentObject, "links", kLinkAddress, nextAnchor,
        [&](jseVariable object, AnchorGlyph* link, Glyph* glyph) {
            if (!*link->GetHREF())
                return false;
            BuildLink(context, object, link, glyph, document);
            return true;
        });
    SyncArray<AnchorGlyph>(context, documentObject, "anchors", kLinkAddress, nextAnchor,
        [&](jseVariable object, AnchorGlyph* link, Glyph* glyph) {
            if (!*link->GetName())
                return false;
            // Anchors get an address and a name but no hooks, so a script's change to "name" does
            // not reach the page. The address is what lets the next sync find the object.
            PutPageAddresses(context, object, kLinkAddress, glyph, document);
            PutString(context, object, "name", link->GetName(), 0);
            return true;
        });
}

}  // namespace binding
