// The high-resolution timer: event mode on a virtual-time tick source (exact), plus smoke tests
// of the real ticker thread and of thread mode with generous bounds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/Clock.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"

using namespace nemrix;

namespace {

// Runs the Qt events pending on the calling thread. Event-mode ticks wait as queued events, so
// advancing the tick source alone makes no handler call; a test sees the calls only after pumping.
void Pump() { QCoreApplication::processEvents(); }

// Puts the timer on virtual time. Advancing the source moves the fake clock and queues the ticks
// that fall due, Pump delivers them, and the two vectors keep what came out: call times in
// callsAtMs, exception texts in reports.
class HiTimerTest : public ::testing::Test {
protected:
    HiTimerTest() {
        SetApplicationExceptionHandler([this](std::exception_ptr e) {
            try {
                // An exception_ptr cannot be read directly, so it is thrown again here to reach
                // its text. The application handler receives what a timer handler lets escape.
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                reports.push_back(ex.what());
            }
        });
    }
    // The installed handler captures this, so it has to be removed before the fixture goes away.
    ~HiTimerTest() override { SetApplicationExceptionHandler(nullptr); }

    // An event-mode timer of the given period whose handler records the virtual time of each call.
    std::unique_ptr<TKitHiTimer> MakeTimer(uint32_t interval) {
        auto timer = std::make_unique<TKitHiTimer>();
        // A new timer is in thread mode, where real time would decide the ticks; event mode takes
        // them from the fake source. The timer is returned disabled, so each test chooses the
        // moment it is armed.
        timer->SetUseThread(false);
        timer->SetInterval(interval);
        // The clock is read when the handler runs, not when the tick fell due: a tick due at 1 but
        // pumped at 3 is recorded as 3. Dividing by 1000000 turns the counter into milliseconds.
        timer->SetOnTimer([this](QObject*) { callsAtMs.push_back(clock.PerformanceCounter() / 1000000); });
        return timer;
    }

    // The order of these members matters. The source keeps the address of the clock, and each
    // scope refers to the object declared before it; destruction runs in reverse, so a scope ends
    // while its object still exists.
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    FakeTickSource source{&clock, 1, 1000000};
    ScopedTickSource scopedSource{source};
    std::vector<int64_t> callsAtMs;
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(HiTimerTest, StartsInThreadModeWithItsDefaults) {
    TKitHiTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_TRUE(timer.UseThread());
    EXPECT_TRUE(timer.Synchronize());
    EXPECT_EQ(timer.ThreadPriority(), TThreadPriority::tpNormal);
    EXPECT_FALSE(timer.Armed());
    // The limits are those of the installed tick source, here the 1 and 1000000 given to the
    // fixture's source.
    EXPECT_EQ(timer.MinPeriod(), 1u);
    EXPECT_EQ(timer.MaxPeriod(), 1000000u);
}

// Out-of-range values are moved to the nearest limit, not refused: with a range of 2 to 5000, 0
// becomes 2 and 5001 becomes 5000. The test stays outside the fixture because it needs its own
// range.
TEST(HiTimerInterval, IsClampedToTheTickSourcesPeriodRange) {
    FakeTickSource source(nullptr, 2, 5000);
    ScopedTickSource scoped(source);
    struct Case {
        uint32_t set;
        uint32_t stored;
    };
    for (Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{300, 300}, Case{5000, 5000}, Case{5001, 5000},
                   Case{0xFFFFFFFFu, 5000}}) {
        // A new timer for each case keeps the previously stored interval from influencing the
        // result.
        TKitHiTimer timer;
        timer.SetInterval(c.set);
        EXPECT_EQ(timer.Interval(), c.stored) << "set " << c.set;
    }
}

// The early return compares the raw argument with the stored interval, before clamping. Setting 5
// over 5 does nothing, while 0 over a stored 1 differs, is clamped to 1 and arms again. That makes
// two starts, for 1 and for 0, and each replaces the former event, so one stays live.
TEST_F(HiTimerTest, SettingTheStoredIntervalDoesNotReArmButAClampedEqualOneDoes) {
    auto timer = MakeTimer(5);
    timer->SetEnabled(true);
    const int starts = source.StartCount();
    timer->SetInterval(5);
    EXPECT_EQ(source.StartCount(), starts);
    timer->SetInterval(1);
    timer->SetInterval(0);  // clamped to 1, the stored value: re-armed all the same
    EXPECT_EQ(timer->Interval(), 1u);
    EXPECT_EQ(source.StartCount(), starts + 2);
    EXPECT_EQ(source.LiveEvents(), 1);
}

// Arming needs both conditions, in either order: here the timer is enabled first and the handler
// arms it later. Taking the handler away disarms it without touching Enabled.
TEST_F(HiTimerTest, TicksOnlyWithEnabledAndAHandler) {
    TKitHiTimer timer;
    timer.SetUseThread(false);
    timer.SetInterval(1);
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.Armed());
    // These 3 ms pass unarmed and must not be made up for later, hence 3 calls below and not 6.
    source.AdvanceMs(3);
    Pump();

