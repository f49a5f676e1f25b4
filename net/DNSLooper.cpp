#include "net/DNSLooper.h"

#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>

#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/ZString.h"

namespace {

// Never destroyed: transfer threads may still look names up while the process exits.
struct ResolverState {
    std::mutex lock;
    ZString lastName;
    uint32 lastAddress = 0;
    ZMessenger looper;
    bool running = false;
};

ResolverState& State()
{
    static ResolverState* state = new ResolverState;
    return *state;
}

std::atomic<int32> sLookups{0};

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
    if (message->FindString("host", &host) == Z_OK && host && *host)
        address = Resolve(host);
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
    for (addrinfo* entry = answer; entry && address == 0; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            address = ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    }
    freeaddrinfo(answer);
    return address;
}

uint32 DNSLooper::GetHostByName(const char* name)
{
    ResolverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!name || !*name || !state.running)
        return 0;
    if (state.lastAddress != 0 && state.lastName == name)
        return state.lastAddress;
    ZMessage request(kResolveHost);
    request.AddString("host", name);
    ZMessage reply;
    int32 address = 0;
    if (state.looper.SendMessage(&request, &reply) != Z_OK || reply.what != kResolvedHost ||
        reply.FindInt32("addr", &address) != Z_OK)
        address = 0;
    state.lastName = name;
    state.lastAddress = uint32(address);
    return uint32(address);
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
    state.looper.SendMessage(Z_QUIT_REQUESTED);
    state.looper = ZMessenger();
    state.running = false;
    state.lastName = "";
    state.lastAddress = 0;
}

int32 DNSLooper::LookupCount()
{
    return sLookups.load();
}
