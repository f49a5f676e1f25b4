#pragma once
// Resources and version information belong to the running program's own file: only that
// file has them.

class ZFile;

// Whether `file` is open on the executable of this process.
bool is_running_image(const ZFile* file);
