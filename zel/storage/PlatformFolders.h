#pragma once
// The storage kit's own folders (the MIME database, attributes kept apart from their files,
// staged files) live in "zel" under the user settings folder, private to the user.

#include <string>

#include "zel/storage/FindDirectory.h"
#include "zel/support/Errors.h"

// `path` = <settings>/zel/<name>, made (mode 0700) when missing and asked for.
status_t platform_folder(const char* name, std::string* path, ZCreateFolder create = ZCreateFolder::Yes);
