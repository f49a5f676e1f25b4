// Any text as an Internet date, as servers send them in headers and cookies: a date that
// is read writes back as a date that reads as the same second.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zel/support/InternetDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    int64 seconds = ParseInternetDate(text.c_str());
    if (seconds < -1)
        abort();
    // The last second of 9999 is the latest a date can be written as.
    constexpr int64 kLastWritable = 253402300799;
    if (seconds >= 0 && seconds <= kLastWritable) {
        ZString written = FormatInternetDate(seconds);
        if (ParseInternetDate(written.String()) != seconds)
            abort();
    }
    return 0;
}
