/*
 * Starts the opener as a child process and leaves a detached thread to wait for its end, so the
 * caller returns at once. Success means only that the process started; its exit status is dropped.
 */
#include "app/FolderShow.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

status_t ShowFolderInFileManager(const char* folder, const char* opener)
{
    if (!folder || !*folder || !opener || !*opener)
        return Z_BAD_VALUE;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets /dev/null as input, output and error, so it neither reads nor writes the
    // browser's own streams.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(opener), const_cast<char*>(folder), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, opener, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (spawned != 0)
        return spawned == ENOENT ? Z_ENTRY_NOT_FOUND : Z_ERROR;
    // The opener is reaped when it ends, so it never lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Z_OK;
}
