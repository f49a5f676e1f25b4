/*
 * Gives each known HTML name a small integer, fixed at compile time by its position in one of
 * three sorted tables. The named constants are computed from those tables by a scan during the
 * build, while names met in a document go through a binary search at run time, so both arrive at
 * the same number. Static checks keep the order that the search depends on. The tables number
 * their names separately, so a code means something only together with its kind: 17 is the tag
 * CODE, the attribute CODETYPE and the value IMAGE.
 */
#pragma once
// The tag, attribute and enumerated-value names the program understands. A name's code is
// its index in its table; 0 ("BAD") stands for a name that is not there, and a closing tag
// is the negated tag code. The tables live in this header, as constants, so that code which
// only compares codes (glyphs, forms, controls) needs nothing more than the names below.

#include <string_view>

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

// The counts leave out BAD at index 0 and the closing null, so the arrays below are declared two
// longer: 85 names take 87 slots. A new name needs its count raised by one and its place in byte
// order; the names after it then move up by one, and the constants follow once everything is
// rebuilt.
inline constexpr int32 kTagCount = 85;
inline constexpr int32 kAttributeCount = 100;
inline constexpr int32 kAttributeValueCount = 41;

// Upper case, sorted by byte value from index 1, ended by a null entry.
inline constexpr const char* gTags[kTagCount + 2] = {
    "BAD", "A", "ADDRESS", "APPLET", "AREA", "B", "BASE", "BASEFONT", "BGSOUND", "BIG",
    "BLINK", "BLOCKQUOTE", "BODY", "BR", "CAPTION", "CENTER", "CITE", "CODE", "COMMENT", "DD",
    "DFN", "DIR", "DIV", "DL", "DT", "EM", "EMBED", "FN", "FONT", "FORM", "FRAME", "FRAMESET",
    "H1", "H2", "H3", "H4", "H5", "H6", "HEAD", "HR", "HTML", "I", "IMAGE", "IMG", "INPUT",
    "ISINDEX", "KBD", "L", "LI", "LINK", "LISTING", "MAP", "MARQUEE", "MENU", "META", "NOBR",
    "NOFRAMES", "NOSCRIPT", "OBJECT", "OL", "OPTGROUP", "OPTION", "P", "PARAM", "PRE", "S",
    "SAMP", "SCRIPT", "SELECT", "SMALL", "STRONG", "STYLE", "SUB", "SUP", "TABLE", "TD",
    "TEXTAREA", "TH", "TITLE", "TR", "TT", "U", "UL", "UNKNOWN", "VAR", "XMP", nullptr};

// Same layout as gTags. Byte order puts HTTP-EQUIV after HSPACE, and a shorter name before a
// longer one that begins with it, such as CLASS (12) before CLASSID (13).
inline constexpr const char* gAttributes[kAttributeCount + 2] = {
    "BAD", "ACTION", "ALIGN", "ALINK", "ALT", "BACKGROUND", "BGCOLOR", "BORDER", "CELLBORDER",
    "CELLPADDING", "CELLSPACING", "CHECKED", "CLASS", "CLASSID", "CLEAR", "CODE", "CODEBASE",
    "CODETYPE", "COLOR", "COLS", "COLSPAN", "CONTENT", "COORDS", "DATA", "DECLARE", "DOWNLOAD",
    "ENCTYPE", "FACE", "HEIGHT", "HREF", "HSPACE", "HTTP-EQUIV", "ISMAP", "LABEL", "LEFTMARGIN",
    "LINK", "LOOP", "MARGINHEIGHT", "MARGINWIDTH", "MAXLENGTH", "METHOD", "METHODS", "MULTIPLE",
    "NAME", "NOHREF", "NORESIZE", "NOSHADE", "NOTAB", "NOWRAP", "ONABORT", "ONBLUR", "ONCHANGE",
    "ONCLICK", "ONDRAGDROP", "ONERROR", "ONFOCUS", "ONKEYDOWN", "ONKEYPRESS", "ONKEYUP",
    "ONLOAD", "ONMOUSEDOWN", "ONMOUSEMOVE", "ONMOUSEOUT", "ONMOUSEOVER", "ONMOUSEUP", "ONMOVE",
    "ONRESET", "ONRESIZE", "ONSELECT", "ONSUBMIT", "ONUNLOAD", "PALETTE", "REL", "REV", "ROWS",
    "ROWSPAN", "SCROLLING", "SELECTED", "SHAPE", "SHAPES", "SIZE", "SRC", "STANDBY", "START",
    "TABINDEX", "TARGET", "TEXT", "THING", "TITLE", "TOPMARGIN", "TYPE", "UNITS", "URN",
    "USEMAP", "VALIGN", "VALUE", "VALUETYPE", "VLINK", "VSPACE", "WIDTH", "WRAP", nullptr};

