#pragma once
// The file types of the program's own settings files (content filters, site passwords, font
// substitutions), for the MIME table to install in the platform's MIME database.

#include "foundation/MimeType.h"

inline constexpr int32 kOwnFileTypeCount = 3;
extern const MimeFileTypeDescription kOwnFileTypes[kOwnFileTypeCount];

// Hands the types to the MIME table, with this program as their preferred application.
// Called at start-up, before the table is first used.
void RegisterOwnFileTypes();
