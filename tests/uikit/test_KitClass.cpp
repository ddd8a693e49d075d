// The kit's application object and timer pool on virtual-time ticks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uikit/KitClass.h"
#include "uikit/KitIniCtrl.h"
#include "uikit/KitStartup.h"
#include "uikit/KitSysQuery.h"

using namespace nemrix;

namespace {

// Drives the application object and its timer pool on a fake clock that moves when a test advances
// it. A tick goes from the source through the Qt event queue to the pool, which calls the handlers
// that are due, so time is advanced first and the queue drained after. The fixture starts the kit
// on that source and collects the exceptions that handlers let out. Tests that stop the kit start
// it again, because the fixture's destructor stops it once more. The instance test needs no
// fixture and builds application objects on a temporary folder.
void Pump() { QCoreApplication::processEvents(); }

// Fixed folders and a fixed name make the expected log and registry paths independent of the
// machine. Both folders end in a slash, so a file name can be appended directly.
class ProgramSystem : public TKitSystemSource {
public:
    std::string ProgramFolder() const override { return "/opt/nemrix/"; }
    std::string ProgramName() const override { return "nemrix"; }
    std::string ConfigFolder() const override { return "/home/ada/.config/NEMRIX/"; }
};

class KitAppTest : public ::testing::Test {
protected:
    KitAppTest() {
        // The pointer has to be rethrown to reach the message. An exception not derived from
        // std::exception would leave this handler again.
        SetApplicationExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                reports.push_back(ex.what());
            }
        });
        RegisterKitUnits();
        StartKit();
        app = KitApplication();
    }
    ~KitAppTest() override {
        StopKit();
        // The handler captures this fixture, so it is taken out before the members it writes to
        // are destroyed.
        SetApplicationExceptionHandler(nullptr);
    }
    // Moves virtual time on in pool pulses and delivers the ticks.
    void Pulses(int n) {
        // Draining the queue after each 50 ms step delivers one pulse before the next becomes due,
        // so handlers that read the clock see the time of their own pulse.
        for (int i = 0; i < n; ++i) {
            source.AdvanceMs(50);
            Pump();
        }
    }

    FakeTickSource source{nullptr, 1, 1000000};
    // Declared after the source and therefore destroyed before it. Both exist before the
    // constructor body runs, so StartKit already finds the fake source.
    ScopedTickSource scopedSource{source};
    // Fetched once in the constructor and not refreshed when a test stops and restarts the kit, so
    // it must not be used after a StopKit.
    TKitApplication* app = nullptr;
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(KitAppTest, StartsWithItsDefaults) {
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Options(), 0x36u);
    EXPECT_EQ(app->EditMode(), TKitEditMode::emInsert);
    EXPECT_EQ(app->TimerPool()->MinInterval(), 50);
    EXPECT_EQ(app->Mask(), "#tdl");
    EXPECT_EQ(app->EffectDelay(), 3);
    EXPECT_EQ(app->LogMaxSize(), -1);
    EXPECT_NE(app->IniCtrl(), nullptr);
    EXPECT_GT(app->PerformanceFrequency(), 0);
    StopKit();
    EXPECT_EQ(KitApplication(), nullptr);
    StartKit();  // for the fixture's stop
}

