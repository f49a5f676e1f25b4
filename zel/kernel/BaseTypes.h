#pragma once
// Fixed-width integer names, times and ids used throughout the platform layer and the program.

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;   // microseconds
typedef int64 off_t_z;     // byte offsets in files and streams
typedef uint32 type_code;  // four-character type codes ('CSTR', 'LONG', ...)
typedef int32 thread_id;
typedef int32 sem_id;

// A four-character code as an integer, the first character in the highest byte, so that
// 'CSTR' written as a multi-character literal and ZFourCC("CSTR") agree.
constexpr uint32 ZFourCC(const char (&code)[5])
{
    return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16) |
           (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

constexpr bigtime_t Z_INFINITE_TIMEOUT = INT64_MAX;
