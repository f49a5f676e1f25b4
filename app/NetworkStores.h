#pragma once
// The cookie list and the saved site passwords as the application runs them: where their
// files lie (in the user settings folder, under the names of the strings unit) and their
// start and end with the application.

#include "net/BasicAuthFolder.h"
#include "zel/support/ZString.h"

class ZLooper;

// Asks the user the cookie question (the text, then the labels of the accepting and the
// rejecting button) and answers whether the first button was chosen; it waits for the
// answer. The windows install it once alerts can be shown; until then a cookie the
// preference says to ask about is rejected.
using CookieQuestion = bool (*)(const char* text, const char* acceptLabel, const char* rejectLabel);
void SetCookieQuestion(CookieQuestion question);

// The cookie file "Cookies" in the folder the disk cache uses for the preference
// "CacheLocation" `cacheLocation` (the default location when none is given): a platform path
// taken in this system's folders, an unusable one replaced by "Kiravo/NetCache" of the user
// settings folder, as the cache does. The folder is made when missing. Empty when no folder
// can be used.
ZString CookieFilePath(const char* cacheLocation);

// The password store's folder and key file in the user settings folder, its file type and
// attribute names, and the anonymous FTP log-on.
BasicAuthSettings PasswordStoreSettings();

// At start-up: lets the preference "CookieOption" decide about new cookies, reads the cookie file on the thread "Cookie init" (which stays registered
// with the thread registry after it ends), starts the password store on the application's
// looper, which must hand it the folder notices, and puts both behind the transfers' seams.
status_t StartNetworkStores(ZLooper* application, const char* cacheLocation);
// At quit: takes both from the seams, writes the cookie file back once it has been read,
// and ends the password store.
void StopNetworkStores();
