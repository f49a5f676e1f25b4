/*
 * Exercises ZMessenger against real loopers running on their own threads. A sender either blocks
 * until a reply message is filled in, or names a handler that receives the reply later on another
 * looper's thread. Where a test depends on timing, it first parks the looper's thread in a
 * BlockingHandler, so that later messages stay queued. The tests end their loopers by quitting
 * them, not by deleting them.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"
#include "tests/zel/app/TestLoopers.h"
#include "zel/app/ZMessenger.h"

namespace {

// Answers 'ping' with 'pong' carrying the request's "value" doubled; ignores the rest.
class Responder : public ZLooper {
public:
    Responder() : ZLooper("responder") {}
    void MessageReceived(ZMessage* message) override
    {
        // Returning without SendReply leaves the sender to the automatic reply, which a later test
        // relies on.
        if (message->what != 'ping')
            return;
        ZMessage reply('pong');
        reply.AddInt32("value", message->GetInt32("value", 0) * 2);
        message->SendReply(&reply);
    }
};

}  // namespace

TEST(Messenger, SynchronousSendWaitsForTheReply)
{
    auto* responder = new Responder();
    responder->Run();
    ZMessenger messenger(responder);
    ZMessage request('ping');
    request.AddInt32("value", 21);
    ZMessage reply;
    // Passing a reply message makes the call block until the answer is in it: 21 goes out, 42
    // comes back.
    ASSERT_EQ(messenger.SendMessage(&request, &reply), Z_OK);
    EXPECT_EQ(reply.what, uint32('pong'));
    EXPECT_EQ(reply.GetInt32("value", 0), 42);
    responder->PostMessage(Z_QUIT_REQUESTED);
}

TEST(Messenger, UnansweredMessageGetsAnAutomaticReply)
{
    auto* responder = new Responder();
    responder->Run();
    ZMessenger messenger(responder);
    ZMessage reply;
    // The status is Z_OK even though nobody answered; only the reply's code tells the two cases
    // apart.
    ASSERT_EQ(messenger.SendMessage('ignr', &reply), Z_OK);
    EXPECT_EQ(reply.what, uint32(Z_NO_REPLY));
    responder->PostMessage(Z_QUIT_REQUESTED);
}

TEST(Messenger, MessagesQueuedAtQuitAreAnsweredAutomatically)
{
    auto* looper = new ZLooper("quitting");
    BlockingHandler blocker;
    looper->AddHandler(&blocker);
    looper->SetPreferredHandler(&blocker);
    looper->Run();
    // Keeps the looper's thread inside the blocker, so 'wait' can only queue behind it.
    looper->PostMessage('busy');
    ASSERT_TRUE(blocker.WaitUntilEntered());

    struct Args {
        ZMessenger target;
        ZMessage reply;
        // Starts as an error, so the final check passes only if the send really returned Z_OK.
        std::atomic<status_t> status{Z_ERROR};
    } args{ZMessenger(nullptr, looper), ZMessage()};
    thread_id sender = spawn_thread(
        [](void* data) -> status_t {
            auto* a = static_cast<Args*>(data);
            a->status = a->target.SendMessage('wait', &a->reply);
            return Z_OK;
        },
        "sync sender", Z_NORMAL_PRIORITY, &args);
    resume_thread(sender);
    EXPECT_TRUE(WaitUntil([&] { return looper->CountQueuedMessages() >= 1; })) << "'wait' never arrived";

    // Quit from another thread while the looper is still busy, so 'wait' is never handled.
    thread_id quitter = spawn_thread(
        [](void* data) -> status_t {
            static_cast<ZLooper*>(data)->Quit();
            return Z_OK;
        },
        "quitter", Z_NORMAL_PRIORITY, looper);
    resume_thread(quitter);
    // Probes until the port refuses them. Releasing the blocker before that could let the looper
    // dispatch 'wait'.
    EXPECT_TRUE(WaitUntil([&] { return looper->PostMessage('prob') == Z_BAD_PORT_ID; })) << "the port never closed";
    blocker.Release();
    // Both threads must end before the results are read, and before args, which the sender uses,
    // leaves the stack.
    wait_for_thread(quitter, nullptr);
    wait_for_thread(sender, nullptr);
    EXPECT_EQ(args.status.load(), Z_OK);
    EXPECT_EQ(args.reply.what, uint32(Z_NO_REPLY));
}

TEST(Messenger, AsynchronousReplyReachesTheReplyHandler)
{
    auto* responder = new Responder();
    responder->Run();
    auto* asker = new RecordingLooper();
    asker->Run();
    ZMessage request('ping');
    request.AddInt32("value", 5);
    // With a handler as second argument the call does not wait for the answer, which arrives on
    // the asker's thread.
    ASSERT_EQ(ZMessenger(responder).SendMessage(&request, &asker->mRecorder), Z_OK);
    ASSERT_TRUE(asker->mRecorder.WaitFor(1));
    EXPECT_EQ(asker->mRecorder.Messages()[0].what, uint32('pong'));
    responder->PostMessage(Z_QUIT_REQUESTED);
    asker->PostMessage(Z_QUIT_REQUESTED);
}

TEST(Messenger, ReplyTimeOutAndSelfSendAreErrors)
{
    auto* looper = new ZLooper("slow");
    BlockingHandler blocker;
    looper->AddHandler(&blocker);
    looper->SetPreferredHandler(&blocker);
    looper->Run();
    ZMessage reply;
    ZMessage request('slow');
    // A null handler addresses the looper's preferred handler, here the blocker.
    EXPECT_EQ(ZMessenger(nullptr, looper).SendMessage(&request, &reply, Z_INFINITE_TIMEOUT, 2000), Z_TIMED_OUT);
    // The looper must leave the blocker before it can reach 'go  '.
    blocker.Release();

    // Sends synchronously from the very thread that would have to answer, so waiting could never
    // end.
    struct SelfSender : ZHandler {
        std::atomic<status_t> status{Z_OK};
        sem_id done = create_sem(0, "done");
        ~SelfSender() override { delete_sem(done); }
        void MessageReceived(ZMessage*) override
        {
            ZMessage answer;
            status = ZMessenger(Looper()).SendMessage('self', &answer);
            release_sem(done);
        }
    } selfSender;
    // The looper is running by now, so its handlers are changed under its lock.
    ASSERT_TRUE(looper->Lock());
    looper->AddHandler(&selfSender);
    looper->Unlock();
    looper->PostMessage('go  ', &selfSender);
    ASSERT_EQ(acquire_sem_etc(selfSender.done, 1, Z_RELATIVE_TIMEOUT, 5'000'000), Z_OK);
    EXPECT_EQ(selfSender.status.load(), Z_MESSAGE_TO_SELF);

    // Both handlers live on this stack and are detached before they are destroyed.
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&blocker);
    looper->RemoveHandler(&selfSender);
    looper->Quit();
}

TEST(Messenger, InvalidTargetsAreReported)
{
    status_t status = Z_OK;
    // This handler belongs to no looper, so there is nothing to deliver to.
    ZHandler loose("loose");
    ZMessenger toLoose(&loose, nullptr, &status);
    EXPECT_EQ(status, Z_BAD_HANDLER);
    EXPECT_FALSE(toLoose.IsValid());
    EXPECT_EQ(toLoose.SendMessage('none'), Z_BAD_PORT_ID);
    EXPECT_FALSE(ZMessenger().IsValid());
    EXPECT_FALSE(ZMessenger("application/x-vnd.nobody").IsValid());
}