TEST_F(KitAppTest, GlobalTimersRunOnPoolItemsOfRoundedIntervals) {
    struct Case {
        uint16_t interval;
        uint32_t poolInterval, divisor;
    };
    // Intervals are rounded up to a multiple of the pool's 50 ms: 120 becomes 150 with divisor 3,
    // 1 becomes 50 with divisor 1, and 100 stays as it is with divisor 2.
    const Case cases[] = {{120, 150, 3}, {100, 100, 2}, {1, 50, 1}};
    for (const Case& c : cases) {
        std::vector<int64_t> at;
        TKitTimer timer(c.interval, true, true, [&](QObject* sender) {
            EXPECT_NE(dynamic_cast<TKitTimer*>(sender), nullptr);
            at.push_back(source.NowNs() / 1000000);
        });
        TKitTimerItem* item = app->FindTimer(timer.Ident());
        ASSERT_NE(item, nullptr);
        EXPECT_GT(timer.Ident(), 0xFD00);
        EXPECT_EQ(item->Interval(), c.poolInterval);
        EXPECT_EQ(item->Divisor(), c.divisor);
        const int64_t start = source.NowNs() / 1000000;
        // Three full periods: for 120 ms that is 9 pulses, with calls at pulses 3, 6 and 9, or
        // 150, 300 and 450 ms after the start.
        Pulses(int(3 * c.divisor));
        ASSERT_EQ(at.size(), 3u) << c.interval;
        // Pulse n (counted from 1) ticks the items whose divisor divides n.
        for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i] - start, int64_t((i + 1) * c.poolInterval));
        timer.SetEnabled(false);
        // One more full period would bring a fourth call if the disabled timer still ran.
        Pulses(int(c.divisor));
        EXPECT_EQ(at.size(), 3u);
    }
    // Each timer left the pool when it went out of scope, and a pool without items is no longer
    // active.
    EXPECT_EQ(app->TimerPool()->Count(), 0);
    EXPECT_FALSE(app->TimerPool()->Active());
}

TEST_F(KitAppTest, The251stGlobalTimerFails) {
    std::vector<std::unique_ptr<TKitTimer>> timers;
    // These timers are created disabled, yet they use up the slots: a slot belongs to the timer's
    // existence, not to its running.
    for (int i = 0; i < TKitApplication::kTimerSlots; ++i) timers.push_back(std::make_unique<TKitTimer>(50, true, false, nullptr));
    try {
        TKitTimer extra(50, true, true, nullptr);
        FAIL() << "no exception";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Nicht gen\xFCgend Timer verf\xFCgbar");
    }
    // The identifier is read before the reset, since the timer is gone afterwards.
    const uint16_t freed = timers[10]->Ident();
    timers[10].reset();
    TKitTimer again(50, true, true, nullptr);
    EXPECT_EQ(again.Ident(), freed);  // the first free slot
}

TEST_F(KitAppTest, AGlobalTimerWithoutTheKitRunsOnItsOwnTimer) {
    StopKit();
    int calls = 0;
    {
        TKitTimer timer(100, true, true, [&](QObject*) { ++calls; });
        EXPECT_EQ(timer.Ident(), 0);
        // One step of 300 ms covers three periods of 100 ms and still gives three calls, so ticks
        // that fall due together are not merged into one.
        source.AdvanceMs(300);
        Pump();
        EXPECT_EQ(calls, 3);
    }
    StartKit();
}

TEST_F(KitAppTest, PoolItemsCountTheirCalls) {
    TKitTimerPool pool(nullptr, 50);
    std::vector<std::pair<uint16_t, int>> calls;
    // The item is added without a handler of its own, and its calls arrive here with the pool as
    // sender, the item's identifier and a counter that starts at 1.
    pool.OnTimer = [&](QObject* sender, uint16_t ident, int counter) {
        EXPECT_EQ(sender, &pool);
        calls.emplace_back(ident, counter);
    };
    pool.Add(7, 50, nullptr);
    TKitTimerItem* item = pool.Find(7);
    // Six pulses follow, but the item switches itself off after the third call.
    item->SetCallCount(3);
    Pulses(6);
    EXPECT_EQ(calls, (std::vector<std::pair<uint16_t, int>>{{7, 1}, {7, 2}, {7, 3}}));
    EXPECT_FALSE(item->Enabled());
    item->SetCallCount(0);
    // With a call count of 0 there is nothing left to run, so enabling has no effect.
    item->SetEnabled(true);
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(pool.ActiveTimers(), 0);
}

