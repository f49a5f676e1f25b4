#pragma once
// What a document calls of the browser object model, which the script layer builds above
// the document layer and installs at start-up, with the texts of the navigator identity
// and the content types the browser shows itself. Without an installed binding no script
// context is made and no script runs.

#include "kits/scriptease/ScriptEase.h"
#include "zel/support/SupportDefs.h"

struct BrowserWindow;
class BrowserTimeout;
class Document;

// One content type of the browser's own; the list ends at a row with a null type.
struct ScriptMimeRow {
    const char* type;
    const char* description;
    const char* suffixes;
};

struct ScriptBinding {
    // Prints a script's error ("JavaScript error: %s\n").
    jsePrintErrorFunc printError = nullptr;
    // Registers the browser library in a new context.
    void (*registerLibrary)(jseContext context) = nullptr;
    // The navigator's identity: code name, name, version, Java, security bits, notice.
    void (*generalInfo)(jseContext context, const char* codeName, const char* name, const char* version,
        bool javaEnabled, uint32 securityBits, const char* notice) = nullptr;
    void (*addMimeType)(jseContext context, const ScriptMimeRow& row) = nullptr;
    void (*initWindow)(jseContext context, BrowserWindow* window, int isFrame, const char* frameName,
        int frameIndex, BrowserWindow* parent) = nullptr;
    void (*termWindow)(jseContext context, BrowserWindow* window) = nullptr;
    jseVariable (*windowObject)(jseContext context, BrowserWindow* window) = nullptr;
    // Runs the text with the window object as the global object; the result or null.
    jseVariable (*interpret)(jseContext context, BrowserWindow* window, const char* text) = nullptr;
    jseVariable (*eventHandler)(jseContext context, const char* name, BrowserWindow* window, const char* text,
        jseVariable owner) = nullptr;
    void (*update)(jseContext context, BrowserWindow* window, jseVariable object) = nullptr;
    void (*clearTimeout)(jseContext context, BrowserWindow* window, BrowserTimeout* timeout) = nullptr;
    // The document is going: its script object must no longer reach it.
    void (*forgetDocument)(Document* document) = nullptr;
    // Brings the document object's page arrays (forms, images, links) up to the page, before
    // a script or handler runs.
    void (*refreshPage)(jseContext context, jseVariable documentObject, Document* document) = nullptr;
    // The script object of a page object (a form, control, link or image), or null.
    jseVariable (*pageObject)(jseContext context, jseVariable documentObject, const void* record) = nullptr;

    // The CPU time one run of a page's script may take before it is stopped.
    bigtime_t cpuBudget = kDefaultScriptBudget;
    // The most a page's script heap may hold while its scripts run, in bytes.
    size_t heapLimit = kDefaultScriptHeapLimit;

    // The program's long version text (its first "©" becomes "&copy;") and version number.
    const char* longVersion = "";
    const char* version = "";
    const ScriptMimeRow* mimeTypes = nullptr;
};

// Replaces the whole binding; what is installed must outlive its use.
void InstallScriptBinding(const ScriptBinding& binding);
ScriptBinding GetScriptBinding();
