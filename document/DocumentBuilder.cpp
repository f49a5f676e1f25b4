/*
 * Routes each tag to the method that builds it and puts finished glyphs into the open container.
 * AddTag first drops what the current mode or the filter excludes, then sends positive codes to
 * DispatchStart and negated ones to DispatchEnd; both fall back on IsStyleTag for markup that
 * mainly changes style. AddGlyph applies the pending break and the preformatted state on the way
 * into the tree. SetDocument has to come first, since without a container no glyph is accepted,
 * and Finalize closes whatever the page left open before the document is finalized.
 */
#include "document/DocumentBuilder.h"

#include <cstdlib>

#include "document/ContentFilter.h"
#include "document/Document.h"
#include "document/Form.h"
#include "html/HTMLTags.h"
#include "foundation/Debug.h"
#include "layout/DocumentGlyph.h"
#include "layout/ObjectGlyph.h"
#include "layout/TableGlyph.h"

DocumentBuilder::DocumentBuilder(CLinkedList* savedValues)
    : mServices(GetDocumentServices()), mAlignment(int16(kValueLeft)), mSavedValues(savedValues),
      mNextSavedValue(savedValues ? savedValues->First() : nullptr)
{
}

DocumentBuilder::~DocumentBuilder()
{
    // Tables still open belong to no container yet, while the document may already hold
    // their images and links: a page stopped half-way keeps them.
    CloseOpenTables();
    // After ForgetDocument the pointer is null, and the form controls must then be left alone
    // along with the document.
    if (mDocument)
        CloseFormControls();
    delete mObjectGlyph;
    delete mEmbedGlyph;
    delete mFilter;
    if (!mDocument)
        return;
    // The document may go with this reference, and its lock with it.
    mDocument->Lock();
    if (mDocument->Dereference() > 0)
        mDocument->Unlock();
}

// The reference taken here is the one the destructor gives back. If the lock fails on the first
// call, the container stays null and AddGlyph deletes whatever it is given. The previous filter is
// deleted, so the new one must be a different object.
void DocumentBuilder::SetDocument(Document* document, ContentFilter* filter)
{
    document->Reference();
    mDocument = document;
    if (document->Lock()) {
        mContainer = document->GetRootGlyph();
        document->Unlock();
    }
    delete mFilter;
    mFilter = filter;
}

void DocumentBuilder::SetEncoding(uint32 encoding)
{
    mEncoding = encoding;
    // The encoding can arrive after forms have been opened, so those already listed are told of
    // the change.
    for (int32 i = 0; i < mForms.CountItems(); i++)
        static_cast<Form*>(mForms.ItemAt(i))->SetEncoding(encoding);
}

void DocumentBuilder::AddTag(int16 code, Tag** attributes)
{
    // Script, title and no-frames content swallows every tag but its own end tag. A SCRIPT start
    // inside TITLE is therefore dropped, and the three modes cannot nest through this path.
    if (mInScript && code != -kTagScript)
        return;
    if (mInTitle && code != -kTagTitle)
        return;
    if (mInNoFrames && code != -kTagNoFrames)
        return;
    // While an object is being collected only its parameters, EMBED and the closing tags get
    // through, so a P or IMG meant as fallback content is not built.
    if (mInObject && code != -kTagObject && code != -kTagApplet && code != kTagParam && code != kTagEmbed &&
        code != -kTagEmbed)
        return;
    // Frames are handled before the filter and the dispatch because AddFrame takes the address of
    // the chain, not the chain itself.
    if (code == kTagFrame) {
        if (attributes)
            AddFrame(attributes);
        return;
    }
    // Only start tags are filtered. The end tag of a filtered element still reaches DispatchEnd,
    // so the closing methods have to cope with nothing being open.
    if (code > 0 && code != kTagFrame && mFilter && mFilter->ShouldFilterTag(code, attributes))
        return;
    Tag* chain = attributes ? *attributes : nullptr;
    bool known = code > 0 ? DispatchStart(code, chain) : DispatchEnd(int16(-code));
    if (!known)
        pprint("DocumentBuilder: tag %d not handled\n", code);
}

