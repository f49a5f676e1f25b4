/*
 * Runs openssl s_server as a child process that tests can connect to, freeze and kill. Start()
 * picks a port, launches the child and polls its log until it listens, and tries again with
 * another port if that fails. The log file is the one channel back from the child, used both for
 * readiness and for Log(). mPid is positive while there is a child to reap and -1 otherwise, and
 * the other methods rely on that.
 */
#include "tests/support/net/SSLTestServer.h"

#include <cerrno>
#include <csignal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kLaunchAttempts = 3;
// 1000 polls of 10 ms give each attempt about ten seconds, so three attempts end after roughly
// half a minute at worst.
constexpr int kReadyPolls = 1000;        // of 10 ms each: openssl starts in well under a second
constexpr useconds_t kReadyPollMicros = 10000;

}  // namespace

unsigned short FreeLoopbackPort()
{
    // Binding to port 0 lets the system choose a free port, which getsockname() then reads back.
    // The probe is closed before the server starts, so another process can take the port in
    // between. On failure the result is 0.
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    unsigned short port = 0;
    if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (probe >= 0)
        close(probe);
    return port;
}

SSLTestServer::SSLTestServer(const std::string& certFile, const std::string& keyFile,
                             std::vector<std::string> extraArguments)
    : mCertFile(certFile), mKeyFile(keyFile), mExtra(std::move(extraArguments))
{
}

SSLTestServer::~SSLTestServer()
{
    Kill();
}

bool SSLTestServer::Start()
{
    for (int attempt = 0; attempt < kLaunchAttempts; attempt++) {
        if (Launch() && WaitUntilAccepting())
            return true;
        Kill();  // most likely someone took the port in between: try another
    }
    return false;
}

bool SSLTestServer::Launch()
{
    mPort = FreeLoopbackPort();
    std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(mPort),
                                          "-cert", mCertFile, "-key", mKeyFile};
    arguments.insert(arguments.end(), mExtra.begin(), mExtra.end());
    // argv points into the strings of arguments, which therefore must not change or go away before
    // the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string log = mFolder.File("server.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, mFolder.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error joins the log after standard output has been opened onto it; the actions run
    // in the order they were added.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int spawned = posix_spawnp(&mPid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        mPid = -1;
    return spawned == 0;
}

// s_server prints "ACCEPT" once it listens; a server that exits (port taken) never will.
bool SSLTestServer::WaitUntilAccepting()
{
    for (int poll = 0; poll < kReadyPolls; poll++) {
        if (Log().find("ACCEPT") != std::string::npos)
            return true;
        int status;
        // A server that has exited is reaped by this call. Forgetting its id keeps Kill() from
        // signalling a process that may since have been given the same number.
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        usleep(kReadyPollMicros);
    }
    return false;
}

void SSLTestServer::Kill()
{
    // kill() with -1 would signal every process it may reach, so an absent child has to return
    // here.
    if (mPid <= 0)
        return;
    // SIGKILL also ends a child that Freeze() has stopped. The wait below then reaps it, starting
    // over when a signal interrupts it.
    kill(mPid, SIGKILL);
    int status;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR)
        ;
    mPid = -1;
}

void SSLTestServer::Freeze()
{
    if (mPid > 0)
        kill(mPid, SIGSTOP);
}

std::string SSLTestServer::Log() const
{
    return ReadTestFile(mFolder.File("server.log"));
}
