#pragma once
// The file in which the sidecar store keeps one node's attributes. Little-endian:
//
//   "ZATR"        magic
//   uint32        version, 1
//   int64 uint32  the node's birth time (seconds, nanoseconds); 0 0 when unknown
//   uint32        number of attributes
//   per attribute, in the order they were first written:
//     uint16 name length, the name's bytes (no NUL), uint32 type code, uint32 size, data
//
// The birth time tells a record from one left by an earlier node whose number was reused.
// Where the file system reports no birth time, the birth fields hold a digest of the node's
// file handle instead (nanoseconds kHandleStamp), which changes with a reused number too.

#include <string>
#include <utility>
#include <vector>

#include "zel/storage/AttrBackend.h"

struct SidecarRecord {
    int64 birthSeconds = 0;
    uint32 birthNanoseconds = 0;
    std::vector<std::pair<std::string, AttrValue>> attributes;

    std::vector<uint8> Encode() const;
    // Z_BAD_DATA for anything but a whole, well-formed record; `record` is then unchanged.
    static status_t Decode(const uint8* bytes, size_t size, SidecarRecord* record);
    // What can still be read of a damaged record: its birth time and the attributes before
    // the damage (a repeated name keeps its first value). Nothing when the header is damaged.
    static SidecarRecord Salvage(const uint8* bytes, size_t size);

    AttrValue* Find(const std::string& name);
};

// The nanoseconds of a birth time that is really a file-handle digest; no birth time has it.
constexpr uint32 kHandleStamp = 0xFFFFFFFF;

// Records larger than this are refused as damaged.
constexpr size_t kMaxSidecarRecordSize = 64 * 1024 * 1024;