bool DocumentBuilder::DispatchStart(int16 code, Tag* attributes)
{
    switch (code) {
    case kTagA: case kTagFn: OpenLink(attributes); break;
    case kTagApplet: case kTagMarquee: break;
    case kTagMap: OpenImageMap(attributes); break;
    case kTagArea: AddArea(attributes); break;
    case kTagForm: OpenForm(attributes); break;
    case kTagInput: AddInput(attributes); break;
    case kTagSelect: OpenSelect(attributes); break;
    case kTagOption: OpenOption(attributes); break;
    case kTagOptGroup: OpenOptGroup(attributes); break;
    case kTagTextArea: OpenTextArea(attributes); break;
    case kTagFrameset: OpenFrameSet(attributes); break;
    case kTagTable: OpenTable(attributes); break;
    case kTagTr: OpenTableRow(attributes); break;
    case kTagTd: OpenTableCell(attributes, CellKind::Data); break;
    case kTagTh: OpenTableCell(attributes, CellKind::Header); break;
    case kTagCaption: OpenCaption(attributes); break;
    case kTagBase: AddBase(attributes); break;
    case kTagBaseFont: BaseFont(attributes); break;
    case kTagBig: Big(); break;
    case kTagSmall: Small(); break;
    case kTagFont: Font(attributes); break;
    case kTagBgSound: AddBackgroundSound(attributes); break;
    case kTagBody: AddBody(attributes); break;
    case kTagBr: AddNewLine(attributes); break;
    case kTagCenter: OpenCenter(); break;
    case kTagComment: mCommentDepth++; break;
    case kTagDiv: OpenDivision(attributes); break;
    // Unless the object factory makes a glyph, these add nothing and their content is built
    // as ordinary markup.
    case kTagEmbed: OpenObject(attributes, true); break;
    case kTagObject: OpenObject(attributes, false); break;
    case kTagParam: break;
    case kTagHead: case kTagHtml: break;
    case kTagHr: AddRule(attributes); break;
    case kTagImg: case kTagImage: AddImage(attributes); break;
    case kTagIsIndex: AddIndex(); break;
    case kTagLink: break;
    case kTagMeta: AddMeta(attributes); break;
    // This is a flag, not a depth: one end tag turns breaking on again however many NOBR tags came
    // before it.
    case kTagNoBr: mNoBreak = true; break;
    case kTagNoFrames: mInNoFrames = true; break;
    case kTagP: OpenParagraph(attributes); break;
    case kTagScript: OpenScript(); break;
    case kTagStyle: mInStyle = true; break;
    case kTagTitle: mInTitle = true; break;
    default: return IsStyleTag(code, attributes);
    }
    return true;
}

bool DocumentBuilder::DispatchEnd(int16 code)
{
    switch (code) {
    case kTagA: case kTagFn: CloseLink(); break;
    case kTagArea: case kTagInput: case kTagOption: break;
    case kTagMap: CloseImageMap(); break;
    case kTagForm: CloseForm(); break;
    case kTagSelect: CloseSelect(); break;
    case kTagOptGroup: CloseOptGroup(); break;
    case kTagTextArea: CloseTextArea(); break;
    case kTagFrameset: CloseFrameSet(); break;
    case kTagFrame: mInNoFrames = false; break;
    case kTagEmbed: CloseObject(true); break;
    case kTagObject: CloseObject(false); break;
    case kTagTable: CloseTable(); break;
    case kTagTr: CloseTableRow(); break;
    case kTagTd: case kTagTh: CloseTableCell(); break;
    case kTagCaption: CloseCaption(); break;
    case kTagBig: case kTagSmall: case kTagFont: PopStyle(); break;
    // An end tag for BR acts as a plain BR without attributes.
    case kTagBr: AddNewLine(nullptr); break;
    case kTagCenter: CloseCenter(); break;
    case kTagComment:
        if (mCommentDepth > 0)
            mCommentDepth--;
        break;
    case kTagDiv: CloseDivision(); break;
    // A link left open in the head is closed here so that it does not run on into the body.
    case kTagHead: CloseLink(); break;
    case kTagNoBr: mNoBreak = false; break;
    case kTagNoFrames: mInNoFrames = false; break;
    case kTagP: CloseParagraph(true); break;
    case kTagScript: CloseScript(); break;
    case kTagStyle: mInStyle = false; break;
    case kTagTitle: mInTitle = false; break;
    case kTagApplet: case kTagMarquee: case kTagBase: case kTagBaseFont: case kTagBgSound: case kTagBody:
    case kTagParam: case kTagHtml: case kTagHr: case kTagImg:
    case kTagImage: case kTagIsIndex: case kTagLink: case kTagMeta:
        break;
    // AddTag made the code positive for this switch, but IsStyleTag tells start from end by the
    // sign, so it is negated again: an end tag for B arrives as kTagB and goes on as -kTagB.
    default: return IsStyleTag(int16(-code), nullptr);
    }
    return true;
}

