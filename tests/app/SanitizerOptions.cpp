// Under AddressSanitizer, allocations are recorded with their whole stacks: the TLS transfers
// of these tests leave OpenSSL's per-thread state behind a thread still ending at exit, and
// the leak suppressions that name the OpenSSL functions making it (tests/support/lsan.supp)
// match only when the stack reaches past OpenSSL's frames, which have no frame pointers.
// Other builds never call this.

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