// Keywords of different attributes share this one table, so a code does not tell which attribute
// it came from: CENTER is 9 wherever it is written, and a word that makes no sense for the
// attribute at hand is still found.
inline constexpr const char* gAttributeValues[kAttributeValueCount + 2] = {
    "BAD", "ABSBOTTOM", "ABSMIDDLE", "ALL", "AUTO", "BASELINE", "BOTH", "BOTTOM", "BUTTON",
    "CENTER", "CHECKBOX", "CIRCLE", "DATA", "DEFAULT", "GET", "HARD", "HIDDEN", "IMAGE", "INPUT",
    "LEFT", "MIDDLE", "NO", "NUMBER", "OBJECT", "OFF", "PASSWORD", "PHYSICAL", "POLY", "POLYGON",
    "POST", "RADIO", "RECT", "REF", "RESET", "RIGHT", "SOFT", "SUBMIT", "TEXT", "TEXTTOP", "TOP",
    "VIRTUAL", "YES", nullptr};

namespace HTMLTagsDetail {

// Checks entries 1 to count for strictly rising order, so a name entered twice fails as well as
// one out of place. BAD at index 0 is not compared, since it stands outside the order. string_view
// compares characters as unsigned bytes, as strcmp does in SearchToken, so an order accepted here
// is one the search can use.
constexpr bool IsSorted(const char* const* table, int32 count)
{
    for (int32 i = 2; i <= count; i++) {
        if (std::string_view(table[i - 1]) >= std::string_view(table[i]))
            return false;
    }
    // The null must stand right after the last counted name, which ties the count to the table. A
    // count raised without a new name leaves a null inside the range compared above, and reading
    // it stops the build.
    return table[count + 1] == nullptr;
}

// Not constexpr: a constant below whose name is missing from its table stops the build here.
void NameIsNotInTheTable();

// Scans linearly, which costs the running program nothing because consteval forces the whole scan
// into the build. It begins at 1, so BAD cannot be asked for. For BR it passes twelve names and
// answers 13.
consteval int32 CodeOf(const char* const* table, int32 count, std::string_view name)
{
    for (int32 i = 1; i <= count; i++) {
        if (name == table[i])
            return i;
    }
    // Reached only when no entry matched. Calling a function that is not constexpr keeps the
    // evaluation from being a constant, which is an error for a consteval function; the return
    // below merely completes the function.
    NameIsNotInTheTable();
    return 0;
}

// The narrowing loses nothing, as codes end at 85, and the negated code of a closing tag fits
// int16 too.
consteval int16 Tag(std::string_view name)
{
    return int16(CodeOf(gTags, kTagCount, name));
}

consteval int32 Attribute(std::string_view name)
{
    return CodeOf(gAttributes, kAttributeCount, name);
}

consteval int32 Value(std::string_view name)
{
    return CodeOf(gAttributeValues, kAttributeValueCount, name);
}

}  // namespace HTMLTagsDetail

// These make a misplaced or repeated name a build error. Without them SearchToken could miss a
// name that is present, while the constants, found by scanning, would still have a code for it.
static_assert(HTMLTagsDetail::IsSorted(gTags, kTagCount));
static_assert(HTMLTagsDetail::IsSorted(gAttributes, kAttributeCount));
static_assert(HTMLTagsDetail::IsSorted(gAttributeValues, kAttributeValueCount));

