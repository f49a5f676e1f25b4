/*
 * Keeps the process's one jar in an atomic pointer, null until installed.
 */
#include "net/CookieJar.h"

#include <atomic>

namespace {

std::atomic<CookieJar*> sJar{nullptr};

}  // namespace

void CookieJar::Install(CookieJar* jar)
{
    sJar.store(jar);
}

CookieJar* CookieJar::Installed()
{
    return sJar.load();
}
