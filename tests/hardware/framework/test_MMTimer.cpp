// The periodic frame timer: defaults, restarts, stops from inside the handler, waiting for a
// running handler, a failed start; stepped with the fake tick source.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hardware/framework/MMTimer.h"
#include "uikit/KitTimer.h"

namespace nemrix {
namespace {

// Drives a periodic timer from a fake tick source whose clock moves only in AdvanceMs, so the tick
// counts can be worked out exactly and no test waits for real time. The fixture installs its
// source before a test body builds a timer, and that timer is gone again before the source is.
// Handlers run on the thread that advances the source, which is why the waiting test needs a
// second thread. The last test leaves the fixture out and runs against the real source.
class MMTimerTest : public ::testing::Test {
protected:
    MMTimerTest() : scope_(source) {}
    FakeTickSource source;

private:
    // Declared after source because it takes a reference to it: the source is built first and
    // destroyed last.
    ScopedTickSource scope_;
};

TEST_F(MMTimerTest, NewTimerIsIdleAndIntervalRestartsOnlyWhileEnabled) {
    TMMTimer timer;
    int ticks = 0;
    timer.SetOnTimer([&](TMMTimer&) { ++ticks; });
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 100u);
    EXPECT_EQ(timer.Resolution(), 10u);
    EXPECT_EQ(source.StartCount(), 0);

    timer.SetInterval(50);
    timer.SetResolution(1);
    EXPECT_EQ(source.StartCount(), 0);
    EXPECT_EQ(source.LiveEvents(), 0);

    timer.SetEnabled(true);
    EXPECT_EQ(source.LiveEvents(), 1);
    // With a 50 ms period, 100 ms give ticks at 50 and 100.
    source.AdvanceMs(100);
    EXPECT_EQ(ticks, 2);

    timer.SetInterval(30);  // restart with the new period
    EXPECT_EQ(source.StartCount(), 2);
    EXPECT_EQ(source.LiveEvents(), 1);
    // The restart counts 30 ms periods from here: 30, 60 and 90 add three ticks to the two before.
    source.AdvanceMs(90);
    EXPECT_EQ(ticks, 5);
    timer.SetEnabled(true);  // starting while running: still one event
    EXPECT_EQ(source.LiveEvents(), 1);

    timer.SetEnabled(false);
    EXPECT_EQ(source.LiveEvents(), 0);
    source.AdvanceMs(1000);
    EXPECT_EQ(ticks, 5);
}

TEST_F(MMTimerTest, DisablingFromInsideTheHandlerEndsTheTicking) {
    TMMTimer timer;
    int ticks = 0;
    timer.SetOnTimer([&](TMMTimer& sender) {
        ++ticks;
        sender.SetEnabled(false);
    });
    timer.SetEnabled(true);
    // Ten default periods of 100 ms pass, but the handler stops the timer in the first, so the
    // other nine must not tick.
    source.AdvanceMs(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    // And it starts again afterwards.
    timer.SetEnabled(true);
    source.AdvanceMs(100);
    EXPECT_EQ(ticks, 2);
}

TEST_F(MMTimerTest, FailedStartRaisesAndStaysEnabled) {
    TMMTimer timer;
    source.SetExhausted(true);
    try {
        timer.SetEnabled(true);
        FAIL() << "no exception";
    } catch (const EMMTimer& e) {
        EXPECT_STREQ(e.what(), "Unable to start multimedia timer.");
    }
    // Enabled keeps what was asked for, Running tells whether ticks are coming; after a failed
    // start the two differ.
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
}

TEST_F(MMTimerTest, StopAndDestructionWaitForARunningHandler) {
    for (bool destroy : {false, true}) {
        auto timer = std::make_unique<TMMTimer>();
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, release = false;
        std::atomic<bool> finished{false};
        std::vector<int> buffer(16, 0);  // what the handler touches; freed right after the stop
        auto* data = &buffer;
        timer->SetOnTimer([&, data](TMMTimer&) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                entered = true;
                changed.notify_all();
                // Waiting gives the mutex up, so the main thread can set release while the handler
                // is still inside.
                changed.wait(lock, [&] { return release; });
            }
            // Sleeping outside the lock keeps the handler busy after its release, so a stop that
            // did not wait would come back with finished still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (*data)[3] = 7;
            finished = true;
        });
        timer->SetEnabled(true);
        // AdvanceMs returns only after the handler does. Called on this thread it would block
        // before the release below.
        std::thread tickThread([&] { source.AdvanceMs(100); });
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return entered; });
            release = true;
            changed.notify_all();
        }
        if (destroy) {
            timer.reset();
        } else {
            timer->SetEnabled(false);
        }
        EXPECT_TRUE(finished) << "returned before the handler";
        EXPECT_EQ(buffer[3], 7);
        // A thread that is still joinable when it is destroyed ends the program.
        tickThread.join();
    }
}

TEST(MMTimerSystemTest, TicksOnTheSourceThreadAndStopsFromInside) {
    TMMTimer timer;
    timer.SetInterval(1);
    std::atomic<int> ticks{0};
    std::atomic<bool> otherThread{false};
    const auto guiThread = std::this_thread::get_id();
    timer.SetOnTimer([&](TMMTimer& sender) {
        otherThread = std::this_thread::get_id() != guiThread;
        if (++ticks == 3) sender.SetEnabled(false);
    });
    timer.SetEnabled(true);
    // The loop gives up after 5000 sleeps, so a timer that never stops fails the test and does not
    // hang it.
    for (int i = 0; i < 5000 && timer.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(otherThread);
}

}  // namespace
}  // namespace nemrix