// Tag codes.
inline constexpr int16 kTagA = HTMLTagsDetail::Tag("A");
inline constexpr int16 kTagAddress = HTMLTagsDetail::Tag("ADDRESS");
inline constexpr int16 kTagApplet = HTMLTagsDetail::Tag("APPLET");
inline constexpr int16 kTagArea = HTMLTagsDetail::Tag("AREA");
inline constexpr int16 kTagB = HTMLTagsDetail::Tag("B");
inline constexpr int16 kTagBase = HTMLTagsDetail::Tag("BASE");
inline constexpr int16 kTagBaseFont = HTMLTagsDetail::Tag("BASEFONT");
inline constexpr int16 kTagBgSound = HTMLTagsDetail::Tag("BGSOUND");
inline constexpr int16 kTagBig = HTMLTagsDetail::Tag("BIG");
inline constexpr int16 kTagBlink = HTMLTagsDetail::Tag("BLINK");
inline constexpr int16 kTagBlockquote = HTMLTagsDetail::Tag("BLOCKQUOTE");
inline constexpr int16 kTagBody = HTMLTagsDetail::Tag("BODY");
// 13; the closing tag is carried as -13, which TagName turns back into BR.
inline constexpr int16 kTagBr = HTMLTagsDetail::Tag("BR");
inline constexpr int16 kTagCaption = HTMLTagsDetail::Tag("CAPTION");
inline constexpr int16 kTagCenter = HTMLTagsDetail::Tag("CENTER");
inline constexpr int16 kTagCite = HTMLTagsDetail::Tag("CITE");
// 17 as a tag, while kAttrCode is 15: the same word can stand in two tables under unrelated codes,
// so the two must not be compared.
inline constexpr int16 kTagCode = HTMLTagsDetail::Tag("CODE");
inline constexpr int16 kTagComment = HTMLTagsDetail::Tag("COMMENT");
inline constexpr int16 kTagDd = HTMLTagsDetail::Tag("DD");
inline constexpr int16 kTagDfn = HTMLTagsDetail::Tag("DFN");
inline constexpr int16 kTagDir = HTMLTagsDetail::Tag("DIR");
inline constexpr int16 kTagDiv = HTMLTagsDetail::Tag("DIV");
inline constexpr int16 kTagDl = HTMLTagsDetail::Tag("DL");
inline constexpr int16 kTagDt = HTMLTagsDetail::Tag("DT");
inline constexpr int16 kTagEm = HTMLTagsDetail::Tag("EM");
inline constexpr int16 kTagEmbed = HTMLTagsDetail::Tag("EMBED");
inline constexpr int16 kTagFn = HTMLTagsDetail::Tag("FN");
inline constexpr int16 kTagFont = HTMLTagsDetail::Tag("FONT");
inline constexpr int16 kTagForm = HTMLTagsDetail::Tag("FORM");
inline constexpr int16 kTagFrame = HTMLTagsDetail::Tag("FRAME");
inline constexpr int16 kTagFrameset = HTMLTagsDetail::Tag("FRAMESET");
// The headings H1 to H6 run from 32 to 37 without a gap, so a code minus kTagH1 plus 1 gives the
// level: 35 is H4. A name such as H10 would sort between H1 and H2 and break this.
inline constexpr int16 kTagH1 = HTMLTagsDetail::Tag("H1");
inline constexpr int16 kTagH2 = HTMLTagsDetail::Tag("H2");
inline constexpr int16 kTagH3 = HTMLTagsDetail::Tag("H3");
inline constexpr int16 kTagH4 = HTMLTagsDetail::Tag("H4");
inline constexpr int16 kTagH5 = HTMLTagsDetail::Tag("H5");
inline constexpr int16 kTagH6 = HTMLTagsDetail::Tag("H6");
inline constexpr int16 kTagHead = HTMLTagsDetail::Tag("HEAD");
inline constexpr int16 kTagHr = HTMLTagsDetail::Tag("HR");
inline constexpr int16 kTagHtml = HTMLTagsDetail::Tag("HTML");
inline constexpr int16 kTagI = HTMLTagsDetail::Tag("I");
// 42, a code apart from IMG at 43. The lookup does not fold the two, so code that means either
// must test for both.
inline constexpr int16 kTagImage = HTMLTagsDetail::Tag("IMAGE");
inline constexpr int16 kTagImg = HTMLTagsDetail::Tag("IMG");
inline constexpr int16 kTagInput = HTMLTagsDetail::Tag("INPUT");
inline constexpr int16 kTagIsIndex = HTMLTagsDetail::Tag("ISINDEX");
inline constexpr int16 kTagKbd = HTMLTagsDetail::Tag("KBD");
inline constexpr int16 kTagL = HTMLTagsDetail::Tag("L");
inline constexpr int16 kTagLi = HTMLTagsDetail::Tag("LI");
inline constexpr int16 kTagLink = HTMLTagsDetail::Tag("LINK");
inline constexpr int16 kTagListing = HTMLTagsDetail::Tag("LISTING");
inline constexpr int16 kTagMap = HTMLTagsDetail::Tag("MAP");
inline constexpr int16 kTagMarquee = HTMLTagsDetail::Tag("MARQUEE");
inline constexpr int16 kTagMenu = HTMLTagsDetail::Tag("MENU");
inline constexpr int16 kTagMeta = HTMLTagsDetail::Tag("META");
inline constexpr int16 kTagNoBr = HTMLTagsDetail::Tag("NOBR");
inline constexpr int16 kTagNoFrames = HTMLTagsDetail::Tag("NOFRAMES");
inline constexpr int16 kTagNoScript = HTMLTagsDetail::Tag("NOSCRIPT");
inline constexpr int16 kTagObject = HTMLTagsDetail::Tag("OBJECT");
inline constexpr int16 kTagOl = HTMLTagsDetail::Tag("OL");
inline constexpr int16 kTagOptGroup = HTMLTagsDetail::Tag("OPTGROUP");
inline constexpr int16 kTagOption = HTMLTagsDetail::Tag("OPTION");
inline constexpr int16 kTagP = HTMLTagsDetail::Tag("P");
inline constexpr int16 kTagParam = HTMLTagsDetail::Tag("PARAM");
inline constexpr int16 kTagPre = HTMLTagsDetail::Tag("PRE");
inline constexpr int16 kTagS = HTMLTagsDetail::Tag("S");
inline constexpr int16 kTagSamp = HTMLTagsDetail::Tag("SAMP");
inline constexpr int16 kTagScript = HTMLTagsDetail::Tag("SCRIPT");
inline constexpr int16 kTagSelect = HTMLTagsDetail::Tag("SELECT");
inline constexpr int16 kTagSmall = HTMLTagsDetail::Tag("SMALL");
inline constexpr int16 kTagStrong = HTMLTagsDetail::Tag("STRONG");
inline constexpr int16 kTagStyle = HTMLTagsDetail::Tag("STYLE");
inline constexpr int16 kTagSub = HTMLTagsDetail::Tag("SUB");
inline constexpr int16 kTagSup = HTMLTagsDetail::Tag("SUP");
// The table tags are not consecutive: TABLE 74, TD 75, TH 77 and TR 79 have TEXTAREA and TITLE
// among them, and CAPTION is far off at 14. They have to be tested one by one rather than as a
// range.
inline constexpr int16 kTagTable = HTMLTagsDetail::Tag("TABLE");
inline constexpr int16 kTagTd = HTMLTagsDetail::Tag("TD");
inline constexpr int16 kTagTextArea = HTMLTagsDetail::Tag("TEXTAREA");
inline constexpr int16 kTagTh = HTMLTagsDetail::Tag("TH");
inline constexpr int16 kTagTitle = HTMLTagsDetail::Tag("TITLE");
inline constexpr int16 kTagTr = HTMLTagsDetail::Tag("TR");
inline constexpr int16 kTagTt = HTMLTagsDetail::Tag("TT");
inline constexpr int16 kTagU = HTMLTagsDetail::Tag("U");
inline constexpr int16 kTagUl = HTMLTagsDetail::Tag("UL");
// The code of every tag name that is not in the table; such tags are dropped.
inline constexpr int16 kTagUnknown = HTMLTagsDetail::Tag("UNKNOWN");
// 84, one after UNKNOWN at 83. A document that literally writes UNKNOWN as a tag name gets that
// same 83 from LookupTag.
inline constexpr int16 kTagVar = HTMLTagsDetail::Tag("VAR");
// 85, equal to kTagCount and so the highest code TagName accepts before giving its out-of-range
// text.
inline constexpr int16 kTagXmp = HTMLTagsDetail::Tag("XMP");

