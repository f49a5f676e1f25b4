/*
 * Answers host-name questions from a small shared memory or, failing that, by a message to one
 * looper thread that does the blocking lookup. GetHostByName checks the remembered answer and
 * recent failures under the lock, lets go of it to wait for the reply, then takes it again to
 * record the outcome. An address of 0 stands for failure throughout. Start has to run first, since
 * without a running looper every question gets 0.
 */
#include "net/DNSLooper.h"

#include <arpa/inet.h>
#include <deque>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>

#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/kernel/Clock.h"
#include "zel/support/ZString.h"

namespace {

struct FailedName {
    ZString name;
    bigtime_t until = 0;
};

// Never destroyed: transfer threads may still look names up while the process exits.
struct ResolverState {
    std::mutex lock;
    ZString lastName;
    uint32 lastAddress = 0;
    std::deque<FailedName> failed;  // oldest first
    ZMessenger looper;
    bool running = false;

    // The caller holds the lock. An entry expires the moment now reaches until, and is removed so
    // that the name is looked up again.
    bool FailedRecently(const char* name, bigtime_t now)
    {
        for (auto entry = failed.begin(); entry != failed.end(); ++entry) {
            if (entry->name != name)
                continue;
            if (now < entry->until)
                return true;
            failed.erase(entry);
            return false;
        }
        return false;
    }

    // The old entry for the name goes first, so names stay unique and the newest failure sits at
    // the back. With 16 names held, a 17th pushes out the front one.
    void RememberFailure(const char* name, bigtime_t now)
    {
        for (auto entry = failed.begin(); entry != failed.end(); ++entry) {
            if (entry->name == name) {
                failed.erase(entry);
                break;
            }
        }
        if (int32(failed.size()) >= DNSLooper::kFailedNamesKept)
            failed.pop_front();
        failed.push_back(FailedName{ZString(name), now + DNSLooper::kFailureMemory});
    }
};

ResolverState& State()
{
    static ResolverState* state = new ResolverState;
    return *state;
}

std::atomic<int32> sLookups{0};
std::atomic<DNSLooper::Lookup> sLookup{nullptr};

}  // namespace

DNSLooper::DNSLooper() : ZLooper("DNS Resolver", 14, 100) {}

void DNSLooper::MessageReceived(ZMessage* message)
{
    if (message->what != kResolveHost) {
        ZLooper::MessageReceived(message);
        return;
    }
    sLookups++;
    const char* host = nullptr;
    uint32 address = 0;
    if (message->FindString("host", &host) == Z_OK && host && *host) {
        Lookup lookup = sLookup.load();
        address = lookup ? lookup(host) : Resolve(host);
    }
    if (address == 0) {
        message->SendReply(kResolveFailed);
        return;
    }
    ZMessage reply(kResolvedHost);
    reply.AddInt32("addr", int32(address));
    message->SendReply(&reply);
}

uint32 DNSLooper::Resolve(const char* name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &answer) != 0 || !answer)
        return 0;
    uint32 address = 0;
    // The first IPv4 entry with a non-zero address wins and ends the loop.
    for (addrinfo* entry = answer; entry && address == 0; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            address = ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    }
    freeaddrinfo(answer);
    return address;
}

uint32 DNSLooper::GetHostByName(const char* name)
{
    if (!name || !*name)
        return 0;
    ResolverState& state = State();
    ZMessenger looper;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        if (!state.running)
            return 0;
        if (state.lastAddress != 0 && state.lastName == name)
            return state.lastAddress;
        if (state.FailedRecently(name, ZCurrentClock().Now()))
            return 0;
        looper = state.looper;
    }
    // The lookup runs without the lock, so remembered answers stay at hand meanwhile.
    ZMessage request(kResolveHost);
    request.AddString("host", name);
    ZMessage reply;
    int32 address = 0;
    // A timeout counts as a failure like a refusal, so the next callers get 0 at once instead of
    // waiting again.
    if (looper.SendMessage(&request, &reply, Z_INFINITE_TIMEOUT, kAnswerWait) != Z_OK ||
        reply.what != kResolvedHost || reply.FindInt32("addr", &address) != Z_OK)
        address = 0;
    std::lock_guard<std::mutex> lock(state.lock);
    // Stop may have run during the wait; the answer still serves this caller but must not refill
    // the cleared memory.
    if (!state.running)
        return uint32(address);
    if (address == 0) {
        state.RememberFailure(name, ZCurrentClock().Now());
    } else {
        state.lastName = name;
        state.lastAddress = uint32(address);
    }
    return uint32(address);
}

void DNSLooper::SetLookup(Lookup lookup)
{
    sLookup.store(lookup);
}

void DNSLooper::Start()
{
    ResolverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.running)
        return;
    auto* looper = new DNSLooper;
    looper->Run();
    state.looper = ZMessenger(looper);
    state.running = true;
}

void DNSLooper::Stop()
{
    ResolverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.running)
        return;
    // A caller that copied the messenger before this may still be waiting; it checks running again
    // when it returns.
    state.looper.SendMessage(Z_QUIT_REQUESTED);
    state.looper = ZMessenger();
    state.running = false;
    state.lastName = "";
    state.lastAddress = 0;
    state.failed.clear();
}

int32 DNSLooper::LookupCount()
{
    return sLookups.load();
}
