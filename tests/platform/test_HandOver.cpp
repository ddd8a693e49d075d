// The hand-over queue to the GUI thread: calls from threads of our own run in the GUI thread, each
// sender's calls in the order sent; from the GUI thread a call runs at once; a key's queued calls
// can be dropped; what a call captures is freed in the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/HandOver.h"

namespace nemrix::platform {
namespace {

// The application object lives in the GUI thread, so its thread is the reference to compare with.
bool OnGuiThread() { return QThread::currentThread() == qApp->thread(); }

TEST(HandOverQueue, CallsFromOtherThreadsRunInTheGuiThreadInEachSendersOrder) {
    THandOverQueue* queue = THandOverQueue::ForCurrentThread();
    // A queue is returned here because the test runs in the GUI thread; the sender threads below
    // get nullptr from the same call.
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(THandOverQueue::ForApplication(), queue);

    constexpr int kSenders = 4;
    constexpr int kCalls = 500;
    // The map and the flag need no lock: the sender threads only capture references to them, and
    // the posted calls touch them in the GUI thread alone.
    std::map<int, std::vector<int>> seen;  // GUI thread only
    bool allInGui = true;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&, sender] {
            EXPECT_EQ(THandOverQueue::ForCurrentThread(), nullptr);
            for (int i = 0; i < kCalls; ++i) {
                queue->Post(nullptr, [&, sender, i] {
                    allInGui = allInGui && OnGuiThread();
                    seen[sender].push_back(i);
                });
            }
        });
    }
    // The GUI thread is blocked here, so Post must return without waiting for its call to run, or
    // the join would never end. Once it is done, all 2000 calls have been posted.
    for (std::thread& sender : senders) sender.join();
    EXPECT_TRUE(test::SpinUntil([&] {
        size_t total = 0;
        for (const auto& [sender, calls] : seen) total += calls.size();
        return total == size_t(kSenders * kCalls);
    }));
    EXPECT_TRUE(allInGui);
    for (const auto& [sender, calls] : seen) {
        // Order is promised per sender only; calls of different senders may interleave in any way.
        for (int i = 0; i < kCalls; ++i) ASSERT_EQ(calls[size_t(i)], i) << "sender " << sender;
    }
}

TEST(HandOverQueue, FromTheGuiThreadACallRunsAtOnce) {
    THandOverQueue* queue = THandOverQueue::ForCurrentThread();
    ASSERT_NE(queue, nullptr);
    int calls = 0;
    // No events are processed between Post and the check, so a count of 1 means that the call ran
    // inside Post.
    queue->Post(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(PostToApplication([&] { ++calls; }));
    EXPECT_EQ(calls, 2);
}

TEST(HandOverQueue, DiscardDropsTheQueuedCallsOfOneKey) {
    THandOverQueue* queue = THandOverQueue::ForCurrentThread();
    ASSERT_NE(queue, nullptr);
    int dropped = 0;
    int kept = 0;
    int keyA = 0;
    int keyB = 0;
    // The keys count by their addresses; their values are not used. Posts alternate, so Discard
    // has to pick the calls of keyA from between those of keyB.
    std::thread sender([&] {
        for (int i = 0; i < 3; ++i) {
            queue->Post(&keyA, [&] { ++dropped; });
            queue->Post(&keyB, [&] { ++kept; });
        }
    });
    sender.join();
    // All six calls are still queued at this point, because the GUI thread has been in join and
    // has processed no events.
    queue->Discard(&keyA);
    EXPECT_TRUE(test::SpinUntil([&] { return kept == 3; }));
    // Ten more rounds give a call that escaped Discard the chance to run and be counted.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(dropped, 0);
}

TEST(HandOverQueue, WhatACallCapturesIsFreedInTheGuiThread) {
    THandOverQueue* queue = THandOverQueue::ForCurrentThread();
    ASSERT_NE(queue, nullptr);
    struct Capture {
        Capture(std::atomic<int>* inGui, std::atomic<int>* all) : freedInGui(inGui), freed(all) {}
        std::atomic<int>* freedInGui;
        std::atomic<int>* freed;
        ~Capture() {
            // This counter goes up before the total, so once the total reads 20 the GUI count is
            // final too.
            if (OnGuiThread()) ++*freedInGui;
            ++*freed;
        }
    };
    std::atomic<int> freedInGui{0};
    std::atomic<int> freed{0};
    std::thread sender([&] {
        for (int i = 0; i < 20; ++i) {
            // The sender's own reference ends with each round while the GUI thread still waits in
            // join. The copy held by the queue is thus the last one, and where it is dropped
            // decides which thread runs the destructor.
            auto capture = std::make_shared<Capture>(&freedInGui, &freed);
            queue->Post(nullptr, [capture] {});
        }
    });
    sender.join();
    EXPECT_TRUE(test::SpinUntil([&] { return freed == 20; }));
    EXPECT_EQ(freedInGui.load(), 20);
}

}  // namespace
}  // namespace nemrix::platform
