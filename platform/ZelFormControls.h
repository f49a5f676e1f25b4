#pragma once
// The page's form controls on the screen: the maker the document layer calls for each
// INPUT, SELECT and TEXTAREA, installed among the document services at start-up. Types
// with no control of their own here (FILE, HIDDEN) stay with the document layer.

#include "zel/support/SupportDefs.h"

class ConnectionManager;
class Document;
class InputGlyph;
class ZMessenger;
struct DocumentServices;

// The program's texts the controls show; they must outlive the controls.
struct FormControlTexts {
    const char* submitLabel = nullptr;
    const char* resetLabel = nullptr;
    const char* buttonLabel = nullptr;
};

// Sets the services' control maker and keeps the texts.
void InstallFormControls(DocumentServices& services, const FormControlTexts& texts);
FormControlTexts GetFormControlTexts();

InputGlyph* NewZelInputControl(int16 type, bool forceCache, ConnectionManager* manager, ZMessenger* worker,
    Document* document);
