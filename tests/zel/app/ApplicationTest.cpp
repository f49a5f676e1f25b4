#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"

namespace {

// Records the order of its hooks and quits once it is ready.
class HookRecorder : public ZApplication {
public:
    HookRecorder() : ZApplication("application/x-vnd.Zel-test") {}

    void ArgvReceived(int32 argc, char** argv) override
    {
        events.push_back("argv");
        for (int32 i = 0; i < argc; i++)
            arguments.push_back(argv[i]);
    }
    void ReadyToRun() override
    {
        events.push_back("ready");
        PostMessage('more');
        PostMessage(Z_QUIT_REQUESTED);
    }
    void MessageReceived(ZMessage* message) override
    {
        if (message->what == 'more')
            events.push_back("more");
    }
    bool QuitRequested() override
    {
        events.push_back("quit?");
        if (refuseOnce && quitAsks++ == 0) {
            PostMessage(Z_QUIT_REQUESTED);
            return false;
        }
        return true;
    }

    std::vector<std::string> events;
    std::vector<std::string> arguments;
    bool refuseOnce = false;
    int quitAsks = 0;
};

}  // namespace

TEST(Application, RunDeliversArgumentsThenReadyAndReturnsAfterQuit)
{
    HookRecorder application;
    const char* argv[] = {"kiravo", "http://example.test/", "page.html"};
    application.SetArgs(3, argv);
    EXPECT_EQ(ZApplication::Current(), &application);
    EXPECT_EQ(application.Run(), find_thread(nullptr));
    EXPECT_EQ(application.events, (std::vector<std::string>{"argv", "ready", "more", "quit?"}));
    EXPECT_EQ(application.arguments, (std::vector<std::string>{"kiravo", "http://example.test/", "page.html"}));
}

TEST(Application, NoArgumentsMeansNoArgvReceived)
{
    HookRecorder application;
    const char* argv[] = {"kiravo"};
    application.SetArgs(1, argv);
    application.Run();
    EXPECT_EQ(application.events, (std::vector<std::string>{"ready", "more", "quit?"}));
}

TEST(Application, RefusedQuitKeepsTheLoopRunning)
{
    HookRecorder application;
    application.refuseOnce = true;
    application.Run();
    EXPECT_EQ(application.events, (std::vector<std::string>{"ready", "more", "quit?", "quit?"}));
}

TEST(Application, MessengerBySignatureAndQuitFromAnotherThread)
{
    struct Waiting : ZApplication {
        Waiting() : ZApplication("application/x-vnd.Zel-waiting") {}
        void ReadyToRun() override
        {
            thread_id quitter = spawn_thread(
                [](void*) -> status_t {
                    ZMessenger bySignature("application/x-vnd.zel-WAITING");
                    if (!bySignature.IsValid())
                        return Z_ERROR;
                    ZApplication::Current()->Quit();
                    return Z_OK;
                },
                "quitter", Z_NORMAL_PRIORITY, nullptr);
            resume_thread(quitter);
            mQuitter = quitter;
        }
        thread_id mQuitter = -1;
    } application;
    application.Run();
    status_t result = Z_ERROR;
    wait_for_thread(application.mQuitter, &result);
    EXPECT_EQ(result, Z_OK);
}
