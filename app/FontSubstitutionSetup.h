#pragma once
// Starts and stops the process's font substitution store with the application's texts,
// and answers the document builder's face questions from it.

#include "document/DocumentServices.h"

class ZLooper;
class ZMessage;
class ZString;

void StartFontSubstitution(ZLooper* looper);
void StopFontSubstitution();
// Hands a folder notice to the store; notices for other stores are ignored.
void HandFontSubstitutionNotice(ZMessage* notice);
FontFaceMatch MatchFontFace(const char* face, ZString* substitute);
