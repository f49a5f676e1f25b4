#pragma once
// An open file: a node whose bytes can be read and written. Open modes are in
// StorageDefs.h; a new file gets mode 0666 less the process's umask.

#include "zel/storage/ZNode.h"
#include "zel/support/DataIO.h"

class ZFile : public ZNode, public ZPositionIO {
public:
    ZFile() = default;
    ZFile(const char* path, uint32 openMode);
    ZFile(const entry_ref* ref, uint32 openMode);
    ZFile(const ZEntry* entry, uint32 openMode);
    ZFile(const ZDirectory* dir, const char* path, uint32 openMode);

    // A folder is refused with Z_IS_A_DIRECTORY whatever the mode.
    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t SetTo(const ZEntry* entry, uint32 openMode);
    status_t SetTo(const ZDirectory* dir, const char* path, uint32 openMode);
    void Unset() override;

    bool IsReadable() const;
    bool IsWritable() const;

    // Read and Write work at the file position (with Z_OPEN_AT_END every write appends).
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t ReadAt(off_t_z position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t_z position, const void* buffer, size_t size) override;
    off_t_z Seek(off_t_z position, int32 whence) override;
    off_t_z Position() const override;
    status_t SetSize(off_t_z size) override;
    status_t GetSize(off_t_z* size) const override;

private:
    status_t Open(const std::string& path, status_t resolved, uint32 openMode);

    uint32 mMode = 0;
};
