#pragma once
// Turns the tokenizer's stream of tag codes, attribute chains and UTF-8 text into the
// document's glyph tree. It never looks back: it appends glyphs to the open container (the
// document's root glyph, or the open table cell or caption), carries the break the next
// glyph must start with, keeps the text style, alignment, list and margin state, and tells
// the document about what it keeps lists of: text, title, base URL, refresh, images, links,
// scripts and the body's colours.
//
// It runs on the parser's thread. It takes the document's lock around changes to the
// document and its tree, and the window lock before it (LockDocAndWindow) around whatever
// can reach the window or run scripts; a step whose lock cannot be taken is skipped.

#include "html/BuilderInterface.h"
#include "document/DocumentServices.h"
#include "html/StyleStack.h"
#include "foundation/LinkedList.h"
#include "layout/Glyph.h"
#include "zel/support/ZList.h"
#include "zel/support/ZString.h"

#include <vector>

class CellGlyph;
class ContentFilter;
class Document;
class ImageMap;
class TableGlyph;
enum class CellKind;

class Form;
class InputGlyph;
class ObjectGlyph;

class DocumentBuilder : public BuilderInterface {
public:
    static constexpr int32 kMaxAlignments = 100;
    static constexpr int32 kMaxListLevels = 50;
    // A TABLE nested deeper is ignored (its rows and cells join the table around it):
    // layout stops descending long before.
    static constexpr int32 kMaxTableNesting = 100;

    // savedValues: the form values of a page shown again from history, or null.
    explicit DocumentBuilder(CLinkedList* savedValues);
    ~DocumentBuilder() override;
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    // The document lets go of a builder it owns (one it made for a script's text): the
    // builder no longer touches it.
    void ForgetDocument() { mDocument = nullptr; }
    // References the document and appends to its root glyph; takes the filter.
    void SetDocument(Document* document, ContentFilter* filter);
    void SetEncoding(uint32 encoding) override;
    void SetForceCache(bool forceCache) { mForceCache = forceCache; }

    void AddTag(int16 code, Tag** attributes) override;
    void AddText(const char* utf8, int32 length) override;
    void SetTagStyle(const Style& style, StyleChange change) override;
    void Finalize() override;

    // Appends the glyph to the container with the pending break; a glyph that cannot be
    // added (no container, or the document cannot be locked) is deleted, and false returned.
    bool AddGlyph(Glyph* glyph);
    // Gives each record of the chain to the glyph, in chain order.
    void SetGlyphAttributes(Glyph* glyph, Tag* attributes);

    const Style& CurrentStyle() const { return mStyles.Current(); }
    // The saved form values not yet given back to a control.
    CLinkedList* SavedValues() const { return mSavedValues; }
    Glyph::BreakType PendingBreak() const { return mPendingBreak; }

private:
    // False for a tag the builder does not handle.
    bool DispatchStart(int16 code, Tag* attributes);
    bool DispatchEnd(int16 code);
    bool IsStyleTag(int16 code, Tag* attributes);
    // Forms and their controls. One form is open at a time: a FORM opens a new one and
    // /FORM does not end it, so controls after /FORM join the last form; controls outside
    // every form are dropped.
    void OpenForm(Tag* attributes);
    void AddInput(Tag* attributes);
    // The control for a TYPE value code (or the tag code of SELECT), owned by the caller.
    InputGlyph* NewInputGlyph(int16 type);
    // Gives the control its form, its attributes and the next saved value.
    void PrepareControl(InputGlyph* input, Tag* attributes);
    void OpenSelect(Tag* attributes);
    void CloseSelect();
    void OpenOption(Tag* attributes);
    void OpenOptGroup(Tag* attributes);
    void CloseOptGroup();
    void OpenTextArea(Tag* attributes);
    void CloseTextArea();
    void CloseForm();
    // The open form's SELECT and TEXTAREA end: a new FORM or the end of the page.
    void CloseFormControls();

    // Framesets.
    void OpenFrameSet(Tag* attributes);
    void CloseFrameSet();
    void AddFrame(Tag** attributes);

    // OBJECT and EMBED collect a glyph when the object factory makes one.
    void OpenObject(Tag* attributes, bool embed);
    void CloseObject(bool embed);

    // Client-side image maps: MAP opens one, its AREAs are added to it.
    void OpenImageMap(Tag* attributes);
    void AddArea(Tag* attributes);
    void CloseImageMap();

    // Tables. A table joins its container only when it closes; until then whatever arrives
    // outside its cells goes to the container around it.
    void OpenTable(Tag* attributes);
    void OpenTableRow(Tag* attributes);
    void OpenTableCell(Tag* attributes, CellKind kind);
    void CloseTableCell();
    void CloseTableRow();
    void CloseTable();
    void OpenCaption(Tag* attributes);
    void CloseCaption();
    void CloseOpenTables();
    // Makes the cell (or caption) the container, starting from the default style; it
    // keeps the builder's depths and margins, the floors that pops inside it cannot pass.
    void EnterCell(CellGlyph* cell, CellKind kind);
    // Restores the depths and margins the cell kept and returns to the table's container.
    void LeaveCell(CellGlyph* cell);
    bool CaptionIsOpen() const;
    void FlushPendingBreak();

