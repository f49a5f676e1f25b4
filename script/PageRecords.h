#pragma once
// Script objects of a page's forms, controls, images and links hold the address of their
// page object and of the document that owns it. A native reaches the page object only
// through PageRecord, which holds the document's lock and finds the address among the
// document's own objects, so an object whose page has gone reaches nothing.

#include <unordered_map>

#include "kits/scriptease/ScriptEase.h"

class AnchorGlyph;
class Document;
class Form;
class ImageGlyph;
class InputGlyph;

namespace binding {

inline constexpr char kPageAddress[] = "[[BrowserPageAddress]]";
inline constexpr char kFormAddress[] = "[[BrowserFormAddress]]";
inline constexpr char kElementAddress[] = "[[BrowserElementAddress]]";
inline constexpr char kImageAddress[] = "[[BrowserImageAddress]]";
inline constexpr char kLinkAddress[] = "[[BrowserLinkAddress]]";

class PageRecord {
public:
    // The record of `object` under `member`, looked up in its live document.
    PageRecord(jseContext context, jseVariable object, const char* member);
    ~PageRecord();
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;

    Document* GetDocument() const { return mDocument; }
    Form* GetForm() const;
    InputGlyph* GetElement() const;
    ImageGlyph* GetImage() const;
    AnchorGlyph* GetLink() const;

private:
    Document* mDocument = nullptr;
    void* mRecord = nullptr;
    const char* mMember;
};

// Writes both hidden addresses on the object.
void PutPageAddresses(jseContext context, jseVariable object, const char* member, const void* record,
    Document* document);

// Brings the document object's forms, images, links and anchors up to the page (the
// document locked by the caller); script objects of page objects that stay are kept.
void SyncForms(jseContext context, jseVariable documentObject, Document* document);
void SyncImagesAndLinks(jseContext context, jseVariable documentObject, Document* document);
void AddFormNatives(jseContext context);
// The script object of a form, control, link or image of the document object's page.
jseVariable FindPageObject(jseContext context, jseVariable documentObject, const void* record);
void AddImageNatives(jseContext context);
// Whether a page object may become the member `name` of `object` (of that kind): never in
// place of the object's own members or its kind's methods, only of another page object.
bool MayNameMember(jseContext context, jseVariable object, const char* kind, const char* name);
// The entries of an array by the address in their hidden member.
std::unordered_map<const void*, jseVariable> IndexByAddress(jseContext context, jseVariable array,
    const char* member);
// The existing entry of the array whose hidden member holds the address, or null.
jseVariable FindByAddress(jseContext context, jseVariable array, const char* member, const void* record);

}  // namespace binding
