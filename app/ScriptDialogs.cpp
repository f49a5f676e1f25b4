/*
 * Connects the script host's three dialog hooks to modal alerts, turning the button index that Go
 * returns into the answer a script gets.
 */
#include "app/ScriptDialogs.h"

#include "app/PromptAlert.h"
#include "app/Strings.h"

namespace {

// "OK" is the first button of the confirm alert, unlike the prompt, where it is second.
constexpr int32 kConfirmOKIndex = 0;

}  // namespace

void ShowScriptAlert(const char* message)
{
    (new ZAlert(kJavaScriptDialogTitle, message, kOKButtonTitle))->Go();
}

bool ShowScriptConfirm(const char* message)
{
    // Closing the alert without a button answers -1: not "OK".
    return (new ZAlert(kJavaScriptDialogTitle, message, kOKButtonTitle, kCancelButtonTitle))->Go() == kConfirmOKIndex;
}

bool ShowScriptPrompt(const char* message, ZString* result)
{
    // PromptAlert writes the field's text back even on Cancel, so it gets a copy.
    ZString text = *result;
    if ((new PromptAlert(message, &text))->Go() != PromptAlert::kOKIndex)
        return false;
    *result = text;
    return true;
}

void AddScriptDialogs(ScriptHost* host)
{
    host->alert = ShowScriptAlert;
    host->confirm = ShowScriptConfirm;
    host->prompt = ShowScriptPrompt;
}

void InstallScriptDialogs()
{
    ScriptHost host = GetScriptHost();
    AddScriptDialogs(&host);
    InstallScriptHost(host);
}