    // Text style and margins.
    void NewStyle(int16 code);
    void PopStyle();
    void MoveMargin(int32 delta, bool keep, bool right);
    void UndoTemporaryMargin();
    void Font(Tag* attributes);
    void FontFace(const char* list);
    void BaseFont(Tag* attributes);
    void Big();
    void Small();

    // Breaks, paragraphs and alignment.
    void AddNewLine(Tag* attributes);
    void BlankLine();
    bool NothingToSeparate(Glyph* last) const;
    // Whether a blank line after the last child would separate anything.
    bool SeparatesFromTheLastLine(Glyph* last) const;
    void OpenParagraph(Tag* attributes);
    void CloseParagraph(bool blank);
    void Align(int16 value, bool force);
    void PushAlignment();
    int16 PopAlignment();
    void OpenCenter();
    void CloseCenter();
    void OpenDivision(Tag* attributes);
    void CloseDivision();
    void OpenHeading(Tag* attributes);
    void CloseHeading();
    void AddRule(Tag* attributes);

    // Lists.
    void PushList(int16 code, Tag* attributes);
    void PopList();
    void AddBullet(Tag* attributes);

    // Text, links and images.
    bool TakeSpecialText(const char* text, int32 length);
    void AddTextGlyph(const char* text, int32 length);
    void OpenLink(Tag* attributes);
    void OpenAnchor(Tag* attributes);
    void CloseAnchor();
    // Closes the anchor and gives back the style the link pushed.
    void CloseLink();
    bool LinkIsOpen() const;
    void AddImage(Tag* attributes);

    // Head elements and scripts.
    void AddToTitle(const char* text, int32 length);
    void AddBase(Tag* attributes);
    void AddMeta(Tag* attributes);
    void AddBody(Tag* attributes);
    void AddBackgroundSound(Tag* attributes);
    void AddIndex();
    void OpenScript();
    void CloseScript();

    Glyph* Container() const { return mContainer; }

    // The depths of the builder's stacks when a table cell opened: while the cell is the
    // container, pops go no deeper, and leaving the cell restores them.
    struct CellFloors {
        const Glyph* cell;
        int32 style;
        int32 align;
        int32 list;
        int32 leftMargin;
        int32 rightMargin;
    };
    // The floors of the container; all zero for the document's root.
    CellFloors FloorsOf(const Glyph* container) const;
    // The index of the container's floors, innermost match; the count when it has none.
    size_t FloorsIndex(const Glyph* container) const;

    DocumentServices mServices;
    uint32 mEncoding = 14;
    bool mForceCache = false;
    bool mInTitle = false;
    bool mInTextArea = false;
    bool mInObject = false;
    bool mInEmbed = false;
    ObjectGlyph* mObjectGlyph = nullptr;
    ObjectGlyph* mEmbedGlyph = nullptr;
    Form* mOpenForm = nullptr;
    // Every form opened here, which takes the document's encoding when it is known.
    ZList mForms;
    bool mInScript = false;
    bool mNoBreak = false;
    bool mParagraphAlignment = false;
    bool mInStyle = false;
    int32 mPreformattedDepth = 0;
    int32 mCommentDepth = 0;
    bool mInNoFrames = false;
    bool mTemporaryMargin = false;
    bool mParagraphOpen = false;
    ZString mScriptText;
    Glyph::BreakType mPendingBreak = Glyph::kBreakNone;
    Document* mDocument = nullptr;
    Glyph* mContainer = nullptr;
    Glyph* mOpenAnchor = nullptr;
    ImageMap* mOpenMap = nullptr;
    // The innermost open table; it owns its cells, and each open table knows its parent.
    TableGlyph* mOpenTable = nullptr;
    int32 mTableDepth = 0;
    // TABLE tags past the nesting limit whose /TABLE has not come yet.
    int32 mIgnoredTables = 0;
    // The open link pushed the style it cleared the colour of.
    bool mAnchorStyle = false;
    ContentFilter* mFilter = nullptr;

    StyleStack mStyles;
    int16 mBaseFontSize = 3;
    int32 mDefinitionListDepth = 0;
    int32 mListDepth = 0;
    uint8 mListKinds[kMaxListLevels + 1] = {};
    int32 mListCounters[kMaxListLevels + 1] = {};
    int32 mLeftMargin = 0;
    int32 mRightMargin = 0;
    int16 mAlignment;
    int32 mAlignmentDepth = 0;
    int16 mAlignments[kMaxAlignments] = {};
    // The open cells' floors, innermost last.
    std::vector<CellFloors> mCellFloors;

    ZString mBaseTarget;
    bool mBodySeen = false;
    // The saved values that form controls take back in document order.
    CLinkedList* mSavedValues;
    CLinkable* mNextSavedValue;
};