    int calls = 0;
    timer.SetOnTimer([&](QObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++calls;
    });
    EXPECT_TRUE(timer.Armed());
    source.AdvanceMs(3);
    Pump();
    EXPECT_EQ(calls, 3);

    timer.SetOnTimer(nullptr);
    EXPECT_FALSE(timer.Armed());
    EXPECT_EQ(source.LiveEvents(), 0);
}

// Waiting ticks are not merged into one: 20 ms at a period of 2 ms give ten calls, even though a
// single Pump delivers them all.
TEST_F(HiTimerTest, TicksQueuedWhileTheGuiThreadIsBusyAreAllDelivered) {
    auto timer = MakeTimer(2);
    timer->SetEnabled(true);
    source.AdvanceMs(20);  // ten ticks wait in the queue
    EXPECT_TRUE(callsAtMs.empty());
    Pump();
    EXPECT_EQ(callsAtMs.size(), 10u);
}

// Ticks that arrive while the handler is still running are discarded, not postponed. The call at 1
// advances the clock to 6, so the ticks at 2 to 6 are lost and the next call comes at 7.
TEST_F(HiTimerTest, AHandlerThatProcessesEventsDropsTheTicksMeanwhile) {
    auto timer = MakeTimer(1);
    int dropsSeen = 0;
    timer->SetOnTimer([&](QObject*) {
        callsAtMs.push_back(clock.PerformanceCounter() / 1000000);
        // Only the first call does the long work; later ones just record their time.
        if (callsAtMs.size() > 1) return;
        for (int i = 0; i < 5; ++i) {  // 5 ms of work that keeps the window responsive
            source.AdvanceMs(1);
            Pump();
            // Counts finished rounds, which proves the inner loop ran to its end; the dropped
            // ticks themselves show in callsAtMs.
            ++dropsSeen;
        }
    });
    timer->SetEnabled(true);
    source.AdvanceMs(1);
    Pump();
    EXPECT_EQ(dropsSeen, 5);
    EXPECT_EQ(callsAtMs, (std::vector<int64_t>{1}));  // no nested call
    Pump();
    EXPECT_EQ(callsAtMs.size(), 1u);  // and no catch-up
    source.AdvanceMs(1);
    Pump();
    EXPECT_EQ(callsAtMs, (std::vector<int64_t>{1, 7}));
}

// Switching off also invalidates ticks that were queued but not yet delivered. The clock stands at
// 6 when the timer is enabled again, so the new event first ticks at 7.
TEST_F(HiTimerTest, DisablingStopsTheTicksIncludingQueuedOnes) {
    auto timer = MakeTimer(1);
    timer->SetEnabled(true);
    source.AdvanceMs(3);
    timer->SetEnabled(false);
    Pump();
    source.AdvanceMs(3);
    Pump();
    EXPECT_TRUE(callsAtMs.empty());
    EXPECT_EQ(source.LiveEvents(), 0);
    EXPECT_FALSE(timer->Armed());

    timer->SetEnabled(true);  // a new event: ticks again from now
    source.AdvanceMs(1);
    Pump();
    EXPECT_EQ(callsAtMs, (std::vector<int64_t>{7}));
}

