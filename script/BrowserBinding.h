#pragma once
// The browser object model's core: the library of natives registered in every context, the
// entry points a document calls (InstallBrowserBinding hands them to the document layer),
// and the error printer. The window and document objects are built in WindowObject.cpp and
// DocumentObject.cpp, the time-outs in BrowserTimeout.cpp.

#include "kits/scriptease/ScriptEase.h"

struct BrowserWindow;
class BrowserTimeout;
class Document;
struct ScriptMimeRow;

// Hands the entry points below to the document layer, with the program's version texts
// and its list of handled content types (both must outlive the program's use).
void InstallBrowserBinding(const char* longVersion, const char* version, const ScriptMimeRow* mimeTypes);

void InitializeInternalLib_BrowserLib(jseContext context);
void browserInitWindow(jseContext context, BrowserWindow* window, int isFrame, const char* frameName, int frameIndex,
    BrowserWindow* parent);
void browserTermWindow(jseContext context, BrowserWindow* window);
jseVariable browserWindowObject(jseContext context, BrowserWindow* window);
// The result as a variable of the caller's, or null when the text failed.
jseVariable browserInterpret(jseContext context, BrowserWindow* window, const char* text);
jseVariable browserEventHandler(jseContext context, const char* name, BrowserWindow* window, const char* text,
    jseVariable owner);
void browserUpdate(jseContext context, BrowserWindow* window, jseVariable object);
void browserSetDocumentVariable(jseContext context, jseVariable object, Document* document);
// Prints "JavaScript error: %s\n" to standard output.
void browserErrorMessageFunc(jseContext context, const char* message);
