#pragma once
// For targets that read files: a private KIRAVO_HOME, removed at exit, and the path at which
// the sidecar attribute store keeps a file's record.

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cinttypes>
#include <filesystem>
#include <string>
#include <vector>

#include "zel/storage/FindDirectory.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZPath.h"

// Never destroyed, so that it is still there when the folder is removed at exit. In memory
// where the machine has a shared-memory file system: every attribute write syncs to disk.
inline const std::string& FuzzHome()
{
    static const std::string& home = *[] {
        char inMemory[] = "/dev/shm/kiravo-fuzz-XXXXXX";
        char onDisk[] = "/tmp/kiravo-fuzz-XXXXXX";
        const char* madePath = mkdtemp(inMemory);
        if (!madePath)
            madePath = mkdtemp(onDisk);
        if (!madePath)
            abort();
        auto* made = new std::string(madePath);
        setenv("KIRAVO_HOME", made->c_str(), 1);
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzHome(), ignored);
        });
        return made;
    }();
    return home;
}

// Every attribute in the sidecar store, and damaged records set aside without a word.
inline void UseSidecarStoreQuietly()
{
    FuzzHome();
    set_attr_store_mode(AttrStoreMode::SidecarOnly);
    SidecarAttrStore::SetDamageReporter([](const char*, size_t) {});
}

inline std::string SidecarRecordPath(const std::string& file)
{
    struct stat st;
    ZPath settings;
    if (stat(file.c_str(), &st) != 0 || find_directory(Z_USER_SETTINGS_DIRECTORY, &settings) != Z_OK)
        abort();
    char name[64];
    snprintf(name, sizeof(name), "%" PRIx64 "-%" PRIx64, uint64(st.st_dev), uint64(st.st_ino));
    std::string folder = std::string(settings.Path()) + "/zel/attributes";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

// Writes the bytes as the file's record and removes the records set aside before, so that
// damaged inputs do not pile up. The birth time is made nothing, which any node takes, so
// that the store reads what it is given.
inline void PlantSidecarRecord(const std::string& file, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t i = 8; i < 20 && i < bytes.size(); i++)
        bytes[i] = 0;
    std::string record = SidecarRecordPath(file);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(record.substr(0, record.rfind('/')), ignored)) {
        if (entry.path().filename().string().find(".damaged") != std::string::npos)
            std::filesystem::remove(entry.path(), ignored);
    }
    FILE* out = fopen(record.c_str(), "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0)
        abort();
}
