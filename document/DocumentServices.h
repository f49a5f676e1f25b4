#pragma once
// What the document layer calls but that is built above it or after it: the preferences,
// the program's texts, the glyphs of links, images and the selection, the platform's form
// controls, the content filter, the font-substitution store, the cache's visit history, the
// script interpreter and the connection manager's reference count. Each is installed at
// start-up; one that is missing leaves its feature out cleanly (a link or image adds
// nothing, a script does not run), never crashes.

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

class ConnectionManager;
class ContentFilter;
class Document;
class Glyph;
class InputGlyph;
class PageSelection;
class ZMessenger;

// How the font-substitution store knows a FONT FACE name.
enum class FontFaceMatch { None, Installed, Substituted };

struct DocumentServices {
    // The value of a bool preference, or the fallback when it is not installed.
    bool (*getBoolPreference)(const char* key, bool fallback) = nullptr;

    // The texts of an ISINDEX element.
    const char* searchableIndexText = "";
    const char* searchableKeywordsText = "";

    // New glyphs for links and inline images, owned by the caller.
    Glyph* (*newAnchor)(Document* document) = nullptr;
    Glyph* (*newAnchorEnd)(Document* document) = nullptr;
    Glyph* (*newImage)(ConnectionManager* manager, bool forceCache, ZMessenger* worker,
        Document* document) = nullptr;
    PageSelection* (*newSelection)() = nullptr;
    // The content filter's rules for a host, owned by the caller, or null.
    ContentFilter* (*buildFilterList)(const char* host) = nullptr;

    // Installed, substituted (substitute set to the family to use) or unknown.
    FontFaceMatch (*matchFontFace)(const char* name, ZString* substitute) = nullptr;
    // Whether the cache has seen the URL.
    bool (*hasBeenVisited)(const char* url) = nullptr;
    // Runs script text in the document's script context.
    void (*executeScript)(Document* document, const char* text) = nullptr;
    // Runs a handler's text; false only when the handler answered false.
    bool (*evaluateHandler)(Document* document, const char* text) = nullptr;
    // A control for an INPUT, SELECT or TEXTAREA of the type (a TYPE value code, or the tag
    // code of SELECT), owned by the caller; null leaves the control to the document layer.
    InputGlyph* (*newInputControl)(int16 type, bool forceCache, ConnectionManager* manager, ZMessenger* worker,
        Document* document) = nullptr;
    // Adds delta to the manager's reference count.
    void (*referenceManager)(ConnectionManager* manager, int32 delta) = nullptr;
};

// Replaces every service at once; what is installed must outlive its use.
void InstallDocumentServices(const DocumentServices& services);
DocumentServices GetDocumentServices();
// The preference through the installed reader, else the fallback.
bool GetBoolPreference(const char* key, bool fallback);