// The new period counts from the change, not from the last tick: re-armed at 4 with 10 ms, the
// timer calls at 14. The four ticks already queued belong to the replaced event and make no call.
TEST_F(HiTimerTest, ChangingTheIntervalReplacesTheEventAndIgnoresItsQueuedTicks) {
    auto timer = MakeTimer(1);
    timer->SetEnabled(true);
    source.AdvanceMs(4);  // four ticks of the old event queued
    timer->SetInterval(10);
    ASSERT_EQ(source.LiveEvents(), 1);
    Pump();
    EXPECT_TRUE(callsAtMs.empty());
    source.AdvanceMs(10);
    Pump();
    EXPECT_EQ(callsAtMs, (std::vector<int64_t>{14}));
}

TEST_F(HiTimerTest, ASlowStepThatSwitchesItsTimerOffAndOnAgainGetsOneCallPerTick) {
    auto timer = MakeTimer(1);
    TKitHiTimer* t = timer.get();
    timer->SetOnTimer([&](QObject*) {
        callsAtMs.push_back(clock.PerformanceCounter() / 1000000);
        // With the event stopped, the 3 ms spent below produce no ticks at all, and enabling again
        // starts a full period from the end of the step.
        t->SetEnabled(false);
        source.AdvanceMs(3);  // messages processed around the step
        Pump();
        t->SetEnabled(true);
    });
    timer->SetEnabled(true);
    for (int i = 0; i < 3; ++i) {
        source.AdvanceMs(1);
        Pump();
    }
    // tick at 1, the handler runs until 4 and re-arms: the next tick falls at 5, then at 9
    EXPECT_EQ(callsAtMs, (std::vector<int64_t>{1, 5, 9}));
    // Repeated switching inside the handler must not pile up events.
    EXPECT_EQ(source.LiveEvents(), 1);
}

// Each failing call reaches the application handler only once per arming: three calls throw, one
// report arrives. The exception neither stops the timer nor suppresses the following calls.
TEST_F(HiTimerTest, AFailingHandlerIsReportedOnceAndTheTimerKeepsTicking) {
    auto timer = MakeTimer(1);
    int calls = 0;
    timer->SetOnTimer([&](QObject*) {
        ++calls;
        throw std::runtime_error("step failed");
    });
    timer->SetEnabled(true);
    source.AdvanceMs(3);
    Pump();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(reports, (std::vector<std::string>{"step failed"}));

    timer->SetEnabled(false);
    timer->SetEnabled(true);  // armed afresh: the next failure is reported again
    source.AdvanceMs(2);
    Pump();
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(reports.size(), 2u);
}

// Enabled is stored even though arming throws, so the timer ends up enabled but unarmed. A later
// change that arms again, such as a new interval, then succeeds without another SetEnabled.
TEST_F(HiTimerTest, NoEventAvailableRaisesOutOfResourcesAndLeavesItUnarmed) {
    auto timer = MakeTimer(1);
    source.SetExhausted(true);
    try {
        timer->SetEnabled(true);
        FAIL() << "no exception";
    } catch (const EOutOfResources& e) {
        // The message is compared byte by byte in a single-byte encoding, where \xFC is the u with
        // umlaut.
        EXPECT_STREQ(e.what(), "Nicht gen\xFCgend Timer verf\xFCgbar");
    }
    EXPECT_TRUE(timer->Enabled());
    EXPECT_FALSE(timer->Armed());
    source.SetExhausted(false);
    timer->SetInterval(2);
    EXPECT_TRUE(timer->Armed());
}

// Enabling and both changes of mode could each arm the timer; at design time none of them may,
// although a handler is set.
TEST_F(HiTimerTest, NothingTicksAtDesignTime) {
    auto timer = MakeTimer(1);
    timer->SetDesigning(true);
    timer->SetEnabled(true);
    timer->SetUseThread(true);
    timer->SetUseThread(false);
    EXPECT_FALSE(timer->Armed());
    EXPECT_EQ(source.LiveEvents(), 0);
}

TEST_F(HiTimerTest, AHandlerMayStopOrFreeItsOwnTimer) {
    auto timer = MakeTimer(1);
    TKitHiTimer* raw = timer.get();
    int calls = 0;
    timer->SetOnTimer([&](QObject*) {
        ++calls;
        raw->SetEnabled(false);
        // The handler is cleared while it is running, and the two ticks still queued must find
        // nothing to call.
        raw->SetOnTimer(nullptr);  // how a recorder stops
    });
    timer->SetEnabled(true);
    source.AdvanceMs(3);
    Pump();
    EXPECT_EQ(calls, 1);

    timer->SetOnTimer([&](QObject*) {
        ++calls;
        // The timer is destroyed in the middle of its own delivery, so the code that called the
        // handler must not touch the object after it returns.
        timer.reset();
    });
    timer->SetEnabled(true);
    source.AdvanceMs(3);  // three ticks queued, the first frees the timer
    Pump();
    Pump();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(source.LiveEvents(), 0);
}

