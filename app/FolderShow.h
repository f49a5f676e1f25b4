#pragma once
// Shows a folder in the desktop's file manager. The folder goes to the opener as one
// argument of its own, never through a shell, so no character of its path can act as a
// command.

#include "zel/kernel/StatusCodes.h"
#include "zel/support/SupportDefs.h"

// Starts `opener` (looked up in PATH) with the folder as its only argument and does not
// wait for it; Z_OK once it has started, else the reason it could not start.
status_t ShowFolderInFileManager(const char* folder, const char* opener = "xdg-open");
