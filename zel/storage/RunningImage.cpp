/*
 * Compares device and inode numbers, so a different path to the executable still matches.
 */
#include "zel/storage/RunningImage.h"

#include <sys/stat.h>

#include "zel/storage/ZFile.h"

bool is_running_image(const ZFile* file)
{
    struct stat own, given;
    return file && file->GetStat(&given) == Z_OK && stat("/proc/self/exe", &own) == 0 &&
           own.st_dev == given.st_dev && own.st_ino == given.st_ino;
}
