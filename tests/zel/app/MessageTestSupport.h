#pragma once
// Helpers shared by the message tests.

#include <vector>

#include "zel/app/ZMessage.h"

inline std::vector<char> FlatBytes(const ZMessage& message)
{
    std::vector<char> bytes(size_t(message.FlattenedSize()));
    if (message.Flatten(bytes.data(), ssize_t(bytes.size())) != Z_OK)
        bytes.clear();
    return bytes;
}

// Two messages are the same when code, names, order, types and every value agree, which is
// exactly when their flattened forms agree.
inline bool SameMessage(const ZMessage& a, const ZMessage& b)
{
    return FlatBytes(a) == FlatBytes(b);
}

inline int gRichPointerTarget;

// A message with one field of every type, some with several items, and a nested message.
inline ZMessage RichMessage()
{
    ZMessage inner('innr');
    inner.AddString("leaf", "inside");
    inner.AddInt64("big", -1234567890123LL);

    ZMessage message('rich');
    message.AddBool("flag", true);
    message.AddBool("flag", false);
    message.AddInt8("int8", -8);
    message.AddInt16("int16", -1600);
    message.AddInt32("int32", 32);
    message.AddInt32("int32", -2147483647 - 1);
    message.AddInt64("int64", 1LL << 40);
    message.AddFloat("float", 1.5f);
    message.AddDouble("double", -2.25);
    message.AddPointer("pointer", &gRichPointerTarget);
    message.AddPoint("point", ZPoint(3, 4));
    message.AddRect("rect", ZRect(1, 2, 30, 40));
    message.AddRef("ref", entry_ref(7, 8, "file name"));
    message.AddRef("ref", entry_ref(9, 10, nullptr));
    message.AddString("string", "first");
    message.AddString("string", "");
    message.AddString("string", "third, longer than eight bytes");
    message.AddMessage("message", inner);
    message.AddData("raw", 'RAWT', "\x01\x02\x03", 3);
    message.AddData("raw", 'RAWT', "\x04\x05\x06", 3);
    message.AddData("varying", 'VARY', "a", 1, false);
    message.AddData("varying", 'VARY', "bcdefghijk", 10, false);
    return message;
}
