#pragma once
// Debug-print hooks called throughout the program. They print nothing; the format attribute
// keeps every call's arguments checked all the same.

__attribute__((format(printf, 1, 2))) inline void pprint(const char*, ...) {}

// For verbose output, such as a buffer that failed to grow.
__attribute__((format(printf, 1, 2))) inline void pprintBig(const char*, ...) {}
