#pragma once
// The navigator object (identity, Java flag, MIME types) and the HTML-wrapping methods of
// strings.

#include "kits/scriptease/ScriptEase.h"

// One MIME type handed in by the document; `next` links a list.
struct SEMimeType {
    SEMimeType* next;
    const char* description;
    const char* suffixes;
    const char* type;
};

void AddNavigatorNatives(jseContext context);
void browserGeneralInfo(jseContext context, const char* appCodeName, const char* appName, const char* appVersion,
    bool javaEnabled, uint32 securityBits, const char* copyright);
void browserAddMimeType(jseContext context, SEMimeType* list);
