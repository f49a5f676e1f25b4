#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Counted.h"

namespace {

struct Probe : Counted {
    explicit Probe(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Probe() override { ++*destroyed; }
    std::atomic<int>* destroyed;
};

TEST(CountedTest, DereferencingAFreshObjectDeletesIt)
{
    std::atomic<int> destroyed = 0;
    Counted* object = new Probe(&destroyed);
    EXPECT_EQ(object->Dereference(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedTest, EveryReferenceKeepsItAlive)
{
    std::atomic<int> destroyed = 0;
    Counted* object = new Probe(&destroyed);
    object->Reference();
    object->Reference();
    EXPECT_EQ(object->Dereference(), 2);
    EXPECT_EQ(object->Dereference(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Dereference(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedTest, ThreadsTakingAndDroppingReferencesKeepTheCountExact)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> destroyed = 0;
    std::atomic<int> belowOne = 0;
    Counted* object = new Probe(&destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                object->Reference();
                object->Reference();
                if (object->Dereference() < 1)
                    ++belowOne;
                if (object->Dereference() < 1)
                    ++belowOne;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(belowOne, 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Dereference(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedTest, OnlyTheLastOfManyThreadsToDropDeletes)
{
    constexpr int kThreads = 8;
    std::atomic<int> destroyed = 0;
    std::atomic<int> sawZero = 0;
    Counted* object = new Probe(&destroyed);
    for (int t = 1; t < kThreads; ++t)
        object->Reference();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            if (object->Dereference() == 0)
                ++sawZero;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sawZero, 1);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