TEST_F(HiTimerTest, FreeingAnArmedTimerDropsItsQueuedTicks) {
    auto timer = MakeTimer(1);
    timer->SetEnabled(true);
    source.AdvanceMs(3);
    timer.reset();
    Pump();
    EXPECT_TRUE(callsAtMs.empty());
    EXPECT_EQ(source.LiveEvents(), 0);
}

// --- Real threads (generous bounds; correctness only, speed is measured by the benchmark)

TEST(HiTimerSystem, EventModeTicksInTheGuiThread) {
    // No fixture here: the timer runs on the system tick source and in real time.
    TKitHiTimer timer;
    EXPECT_EQ(timer.MinPeriod(), TKitSystemTickSource::kMinPeriodMs);
    timer.SetUseThread(false);
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 1u);
    int calls = 0;
    bool allInGui = true;
    timer.SetOnTimer([&](QObject*) {
        ++calls;
        // Once false, the flag stays false, so a single call on a wrong thread fails the test.
        allInGui = allInGui && QThread::currentThread() == qApp->thread();
    });
    timer.SetEnabled(true);
    // Waiting for a number of calls instead of a fixed time lets a slow machine take longer
    // without failing.
    EXPECT_TRUE(test::SpinUntil([&] { return calls >= 20; }, 10000));
    timer.SetEnabled(false);
    const int seen = calls;
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_EQ(calls, seen);
    EXPECT_TRUE(allInGui);
}

// With the defaults the ticks come from a worker thread, but Synchronize passes each call to the
// GUI thread. That is why a plain int and bool are enough here.
TEST(HiTimerThread, ACodeCreatedTimerRunsItsHandlerInTheGuiThread) {
    TKitHiTimer timer;  // UseThread and Synchronize untouched
    timer.SetInterval(2);
    int calls = 0;
    bool allInGui = true;
    timer.SetOnTimer([&](QObject*) {
        ++calls;
        allInGui = allInGui && QThread::currentThread() == qApp->thread();
    });
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Armed());
    EXPECT_TRUE(test::SpinUntil([&] { return calls >= 3; }, 10000));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
    const int seen = calls;
    for (int i = 0; i < 20; ++i) Pump();  // a call already queued is not made either
    EXPECT_EQ(calls, seen);
    EXPECT_TRUE(allInGui);
}

// Without Synchronize the handler runs on the worker itself, so everything it shares with the test
// is atomic. Reporting once per arming holds here too: five or more failures, one report.
TEST(HiTimerThread, WithoutSynchronizeTheHandlerRunsOnTheWorker) {
    std::atomic<int> reports{0};
    SetApplicationExceptionHandler([&](std::exception_ptr) { ++reports; });
    std::atomic<int> calls{0};
    std::atomic<bool> onWorker{true};
    {
        // The inner block ends the timer's life before the final checks and before the exception
        // handler is removed, while the captured counters still exist.
        TKitHiTimer timer;
        timer.SetSynchronize(false);
        timer.SetInterval(1);
        timer.SetThreadPriority(TThreadPriority::tpLower);
        timer.SetOnTimer([&](QObject*) {
            ++calls;
            if (QThread::currentThread() == qApp->thread()) onWorker = false;
            throw std::runtime_error("worker handler failed");
        });
        timer.SetEnabled(true);
        EXPECT_TRUE(test::SpinUntil([&] { return calls >= 5 && reports >= 1; }, 10000));
        timer.SetEnabled(false);
        const int seen = calls;
        for (int i = 0; i < 20; ++i) Pump();
        EXPECT_EQ(calls.load(), seen);
    }  // freed while its worker may still be waking: it makes no further call
    for (int i = 0; i < 20; ++i) Pump();
    SetApplicationExceptionHandler(nullptr);
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(reports.load(), 1);
}