// Attribute codes.
inline constexpr int32 kAttrAction = HTMLTagsDetail::Attribute("ACTION");
// Not among the numeric attributes, although its keyword also ends up as a number: LEFT becomes 19
// through LookupAttributeValue, a path HasNumericValue does not cover.
inline constexpr int32 kAttrAlign = HTMLTagsDetail::Attribute("ALIGN");
// Colours count as numbers: ALINK, BGCOLOR, COLOR, LINK, TEXT and VLINK are all in the numeric
// list.
inline constexpr int32 kAttrALink = HTMLTagsDetail::Attribute("ALINK");
inline constexpr int32 kAttrAlt = HTMLTagsDetail::Attribute("ALT");
inline constexpr int32 kAttrBackground = HTMLTagsDetail::Attribute("BACKGROUND");
inline constexpr int32 kAttrBgColor = HTMLTagsDetail::Attribute("BGCOLOR");
inline constexpr int32 kAttrBorder = HTMLTagsDetail::Attribute("BORDER");
inline constexpr int32 kAttrCellBorder = HTMLTagsDetail::Attribute("CELLBORDER");
inline constexpr int32 kAttrCellPadding = HTMLTagsDetail::Attribute("CELLPADDING");
inline constexpr int32 kAttrCellSpacing = HTMLTagsDetail::Attribute("CELLSPACING");
// A flag that HTML lets stand without a value, yet listed as numeric, as are ISMAP, MULTIPLE,
// NOSHADE, NOWRAP and SELECTED. DECLARE, NOHREF and NORESIZE are not, so HasNumericValue cannot
// serve as a test for flags.
inline constexpr int32 kAttrChecked = HTMLTagsDetail::Attribute("CHECKED");
inline constexpr int32 kAttrClass = HTMLTagsDetail::Attribute("CLASS");
inline constexpr int32 kAttrClassId = HTMLTagsDetail::Attribute("CLASSID");
inline constexpr int32 kAttrClear = HTMLTagsDetail::Attribute("CLEAR");
inline constexpr int32 kAttrCode = HTMLTagsDetail::Attribute("CODE");
inline constexpr int32 kAttrCodeBase = HTMLTagsDetail::Attribute("CODEBASE");
inline constexpr int32 kAttrCodeType = HTMLTagsDetail::Attribute("CODETYPE");
inline constexpr int32 kAttrColor = HTMLTagsDetail::Attribute("COLOR");
inline constexpr int32 kAttrCols = HTMLTagsDetail::Attribute("COLS");
inline constexpr int32 kAttrColSpan = HTMLTagsDetail::Attribute("COLSPAN");
inline constexpr int32 kAttrContent = HTMLTagsDetail::Attribute("CONTENT");
inline constexpr int32 kAttrCoords = HTMLTagsDetail::Attribute("COORDS");
inline constexpr int32 kAttrData = HTMLTagsDetail::Attribute("DATA");
inline constexpr int32 kAttrDeclare = HTMLTagsDetail::Attribute("DECLARE");
inline constexpr int32 kAttrDownload = HTMLTagsDetail::Attribute("DOWNLOAD");
inline constexpr int32 kAttrEncType = HTMLTagsDetail::Attribute("ENCTYPE");
inline constexpr int32 kAttrFace = HTMLTagsDetail::Attribute("FACE");
inline constexpr int32 kAttrHeight = HTMLTagsDetail::Attribute("HEIGHT");
inline constexpr int32 kAttrHref = HTMLTagsDetail::Attribute("HREF");
inline constexpr int32 kAttrHSpace = HTMLTagsDetail::Attribute("HSPACE");
// The string keeps the hyphen that the constant's name drops; without it the scan would find
// nothing and the build would stop.
inline constexpr int32 kAttrHttpEquiv = HTMLTagsDetail::Attribute("HTTP-EQUIV");
inline constexpr int32 kAttrIsMap = HTMLTagsDetail::Attribute("ISMAP");
inline constexpr int32 kAttrLabel = HTMLTagsDetail::Attribute("LABEL");
inline constexpr int32 kAttrLeftMargin = HTMLTagsDetail::Attribute("LEFTMARGIN");
inline constexpr int32 kAttrLink = HTMLTagsDetail::Attribute("LINK");
inline constexpr int32 kAttrLoop = HTMLTagsDetail::Attribute("LOOP");
inline constexpr int32 kAttrMarginHeight = HTMLTagsDetail::Attribute("MARGINHEIGHT");
inline constexpr int32 kAttrMarginWidth = HTMLTagsDetail::Attribute("MARGINWIDTH");
inline constexpr int32 kAttrMaxLength = HTMLTagsDetail::Attribute("MAXLENGTH");
inline constexpr int32 kAttrMethod = HTMLTagsDetail::Attribute("METHOD");
inline constexpr int32 kAttrMethods = HTMLTagsDetail::Attribute("METHODS");
inline constexpr int32 kAttrMultiple = HTMLTagsDetail::Attribute("MULTIPLE");
inline constexpr int32 kAttrName = HTMLTagsDetail::Attribute("NAME");
inline constexpr int32 kAttrNoHref = HTMLTagsDetail::Attribute("NOHREF");
inline constexpr int32 kAttrNoResize = HTMLTagsDetail::Attribute("NORESIZE");
inline constexpr int32 kAttrNoShade = HTMLTagsDetail::Attribute("NOSHADE");
inline constexpr int32 kAttrNoTab = HTMLTagsDetail::Attribute("NOTAB");
inline constexpr int32 kAttrNoWrap = HTMLTagsDetail::Attribute("NOWRAP");
// The event-handler attributes are exactly kAttrOnAbort to kAttrOnUnload.
inline constexpr int32 kAttrOnAbort = HTMLTagsDetail::Attribute("ONABORT");
inline constexpr int32 kAttrOnBlur = HTMLTagsDetail::Attribute("ONBLUR");
inline constexpr int32 kAttrOnChange = HTMLTagsDetail::Attribute("ONCHANGE");
inline constexpr int32 kAttrOnClick = HTMLTagsDetail::Attribute("ONCLICK");
inline constexpr int32 kAttrOnDragDrop = HTMLTagsDetail::Attribute("ONDRAGDROP");
inline constexpr int32 kAttrOnError = HTMLTagsDetail::Attribute("ONERROR");
inline constexpr int32 kAttrOnFocus = HTMLTagsDetail::Attribute("ONFOCUS");
inline constexpr int32 kAttrOnKeyDown = HTMLTagsDetail::Attribute("ONKEYDOWN");
inline constexpr int32 kAttrOnKeyPress = HTMLTagsDetail::Attribute("ONKEYPRESS");
inline constexpr int32 kAttrOnKeyUp = HTMLTagsDetail::Attribute("ONKEYUP");
inline constexpr int32 kAttrOnLoad = HTMLTagsDetail::Attribute("ONLOAD");
inline constexpr int32 kAttrOnMouseDown = HTMLTagsDetail::Attribute("ONMOUSEDOWN");
inline constexpr int32 kAttrOnMouseMove = HTMLTagsDetail::Attribute("ONMOUSEMOVE");
inline constexpr int32 kAttrOnMouseOut = HTMLTagsDetail::Attribute("ONMOUSEOUT");
inline constexpr int32 kAttrOnMouseOver = HTMLTagsDetail::Attribute("ONMOUSEOVER");
inline constexpr int32 kAttrOnMouseUp = HTMLTagsDetail::Attribute("ONMOUSEUP");
inline constexpr int32 kAttrOnMove = HTMLTagsDetail::Attribute("ONMOVE");
inline constexpr int32 kAttrOnReset = HTMLTagsDetail::Attribute("ONRESET");
inline constexpr int32 kAttrOnResize = HTMLTagsDetail::Attribute("ONRESIZE");
inline constexpr int32 kAttrOnSelect = HTMLTagsDetail::Attribute("ONSELECT");
inline constexpr int32 kAttrOnSubmit = HTMLTagsDetail::Attribute("ONSUBMIT");
// 70, so the range holds 22 codes, 49 to 70. It stays whole because names starting with ON sort
// together, but a new one sorting before ONABORT or after ONUNLOAD would fall outside, and the
// constant taken as that end would have to change.
inline constexpr int32 kAttrOnUnload = HTMLTagsDetail::Attribute("ONUNLOAD");
inline constexpr int32 kAttrPalette = HTMLTagsDetail::Attribute("PALETTE");
inline constexpr int32 kAttrRel = HTMLTagsDetail::Attribute("REL");
inline constexpr int32 kAttrRev = HTMLTagsDetail::Attribute("REV");
inline constexpr int32 kAttrRows = HTMLTagsDetail::Attribute("ROWS");
inline constexpr int32 kAttrRowSpan = HTMLTagsDetail::Attribute("ROWSPAN");
inline constexpr int32 kAttrScrolling = HTMLTagsDetail::Attribute("SCROLLING");
inline constexpr int32 kAttrSelected = HTMLTagsDetail::Attribute("SELECTED");
inline constexpr int32 kAttrShape = HTMLTagsDetail::Attribute("SHAPE");
inline constexpr int32 kAttrShapes = HTMLTagsDetail::Attribute("SHAPES");
// Numeric whatever tag it stands in, since HasNumericValue is given the attribute alone and cannot
// see the tag.
inline constexpr int32 kAttrSize = HTMLTagsDetail::Attribute("SIZE");
inline constexpr int32 kAttrSrc = HTMLTagsDetail::Attribute("SRC");
inline constexpr int32 kAttrStandby = HTMLTagsDetail::Attribute("STANDBY");
inline constexpr int32 kAttrStart = HTMLTagsDetail::Attribute("START");
inline constexpr int32 kAttrTabIndex = HTMLTagsDetail::Attribute("TABINDEX");
inline constexpr int32 kAttrTarget = HTMLTagsDetail::Attribute("TARGET");
inline constexpr int32 kAttrText = HTMLTagsDetail::Attribute("TEXT");
inline constexpr int32 kAttrThing = HTMLTagsDetail::Attribute("THING");
inline constexpr int32 kAttrTitle = HTMLTagsDetail::Attribute("TITLE");
inline constexpr int32 kAttrTopMargin = HTMLTagsDetail::Attribute("TOPMARGIN");
inline constexpr int32 kAttrType = HTMLTagsDetail::Attribute("TYPE");
inline constexpr int32 kAttrUnits = HTMLTagsDetail::Attribute("UNITS");
inline constexpr int32 kAttrUrn = HTMLTagsDetail::Attribute("URN");
inline constexpr int32 kAttrUseMap = HTMLTagsDetail::Attribute("USEMAP");
inline constexpr int32 kAttrVAlign = HTMLTagsDetail::Attribute("VALIGN");
inline constexpr int32 kAttrValue = HTMLTagsDetail::Attribute("VALUE");
// 96, and in the numeric list, unlike ALIGN, METHOD, SHAPE and TYPE. Its HTML keywords DATA, REF
// and OBJECT also have codes in the value table.
inline constexpr int32 kAttrValueType = HTMLTagsDetail::Attribute("VALUETYPE");
inline constexpr int32 kAttrVLink = HTMLTagsDetail::Attribute("VLINK");
inline constexpr int32 kAttrVSpace = HTMLTagsDetail::Attribute("VSPACE");
inline constexpr int32 kAttrWidth = HTMLTagsDetail::Attribute("WIDTH");
inline constexpr int32 kAttrWrap = HTMLTagsDetail::Attribute("WRAP");

