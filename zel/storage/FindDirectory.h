#pragma once
// The user's well-known folders.
//
//   Z_USER_DIRECTORY           $KIRAVO_HOME when set, else $HOME (the user's home)
//   Z_USER_SETTINGS_DIRECTORY  $KIRAVO_HOME/config/settings when KIRAVO_HOME is set, else
//                              $XDG_CONFIG_HOME (when absolute), else ~/.config
//   Z_SYSTEM_TEMP_DIRECTORY    $TMPDIR (when absolute), else /tmp
//
// The environment is read at every call, so a test that sets KIRAVO_HOME is obeyed at once.

#include "zel/support/Errors.h"

class ZPath;

enum directory_which {
    Z_USER_DIRECTORY,
    Z_USER_SETTINGS_DIRECTORY,
    Z_SYSTEM_TEMP_DIRECTORY,
};

enum class ZCreateFolder { No, Yes };

// With ZCreateFolder::Yes a missing folder is made (with its missing parents, mode 0700).
status_t find_directory(directory_which which, ZPath* path, ZCreateFolder create = ZCreateFolder::No);