TEST_F(KitAppTest, RemovingTheLastItemStopsThePoolAndAddingRestartsIt) {
    TKitTimerPool pool(nullptr, 50);
    int ticks = 0;
    pool.Add(1, 100, [&](QObject*) { ++ticks; });
    EXPECT_TRUE(pool.Active());
    Pulses(4);
    EXPECT_EQ(ticks, 2);
    // The counter starts at 1 and rises by one per pulse, so four pulses leave it at 5. The 100 ms
    // item was called twice in them.
    EXPECT_EQ(pool.PulseCounter(), 5u);
    pool.Remove(1);
    EXPECT_FALSE(pool.Active());
    EXPECT_EQ(source.LiveEvents(), 0);
    pool.Add(2, 50, [&](QObject*) { ++ticks; });
    EXPECT_TRUE(pool.Active());
    // The restart sets the counter back to 1 instead of going on from 5.
    EXPECT_EQ(pool.PulseCounter(), 1u);
    Pulses(1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(KitAppTest, PoolRefusesDuplicatesAndIncompatibleIntervals) {
    TKitTimerPool pool(nullptr, 50);
    pool.Add(9, 50, nullptr);
    struct Case {
        uint16_t ident;
        uint32_t interval;
        std::string message;
    };
    // The first case repeats an identifier, 70 is no multiple of 50, and 25 is below it. The first
    // message is split after the hex escape because the following b and e would otherwise be read
    // as hex digits.
    const Case cases[] = {
        {9, 50, "Listenindex \xFC" "berschreitet das Maximum (0)"},
        {10, 70, "Interval not compatible with MinInterval property!"},
        {10, 25, "Interval not compatible with MinInterval property!"},
    };
    for (const Case& c : cases) {
        try {
            pool.Add(c.ident, c.interval, nullptr);
            ADD_FAILURE() << c.ident;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The refused calls left nothing behind; the first item is still the only one.
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_THROW(TKitTimerItem(nullptr, 1, nullptr), EInvalidOperation);
}

TEST_F(KitAppTest, AThrowingHandlerIsReportedOnceAndThePoolGoesOn) {
    int calls = 0;
    int others = 0;
    TKitTimer failing(50, true, true, [&](QObject*) {
        // Counting comes before the throw, so the failed call is included in the 3 expected below.
        // The timer stays enabled after it.
        if (++calls == 1) throw std::runtime_error("handler failed");
    });
    TKitTimer other(50, true, true, [&](QObject*) { ++others; });
    Pulses(1);
    EXPECT_EQ(reports, std::vector<std::string>{"handler failed"});
    EXPECT_EQ(others, 1);  // the same pulse went on
    Pulses(2);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(others, 3);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(KitAppTest, AHandlerMayFreeItsOwnTimer) {
    auto timer = std::make_unique<TKitTimer>(50, true, true, nullptr);
    int calls = 0;
    // The handler is set after construction because it needs the pointer that owns the timer. It
    // destroys the timer whose call is still running, so nothing of that timer may be touched
    // after the reset.
    timer->OnTimer = [&](QObject*) {
        ++calls;
        timer.reset();
    };
    TKitTimer other(50, true, true, [&](QObject*) { ++calls; });
    Pulses(2);
    // One call from the timer that freed itself and two from the other, which still gets the pulse
    // in which the first one vanished.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(app->TimerPool()->Count(), 1);
}

TEST_F(KitAppTest, ThemesFollowWhatTheDesktopReports) {
    int announced = 0;
    bool active = false;
    app->SetThemesQuery([&] { return active; });
    app->SetThemeAnnouncer([&](bool) { ++announced; });
    EXPECT_FALSE(app->GetUseThemes());  // the flag is set, the themes are not active
    app->SetUseThemes(false);
    EXPECT_EQ(announced, 1);
    app->SetUseThemes(true);  // refused while inactive
    EXPECT_FALSE(app->GetUseThemes());
    EXPECT_EQ(announced, 1);
    active = true;
    // The refused call left the flag cleared, so themes becoming active is not enough; they have
    // to be switched on again.
    EXPECT_FALSE(app->GetUseThemes());
    app->SetUseThemes(true);
    EXPECT_TRUE(app->GetUseThemes());
    EXPECT_EQ(announced, 2);
}

TEST_F(KitAppTest, EditModeChangesNotifyOnce) {
    int changes = 0;
    app->OnEditModeChange = [&](QObject* sender) {
        EXPECT_EQ(sender, app);
        ++changes;
    };
    app->SetEditMode(TKitEditMode::emOverwrite);
    app->SetEditMode(TKitEditMode::emOverwrite);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(app->EditMode(), TKitEditMode::emOverwrite);
}

TEST_F(KitAppTest, NamesOfTheLogAndTheRegistryPath) {
    ProgramSystem sys;
    ScopedKitSystemSource scoped(sys);
    struct Case {
        std::string name;
        TKitPathPrefix prefix;
        std::string log;
    };
    // A name without an extension gets .LOG, and an empty name falls back to the program's name.
    // In the third case the folder of the given name is dropped for the configuration folder while
    // .txt is kept; the fixed prefix leaves the given folder alone.
    const Case cases[] = {
        {"run", TKitPathPrefix::ppProgram, "/opt/nemrix/run.LOG"},
        {"", TKitPathPrefix::ppProgram, "/opt/nemrix/nemrix.LOG"},
        {"/var/x/run.txt", TKitPathPrefix::ppWindows, "/home/ada/.config/NEMRIX/run.txt"},
        {"/var/x/run", TKitPathPrefix::ppFixed, "/var/x/run.LOG"},
    };
    for (const Case& c : cases) {
        app->SetLogPrefix(c.prefix);
        app->SetLogName(c.name);
        EXPECT_EQ(app->LogName(), c.log);
    }
    app->SetCompany("Acme");
    app->SetTitle("NEMRIX");
    app->SetVersion("2");
    EXPECT_EQ(app->RegistryPath(), "Software\\Acme\\NEMRIX\\2\\");
    EXPECT_EQ(app->IniCtrl()->GetRegPath(), "Software\\Acme\\NEMRIX\\2\\");
    app->SetCompany("");
    app->SetTitle("");
    app->SetVersion("");
    // Empty company and version parts are left out together with their backslashes, and an empty
    // title is replaced by the program's folder and name.
    EXPECT_EQ(app->RegistryPath(), "Software\\/opt/nemrix/nemrix\\");
}

TEST_F(KitAppTest, PatternBitmapIsCachedByColour) {
    const TColor red = 0x0000FF;
    const QImage& first = app->PatternBitmap(red);
    ASSERT_EQ(first.size(), QSize(8, 8));
    // A pixel is coloured where x + y is odd and white where it is even. TColor keeps red in its
    // lowest byte, so 0x0000FF is red and 0xFF0000 blue.
    EXPECT_EQ(first.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(first.pixel(7, 7), qRgb(255, 255, 255));
    const qint64 key = first.cacheKey();
    // An equal cache key means the stored image was handed out again and not drawn anew.
    EXPECT_EQ(app->PatternBitmap(red).cacheKey(), key);
    const QImage& blue = app->PatternBitmap(0xFF0000);
    EXPECT_EQ(blue.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(blue.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(KitInstance, ASecondInstanceSeesTheFirstAndAStaleLockIsTakenOver) {
    QTemporaryDir dir;
    {
        TKitApplication first(dir.path());
        EXPECT_FALSE(first.PreviousInstance());
    }
    // A lock left by a process that no longer runs.
    QFile stale(dir.filePath(QString::fromLatin1(KitSystemSource().ProgramName().c_str()).toUpper() +
                             QStringLiteral(".lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lock names this machine's host, since a process can be looked up only on the machine it
    // ran on.
    stale.write("2147483646\n\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    // This object stays alive to the end of the test and keeps the lock, which is what the second
    // one runs into.
    TKitApplication taken(dir.path());
    EXPECT_FALSE(taken.PreviousInstance());
    TKitApplication second(dir.path());
    EXPECT_TRUE(second.PreviousInstance());
}
