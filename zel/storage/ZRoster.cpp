/*
 * Finds the application for a MIME type and starts it. Launch takes the type's preferred
 * signature, searches a colon-separated list of folders for an executable file whose signature
 * attribute matches, and spawns that path. Nothing is cached, so each search reads the folders
 * again. Current gives the installed roster, or a static one when none is installed.
 */
#include "zel/storage/ZRoster.h"

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"
#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZMimeType.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZPath.h"

extern char** environ;

namespace {

std::atomic<ZRoster*> sInstalled{nullptr};

ZRoster& PathRoster()
{
    static ZRoster roster;
    return roster;
}

bool IsExecutableFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a program counts. The regular file test keeps out
    // folders, which can also pass X_OK.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool HasSignature(const std::string& path, const char* signature)
{
    char found[Z_MIME_TYPE_LENGTH];
    ZNode node(path.c_str());
    // One byte is kept back for the NUL, as the stored value may lack one. A node that failed to
    // open gives a negative size here and so does not match.
    ssize_t size = node.ReadAttr(kAppSignatureAttrName, Z_MIME_STRING_TYPE, 0, found, sizeof(found) - 1);
    if (size <= 0)
        return false;
    found[size] = '\0';
    return strcasecmp(found, signature) == 0;
}

status_t CollectExit(void* data)
{
    pid_t child = pid_t(intptr_t(data));
    // A signal can interrupt the wait; giving up then would leave the child a zombie.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Z_OK;
}

// A launched application is not waited for, but its exit is collected, so that it leaves
// no zombie behind.
void CollectExitLater(pid_t child)
{
    // The process id travels in the pointer value itself, so there is nothing to allocate or free.
    thread_id collector = spawn_thread(CollectExit, "launched app exit", Z_LOW_PRIORITY,
                                       reinterpret_cast<void*>(intptr_t(child)));
    if (collector >= 0)
        resume_thread(collector);
}

// The pointers are borrowed from `arguments` and `path`, which must outlive the vector. The
// caller's strings are used as they are, the first becoming argv[0]; the path fills that place
// only when there are none.
std::vector<char*> ArgumentVector(const ZMessage* arguments, const char* path)
{
    std::vector<char*> argv;
    const char* argument = nullptr;
    for (int32 i = 0; arguments && arguments->FindString("argv", i, &argument) == Z_OK; ++i)
        argv.push_back(const_cast<char*>(argument));
    if (argv.empty())
        argv.push_back(const_cast<char*>(path));
    // posix_spawn finds the end of the list by this null.
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Null means the folders of PATH, read at each search; an empty string means no folders at all.
ZRoster::ZRoster(const char* appFolders) : mAppFolders(appFolders ? appFolders : ""), mUsePath(!appFolders)
{
}

ZRoster::~ZRoster()
{
    ZRoster* self = this;
    // Clears the pointer only if it still names this roster, so destroying one that has been
    // replaced leaves its successor installed.
    sInstalled.compare_exchange_strong(self, nullptr);
}

ZRoster* ZRoster::Current()
{
    ZRoster* roster = sInstalled.load();
    return roster ? roster : &PathRoster();
}

ZRoster* ZRoster::SetCurrent(ZRoster* roster)
{
    ZRoster* previous = sInstalled.exchange(roster);
    return previous ? previous : &PathRoster();
}

status_t ZRoster::FindApp(const char* mimeType, entry_ref* app) const
{
    char signature[Z_MIME_TYPE_LENGTH];
    ZMimeType type(mimeType);
    if (type.GetPreferredApp(signature) != Z_OK)
        return Z_ENTRY_NOT_FOUND;
    return FindAppBySignature(signature, app);
}

status_t ZRoster::FindAppBySignature(const char* signature, entry_ref* app) const
{
    if (!signature || !app)
        return Z_BAD_VALUE;
    std::string folders = AppFolders();
    size_t start = 0;
    // Earlier folders win. In "/bin::/opt" the ends fall at 4, 5 and 10: the empty piece at 5 is
    // skipped, and start becomes 11, past the size of 10, which ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        if (end > start && FindInFolder(folders.substr(start, end - start), signature, app) == Z_OK)
            return Z_OK;
        start = end + 1;
    }
    return Z_ENTRY_NOT_FOUND;
}

status_t ZRoster::FindInFolder(const std::string& folder, const char* signature, entry_ref* app) const
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return Z_ENTRY_NOT_FOUND;
    status_t status = Z_ENTRY_NOT_FOUND;
    while (dirent* entry = readdir(dir)) {
        std::string path = folder + "/" + entry->d_name;
        // The cheaper tests come first, as HasSignature has to open the file.
        if (entry->d_name[0] != '.' && IsExecutableFile(path) && HasSignature(path, signature)) {
            status = ZEntry(path.c_str()).GetRef(app);
            // Leaves the loop rather than the method, so that closedir still runs.
            break;
        }
    }
    closedir(dir);
    return status;
}

std::string ZRoster::AppFolders() const
{
    if (!mUsePath)
        return mAppFolders;
    const char* path = getenv("PATH");
    return path ? path : "";
}

status_t ZRoster::Launch(const char* mimeType, const ZMessage* arguments) const
{
    entry_ref app;
    status_t status = FindApp(mimeType, &app);
    if (status != Z_OK)
        return status;
    ZPath path(&app);
    if (path.InitCheck() != Z_OK)
        return path.InitCheck();
    std::vector<char*> argv = ArgumentVector(arguments, path.Path());
    pid_t child;
    // The error is the return value, not errno. The path is used directly, with no search of PATH,
    // and the child gets this program's environment.
    int error = posix_spawn(&child, path.Path(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return Z_LAUNCH_FAILED;
    CollectExitLater(child);
    return Z_OK;
}