// Enumerated attribute values (alignments, input types, methods, shapes, scrolling,
// wrapping), carried as the numeric value of their attribute.
inline constexpr int32 kValueAbsBottom = HTMLTagsDetail::Value("ABSBOTTOM");
// 2, apart from MIDDLE at 20, just as ABSBOTTOM is 1 and BOTTOM 7; the lookup keeps each pair
// distinct.
inline constexpr int32 kValueAbsMiddle = HTMLTagsDetail::Value("ABSMIDDLE");
inline constexpr int32 kValueAll = HTMLTagsDetail::Value("ALL");
inline constexpr int32 kValueAuto = HTMLTagsDetail::Value("AUTO");
inline constexpr int32 kValueBaseline = HTMLTagsDetail::Value("BASELINE");
inline constexpr int32 kValueBoth = HTMLTagsDetail::Value("BOTH");
inline constexpr int32 kValueBottom = HTMLTagsDetail::Value("BOTTOM");
// The HTML input types in the table are BUTTON 8, CHECKBOX 10, HIDDEN 16, IMAGE 17, PASSWORD 25,
// RADIO 30, RESET 33, SUBMIT 36 and TEXT 37. FILE is not there, so looking it up gives 0.
inline constexpr int32 kValueButton = HTMLTagsDetail::Value("BUTTON");
inline constexpr int32 kValueCenter = HTMLTagsDetail::Value("CENTER");
inline constexpr int32 kValueCheckbox = HTMLTagsDetail::Value("CHECKBOX");
inline constexpr int32 kValueCircle = HTMLTagsDetail::Value("CIRCLE");
inline constexpr int32 kValueData = HTMLTagsDetail::Value("DATA");
inline constexpr int32 kValueDefault = HTMLTagsDetail::Value("DEFAULT");
inline constexpr int32 kValueGet = HTMLTagsDetail::Value("GET");
// The wrapping words HARD 15, PHYSICAL 26, SOFT 35 and VIRTUAL 40 each have a code of their own;
// the lookup merges no synonyms.
inline constexpr int32 kValueHard = HTMLTagsDetail::Value("HARD");
inline constexpr int32 kValueHidden = HTMLTagsDetail::Value("HIDDEN");
inline constexpr int32 kValueImage = HTMLTagsDetail::Value("IMAGE");
inline constexpr int32 kValueInput = HTMLTagsDetail::Value("INPUT");
inline constexpr int32 kValueLeft = HTMLTagsDetail::Value("LEFT");
inline constexpr int32 kValueMiddle = HTMLTagsDetail::Value("MIDDLE");
// NO is 21, OFF 24 and YES 41, so a keyword's code cannot be tested as true or false: NO is as
// nonzero as YES, and 0 means that the word was not found.
inline constexpr int32 kValueNo = HTMLTagsDetail::Value("NO");
inline constexpr int32 kValueNumber = HTMLTagsDetail::Value("NUMBER");
inline constexpr int32 kValueObject = HTMLTagsDetail::Value("OBJECT");
inline constexpr int32 kValueOff = HTMLTagsDetail::Value("OFF");
inline constexpr int32 kValuePassword = HTMLTagsDetail::Value("PASSWORD");
inline constexpr int32 kValuePhysical = HTMLTagsDetail::Value("PHYSICAL");
// 27, with POLYGON at 28; a test for this shape has to accept both. RECT has no such second entry,
// so RECTANGLE gives 0.
inline constexpr int32 kValuePoly = HTMLTagsDetail::Value("POLY");
inline constexpr int32 kValuePolygon = HTMLTagsDetail::Value("POLYGON");
inline constexpr int32 kValuePost = HTMLTagsDetail::Value("POST");
inline constexpr int32 kValueRadio = HTMLTagsDetail::Value("RADIO");
inline constexpr int32 kValueRect = HTMLTagsDetail::Value("RECT");
inline constexpr int32 kValueRef = HTMLTagsDetail::Value("REF");
inline constexpr int32 kValueReset = HTMLTagsDetail::Value("RESET");
inline constexpr int32 kValueRight = HTMLTagsDetail::Value("RIGHT");
inline constexpr int32 kValueSoft = HTMLTagsDetail::Value("SOFT");
inline constexpr int32 kValueSubmit = HTMLTagsDetail::Value("SUBMIT");
inline constexpr int32 kValueText = HTMLTagsDetail::Value("TEXT");
inline constexpr int32 kValueTextTop = HTMLTagsDetail::Value("TEXTTOP");
inline constexpr int32 kValueTop = HTMLTagsDetail::Value("TOP");
inline constexpr int32 kValueVirtual = HTMLTagsDetail::Value("VIRTUAL");
inline constexpr int32 kValueYes = HTMLTagsDetail::Value("YES");

// Binary search of entries 1 to count of a sorted table (byte order); the index, or 0.
int32 SearchToken(const char* name, const char* const* table, int32 count);

// The code of a name in any letter case, or 0 (also for an empty name).
int16 LookupTag(ZString name);
// Taken by value because the search needs an upper-case form while the caller's string has to stay
// as it was: align, Align and ALIGN all give 2. The result is an int32, but HasNumericValue takes
// an int16, which has room for every code up to 100.
int32 LookupAttribute(ZString name);
// 0 is also the answer for ordinary values such as 50%, so it means no keyword rather than a
// malformed value.
int32 LookupAttributeValue(ZString name);

// The name of a code; a closing tag's negated code names its tag.
const char* TagName(int32 code);
// Code 0 gives BAD and a code above 100 a fixed out-of-range text, so the result is never null. It
// points to constant storage and is not to be freed.
const char* AttributeName(uint32 code);
const char* AttributeValueName(uint32 code);

// Whether the attribute's value is read as a number (where no other rule for the
// attribute applies first).
bool HasNumericValue(int16 attribute);
