/*
 * Ties script objects to page objects through hidden address members. PutPageAddresses writes the
 * addresses; a PageRecord reads them back, locks the document and keeps that lock until it is
 * destroyed, so pointers from its getters must not be used after it. The getters only compare the
 * stored address and return the document's own pointer on a match. FindPageObject goes the other
 * way, from an address to the script object in the document object's arrays.
 */
#include "script/PageRecords.h"

#include "document/Document.h"
#include "document/Form.h"
#include "layout/AnchorGlyph.h"
#include "layout/ImageGlyph.h"
#include "layout/InputGlyph.h"
#include "script/BindingSupport.h"

namespace binding {

PageRecord::PageRecord(jseContext context, jseVariable object, const char* member) : mMember(member)
{
    auto* document = static_cast<Document*>(GetAddress(context, object, kPageAddress));
    void* record = GetAddress(context, object, member);
    // The order matters: the document address may be stale, so it is checked against the live
    // documents before LockFromScript is called on it. If a test fails, both fields stay null, the
    // getters answer null and the destructor unlocks nothing.
    if (!record || !IsLiveDocument(document) || !document->LockFromScript())
        return;
    mDocument = document;
    mRecord = record;
}

PageRecord::~PageRecord()
{
    if (mDocument)
        mDocument->Unlock();
}

Form* PageRecord::GetForm() const
{
    // Compares pointers, not text: the creator must pass the kFormAddress constant itself, which
    // has one address in the whole program.
    if (!mDocument || mMember != kFormAddress)
        return nullptr;
    for (Form* form = mDocument->GetNextForm(nullptr); form; form = mDocument->GetNextForm(form)) {
        if (form == mRecord)
            return form;
    }
    return nullptr;
}

InputGlyph* PageRecord::GetElement() const
{
    if (!mDocument || mMember != kElementAddress)
        return nullptr;
    for (Form* form = mDocument->GetNextForm(nullptr); form; form = mDocument->GetNextForm(form)) {
        // The first null from GetInput ends a form's controls, and the search goes on with the
        // next form.
        for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++) {
            if (input == mRecord)
                return input;
        }
    }
    return nullptr;
}

ImageGlyph* PageRecord::GetImage() const
{
    if (!mDocument || mMember != kImageAddress)
        return nullptr;
    for (Glyph* image = mDocument->GetNextImage(nullptr); image; image = mDocument->GetNextImage(image)) {
        // The match is made on the Glyph address, so that is the address to store; the cast gives
        // null when the matching glyph is no ImageGlyph.
        if (image == mRecord)
            return dynamic_cast<ImageGlyph*>(image);
    }
    return nullptr;
}

AnchorGlyph* PageRecord::GetLink() const
{
    if (!mDocument || mMember != kLinkAddress)
        return nullptr;
    for (Glyph* anchor = mDocument->GetNextAnchor(nullptr); anchor; anchor = mDocument->GetNextAnchor(anchor)) {
        if (anchor == mRecord)
            return dynamic_cast<AnchorGlyph*>(anchor);
    }
    return nullptr;
}

// The document address doubles as the mark by which MayNameMember knows a page object.
void PutPageAddresses(jseContext context, jseVariable object, const char* member, const void* record,
    Document* document)
{
    PutAddress(context, object, member, record);
    PutAddress(context, object, kPageAddress, document);
}

bool MayNameMember(jseContext context, jseVariable object, const char* kind, const char* name)
{
    if (!IsPageNameAllowed(name) ||
        jseMemberEx(context, KindPrototype(context, kind), name, jseTypeUndefined, jseDontCreateMember))
        return false;
    // Of two forms with the same name, the second may replace the first, because the first carries
    // a page address.
    jseVariable existing = jseMemberEx(context, object, name, jseTypeUndefined, jseDontCreateMember);
    return !existing || GetAddress(context, existing, kPageAddress) != nullptr;
}

jseVariable FindPageObject(jseContext context, jseVariable documentObject, const void* record)
{
    // A null record would match an entry whose hidden member gives null.
    if (!record)
        return nullptr;
    auto array = [&](jseVariable object, const char* name) {
        jseVariable member = jseMemberEx(context, object, name, jseTypeObject, jseDontCreateMember);
        // A member that is missing or no longer an object counts as no array, which FindByAddress
        // accepts.
        return member && jseGetType(context, member) == jseTypeObject ? member : nullptr;
    };
    jseVariable forms = array(documentObject, "forms");
    if (jseVariable form = FindByAddress(context, forms, kFormAddress, record))
        return form;
    long count = forms ? jseGetArrayLength(context, forms, nullptr) : 0;
    for (long i = 0; i < count; i++) {
        jseVariable form = jseIndexMemberEx(context, forms, i, jseTypeObject, jseDontCreateMember);
        if (!form || jseGetType(context, form) != jseTypeObject)
            continue;
        if (jseVariable element = FindByAddress(context, array(form, "elements"), kElementAddress, record))
            return element;
    }
    if (jseVariable link = FindByAddress(context, array(documentObject, "links"), kLinkAddress, record))
        return link;
    return FindByAddress(context, array(documentObject, "images"), kImageAddress, record);
}

std::unordered_map<const void*, jseVariable> IndexByAddress(jseContext context, jseVariable array,
    const char* member)
{
    std::unordered_map<const void*, jseVariable> index;
    long length = array ? jseGetArrayLength(context, array, nullptr) : 0;
    for (long i = 0; i < length; i++) {
        jseVariable entry = jseIndexMemberEx(context, array, i, jseTypeObject, jseDontCreateMember);
        // The first entry of a repeated address wins: entries with addresses A, B, A leave the
        // first two in the index.
        if (entry && jseGetType(context, entry) == jseTypeObject)
            index.emplace(GetAddress(context, entry, member), entry);
    }
    return index;
}

jseVariable FindByAddress(jseContext context, jseVariable array, const char* member, const void* record)
{
    if (!array)
        return nullptr;
    long length = jseGetArrayLength(context, array, nullptr);
    for (long i = 0; i < length; i++) {
        // The lookup does not create, so a gap in the array is skipped, not filled.
        jseVariable entry = jseIndexMemberEx(context, array, i, jseTypeObject, jseDontCreateMember);
        if (entry && jseGetType(context, entry) == jseTypeObject && GetAddress(context, entry, member) == record)
            return entry;
    }
    return nullptr;
}

}  // namespace binding
