// Any bytes as a flattened message, as one arrives from another process or a file: a message
// that is read must flatten to the very same bytes, and every nested message in it must be
// readable in turn, down to the nesting limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zel/app/ZMessage.h"

namespace {

std::vector<char> Flat(const ZMessage& message)
{
    std::vector<char> bytes(size_t(message.FlattenedSize()));
    if (message.Flatten(bytes.data(), ssize_t(bytes.size())) != Z_OK)
        abort();
    return bytes;
}

void WalkNested(const ZMessage& message, int depth)
{
    if (depth > ZMessage::kMaxNesting)
        abort();
    for (int32 i = 0; i < message.CountNames(Z_MESSAGE_TYPE); i++) {
        const char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        if (message.GetInfo(Z_MESSAGE_TYPE, i, &name, &type, &count) != Z_OK || type != Z_MESSAGE_TYPE)
            abort();
        for (int32 item = 0; item < count; item++) {
            ZMessage nested;
            if (message.FindMessage(name, item, &nested) != Z_OK)
                abort();
            WalkNested(nested, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZMessage message;
    if (message.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != Z_OK) {
        if (message.CountNames(Z_ANY_TYPE) != 0)
            abort();
        return 0;
    }
    std::vector<char> flat = Flat(message);
    ZMessage again;
    if (again.Unflatten(flat.data(), ssize_t(flat.size())) != Z_OK || Flat(again) != flat)
        abort();
    WalkNested(message, 0);
    return 0;
}
