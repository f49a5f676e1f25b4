#pragma once
// A bounded wait in real time for another thread's progress that nothing announces. It never
// reads the process clock, so it works the same while a virtual clock is installed; the test
// checks the answer, so a state that never comes fails the test instead of hanging it.

#include <chrono>
#include <thread>

// Polls `done` every millisecond until it holds or `limit` has passed; answers whether it holds.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
