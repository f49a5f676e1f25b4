#pragma once
// The page's alert, confirm and prompt shown as the interface kit's alerts, titled
// "JavaScript". Each blocks the calling thread (the script's) until the user answers.

#include "script/ScriptHost.h"

// Sets the host's dialog hooks, leaving its other hooks as they are.
void AddScriptDialogs(ScriptHost* host);
// Adds the dialogs to the host already installed. Call at start-up, after any
// InstallScriptHost that would replace the whole host.
void InstallScriptDialogs();

// The hooks themselves. "OK" alone; "OK" and "Cancel" (Cancel the default), true for "OK";
// "Cancel" and "OK" (OK the default) with a field holding `result`: true with the field's
// text in `result` for "OK", false and `result` untouched otherwise.
void ShowScriptAlert(const char* message);
bool ShowScriptConfirm(const char* message);
bool ShowScriptPrompt(const char* message, ZString* result);