bool DocumentBuilder::IsStyleTag(int16 code, Tag* attributes)
{
    bool start = code > 0;
    int16 tag = int16(std::abs(code));
    switch (tag) {
    case kTagAddress: case kTagB: case kTagBlink: case kTagCite: case kTagCode: case kTagDd: case kTagDfn:
    case kTagDt: case kTagEm: case kTagI: case kTagKbd: case kTagS: case kTagSamp: case kTagStrong:
    case kTagSub: case kTagSup: case kTagTt: case kTagU: case kTagVar:
        NewStyle(code);
        return true;
    case kTagBlockquote:
        // The blank lines go outside the quoted style: before it is applied at the start, and
        // after the end tag has been handled.
        if (start)
            BlankLine();
        NewStyle(code);
        if (!start)
            BlankLine();
        return true;
    case kTagPre: case kTagXmp: case kTagListing:
        if (start) {
            // AddGlyph marks text as preformatted while this depth is above zero. Nested blocks
            // count up, so two starts need two ends, and a stray end tag cannot take the depth
            // below zero.
            mPreformattedDepth++;
            BlankLine();
        } else if (mPreformattedDepth >= 1) {
            mPreformattedDepth--;
        }
        NewStyle(code);
        if (!start)
            BlankLine();
        return true;
    case kTagDir: case kTagL: case kTagMenu: case kTagOl: case kTagUl: case kTagDl:
        // A definition list counts here as well as on the list stack, so a UL inside a DL leaves
        // this depth at 1.
        if (tag == kTagDl) {
            if (start)
                mDefinitionListDepth++;
            else if (mDefinitionListDepth > 0)
                mDefinitionListDepth--;
        }
        if (start)
            PushList(tag, attributes);
        else
            PopList();
        NewStyle(code);
        return true;
    case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5: case kTagH6:
        if (start)
            OpenHeading(attributes);
        NewStyle(code);
        if (!start)
            CloseHeading();
        return true;
    case kTagLi:
        // An end tag for LI changes nothing and is reported as not handled, which only makes
        // AddTag log it.
        if (!start)
            return false;
        AddBullet(attributes);
        return true;
    default:
        return false;
    }
}

bool DocumentBuilder::AddGlyph(Glyph* glyph)
{
    // The lock is tried last, so a refusal for any earlier reason leaves nothing to unlock. A
    // table is refused as a direct parent. The caller must not use the glyph again after false.
    if (!mContainer || mContainer->IsTable() || !mDocument->Lock()) {
        delete glyph;
        return false;
    }
    if (mPreformattedDepth > 0 && glyph->IsText())
        glyph->SetPRE(true);
    // The break is spent only on a glyph that gets this far; a refused glyph leaves it pending for
    // the next one.
    if (mPendingBreak != Glyph::kBreakNone) {
        glyph->SetBreakType(mPendingBreak);
        mPendingBreak = Glyph::kBreakNone;
    }
    mContainer->AddChild(glyph);
    mDocument->Unlock();
    // Only a spatial glyph clears this flag; others leave the paragraph marked as just opened.
    if (glyph->IsSpatial())
        mParagraphOpen = false;
    return true;
}

void DocumentBuilder::SetGlyphAttributes(Glyph* glyph, Tag* attributes)
{
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        if (tag->IsNumeric())
            glyph->SetAttribute(tag->Code(), tag->Value(), tag->IsRelative());
        else
            glyph->SetAttributeStr(tag->Code(), tag->String());
    }
}

void DocumentBuilder::Finalize()
{
    if (!mDocument)
        return;
    CloseFrameSet();
    // An open table is not yet part of its container, so it must be closed before the document is
    // finalized or its content would be missing from the tree.
    CloseOpenTables();
    CloseParagraph(false);
    CloseDivision();
    CloseCenter();
    mInStyle = false;
    CloseLink();
    CloseSelect();
    CloseForm();
    CloseImageMap();
    CloseObject(false);
    // The page is built: its last form is no longer this builder's to add to. The page's
    // onLoad may write a new page, which deletes the forms.
    mOpenForm = nullptr;
    mInTextArea = false;
    if (mDocument->LockDocAndWindow()) {
        mDocument->Finalize();
        mDocument->UnlockDocAndWindow();
    }
}
