#pragma once
// Where a damaged file is set aside: beside it as "<name>.damaged", or "<name>.damaged-N"
// (N from 2) when earlier ones lie there, which are kept.

#include <string>

#include "zel/support/SupportDefs.h"

// The first of those names that is free.
std::string AsidePath(const std::string& path);
// Renames the file to AsidePath(path); the new path goes to *aside when that is given.
status_t SetAside(const std::string& path, std::string* aside = nullptr);
