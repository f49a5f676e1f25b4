/*
 * Gives scripts the navigator object and the string methods that wrap text in HTML tags.
 * AddNavigatorNatives installs the native functions, while browserGeneralInfo and
 * browserAddMimeType fill the navigator object found under the context's original global. The two
 * sides meet in javaEnabledFlag, which browserGeneralInfo writes and navigator.javaEnabled() reads
 * on each call. A string method takes the text of its `this` value, puts the tags around it and
 * returns the result as a new string.
 */
#include "script/Navigator.h"

#include <string>

#include "script/BindingSupport.h"

namespace {

using namespace binding;

jseVariable NavigatorObject(jseContext context)
{
    return jseMember(context, OriginalGlobal(context), "navigator", jseTypeObject);
}

// Answers false until browserGeneralInfo has stored the flag: the lookup creates nothing, and a
// missing member fails the test before its value is read.
void JavaEnabled(jseContext context)
{
    jseVariable flag = jseMemberEx(context, NavigatorObject(context), "javaEnabledFlag", jseTypeBoolean,
        jseDontCreateMember);
    ReturnBoolean(context, flag && jseGetBoolean(context, flag));
}

void ReturnString(jseContext context, const std::string& text)
{
    jseVariable result = jseCreateVariable(context, jseTypeString);
    jsePutStringLength(context, result, text.data(), text.size());
    jseReturnVar(context, result);
    // This function made the variable, so it releases it, and only after jseReturnVar has taken
    // the result from it.
    jseDestroyVariable(context, result);
}

std::string OwnText(jseContext context)
{
    jseVariable self = jseCreateConvertedVariable(context, jseGetCurrentThisVariable(context), jseToString);
    // The text is copied into the std::string before the converted variable is destroyed; the
    // pointer from jseGetString is not used after that.
    std::string text = jseGetString(context, self, nullptr);
    jseDestroyVariable(context, self);
    return text;
}

// `open` must end just inside an attribute's opening quote, because the closing quote and bracket
// are added here: "abc".link("u") yields an A element with HREF "u" around abc.
std::string WithArgument(jseContext context, const char* open, const char* close)
{
    return std::string(open) + ArgumentText(context, 0).String() + "\">" + OwnText(context) + close;
}

std::string Wrapped(jseContext context, const char* tag)
{
    return std::string("<") + tag + ">" + OwnText(context) + "</" + tag + ">";
}

void Anchor(jseContext c) { ReturnString(c, WithArgument(c, "<A NAME=\"", "</A>")); }
void FontColor(jseContext c) { ReturnString(c, WithArgument(c, "<FONT COLOR=\"", "</FONT>")); }
void FontSize(jseContext c) { ReturnString(c, WithArgument(c, "<FONT SIZE=\"", "</FONT>")); }
void Link(jseContext c) { ReturnString(c, WithArgument(c, "<A HREF=\"", "</A>")); }
void Big(jseContext c) { ReturnString(c, Wrapped(c, "BIG")); }
void Blink(jseContext c) { ReturnString(c, Wrapped(c, "BLINK")); }
// <BOLD> is no tag: pages using bold() mean bold text.
void Bold(jseContext c) { ReturnString(c, Wrapped(c, "B")); }
void Fixed(jseContext c) { ReturnString(c, Wrapped(c, "TT")); }
void Italics(jseContext c) { ReturnString(c, Wrapped(c, "I")); }
void Small(jseContext c) { ReturnString(c, Wrapped(c, "SMALL")); }
void Strike(jseContext c) { ReturnString(c, Wrapped(c, "STRIKE")); }
void Sub(jseContext c) { ReturnString(c, Wrapped(c, "sub")); }
void Sup(jseContext c) { ReturnString(c, Wrapped(c, "sup")); }

// The two numbers of an entry are the fewest and the most arguments its function takes; the
// methods that read argument 0 ask for exactly one. The null entry ends the table and must stay
// last.
const jseFunctionDescription kNavigatorNatives[] = {
    {"String.prototype.anchor", Anchor, 1, 1, jseDontEnum, kNativeFlags},
    {"String.prototype.big", Big, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.blink", Blink, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.bold", Bold, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.fixed", Fixed, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.fontcolor", FontColor, 1, 1, jseDontEnum, kNativeFlags},
    {"String.prototype.fontsize", FontSize, 1, 1, jseDontEnum, kNativeFlags},
    {"String.prototype.italics", Italics, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.link", Link, 1, 1, jseDontEnum, kNativeFlags},
    {"String.prototype.small", Small, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.strike", Strike, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.sub", Sub, 0, 0, jseDontEnum, kNativeFlags},
    {"String.prototype.sup", Sup, 0, 0, jseDontEnum, kNativeFlags},
    {"navigator.javaEnabled", JavaEnabled, 0, 0, jseDontEnum, kNativeFlags},
    {nullptr, nullptr, 0, 0, 0, 0},
};

}  // namespace

void AddNavigatorNatives(jseContext context)
{
    jseAddLibrary(context, nullptr, kNavigatorNatives);
}

void browserGeneralInfo(jseContext context, const char* appCodeName, const char* appName, const char* appVersion,
    bool javaEnabled, uint32 securityBits, const char* copyright)
{
    jseTemporaryScope scope(context);
    jseVariable navigator = NavigatorObject(context);
    PutString(context, navigator, "appCodeName", appCodeName, jseReadOnly);
    PutString(context, navigator, "appName", appName, jseReadOnly);
    PutString(context, navigator, "appVersion", appVersion, jseReadOnly);
    // Kept under another name than the javaEnabled method, so that the two do not collide on
    // navigator.
    PutBoolean(context, navigator, "javaEnabledFlag", javaEnabled, jseReadOnly);
    PutNumber(context, navigator, "appSecurityBits", double(securityBits), jseReadOnly);
    PutString(context, navigator, "appCopyrightString", copyright, jseReadOnly);
    // Null parts count as empty, since a std::string cannot be built from a null pointer: "Code"
    // and "1.0" give "Code/1.0", "Code" and null give "Code/".
    std::string agent = std::string(appCodeName ? appCodeName : "") + "/" + (appVersion ? appVersion : "");
    PutString(context, navigator, "userAgent", agent.c_str(), jseReadOnly);
}

void browserAddMimeType(jseContext context, SEMimeType* list)
{
    jseTemporaryScope scope(context);
    jseVariable navigator = NavigatorObject(context);
    // Found again on a later call, so the types of several lists add up in one array.
    jseVariable types = jseMemberEx(context, navigator, "mimeTypes", jseTypeObject, jseDontCreateMember);
    if (!types) {
        jseVariable array = CreateNewObject(context, "Array");
        types = PutMember(context, navigator, "mimeTypes", array, 0);
    }
    for (SEMimeType* record = list; record; record = record->next) {
        // The type becomes a member name of the array, so a record without one, or with one
        // refused as a name, is left out.
        if (!record->type || !IsPageNameAllowed(record->type))
            continue;
        jseVariable object = CreateNewObject(context, "Object");
        PutString(context, object, "description", record->description, jseReadOnly);
        PutString(context, object, "suffixes", record->suffixes, jseReadOnly);
        PutString(context, object, "type", record->type, jseReadOnly);
        jseVariable plugin = jseMember(context, object, "enabledPlugin", jseTypeNull);
        jseConvert(context, plugin, jseTypeNull);
        // Asked before the type is stored, after which it would always be found. A new type in an
        // array of length 2 gets its named member and index 2; a type already there has its named
        // member replaced and gets no second index.
        bool known = jseMemberEx(context, types, record->type, jseTypeObject, jseDontCreateMember) != nullptr;
        PutMember(context, types, record->type, object, 0);
        if (!known) {
            long count = jseGetArrayLength(context, types, nullptr);
            jseAssign(context, jseIndexMemberEx(context, types, count, jseTypeObject, jseCreateVar), object);
        }
    }
}
