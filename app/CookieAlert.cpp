#include "app/CookieAlert.h"

#include "app/NetworkStores.h"
#include "zel/interface/Alert.h"

bool AskCookieAlert(const char* text, const char* acceptLabel, const char* rejectLabel)
{
    ZAlert* alert = new ZAlert("", text, acceptLabel, rejectLabel);
    alert->SetShortcut(1, Z_ESCAPE);
    // Any way of closing other than the accepting button rejects.
    return alert->Go() == 0;
}

void InstallCookieAlert()
{
    SetCookieQuestion(AskCookieAlert);
}
