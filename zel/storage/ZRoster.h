#pragma once
// The roster of applications: finds the application that the MIME database prefers for a
// type (a file type, or the URL-handler type of a scheme) and launches it with arguments.
//
// An application is an executable file whose attribute "ZELOS:APP_SIG" holds its signature
// (a MIME string). The roster looks for it in the application folders: a ':'-separated list
// given to the constructor, else the folders of the environment variable PATH. Launching
// runs the executable directly with posix_spawn, never through a shell, so no character of
// an argument has any meaning beyond being part of that argument.
//
// The program reaches the roster through Current(), so that tests can install one of their
// own.

#include <string>

#include "zel/support/Errors.h"

class ZMessage;
struct entry_ref;

// The attribute that names an application file's signature.
inline constexpr char kAppSignatureAttrName[] = "ZELOS:APP_SIG";

// The types under which applications register as handlers of URL schemes.
inline constexpr char Z_URL_FTP[] = "application/x-vnd.Zel.URL.ftp";
inline constexpr char Z_URL_NEWS[] = "application/x-vnd.Zel.URL.news";
inline constexpr char Z_URL_NNTP[] = "application/x-vnd.Zel.URL.nntp";
inline constexpr char Z_URL_MAILTO[] = "application/x-vnd.Zel.URL.mailto";
inline constexpr char Z_URL_TELNET[] = "application/x-vnd.Zel.URL.telnet";
inline constexpr char Z_URL_GOPHER[] = "application/x-vnd.Zel.URL.gopher";
inline constexpr char Z_URL_RLOGIN[] = "application/x-vnd.Zel.URL.rlogin";
inline constexpr char Z_URL_TN3270[] = "application/x-vnd.Zel.URL.tn3270";
inline constexpr char Z_URL_WAIS[] = "application/x-vnd.Zel.URL.wais";

class ZRoster {
public:
    // `appFolders`: ':'-separated folders to search; null for those of PATH at each search.
    explicit ZRoster(const char* appFolders = nullptr);
    virtual ~ZRoster();
    ZRoster(const ZRoster&) = delete;
    ZRoster& operator=(const ZRoster&) = delete;

    // The roster in use: the one installed last, else a roster over PATH.
    static ZRoster* Current();
    // Installs `roster` (not owned; null goes back to the roster over PATH) and answers the
    // one installed before.
    static ZRoster* SetCurrent(ZRoster* roster);

    // The executable of the application preferred for `mimeType`. Z_ENTRY_NOT_FOUND when the
    // type names no preferred application or no such application is found.
    virtual status_t FindApp(const char* mimeType, entry_ref* app) const;
    // The first executable of the application folders whose signature equals `signature`,
    // ignoring letter case.
    virtual status_t FindAppBySignature(const char* signature, entry_ref* app) const;
    // Starts the application preferred for `mimeType` with the "argv" strings of `arguments`
    // as its argument vector (the executable's path alone when there are none). Z_OK once
    // the new process runs the application; the roster collects its exit.
    virtual status_t Launch(const char* mimeType, const ZMessage* arguments) const;

private:
    status_t FindInFolder(const std::string& folder, const char* signature, entry_ref* app) const;
    std::string AppFolders() const;

    std::string mAppFolders;
    bool mUsePath;
};
