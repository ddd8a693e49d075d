// The system-information component and the processor load: items of the kit, of the program and
// of the processor counters, read from fixture files of /proc/stat on a fake clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_String_Info.h"
#include "components/system/CpuUsage.h"
#include "core/board/BoardHooks.h"
#include "core/model/Props.h"
#include "core/run/Netze.h"
#include "platform/Clock.h"
#include "platform/DesktopSettings.h"
#include "platform/Locale.h"
#include "platform/ProcessorTimes.h"
#include "uikit/KitSysQuery.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TScriptedPresenter;

// A /proc/stat line "cpuX busy 0 0 idle 0 0 0" per instance (idle, busy).
struct TLine {
    const char* Name;
    int Idle, Busy;
};

// Four processors and the machine. First: cpu0 is busy 3 of 4 since boot. Second: cpu0 idles 50
// of 100 ticks, cpu1 97 of 100, cpu2 all 100, cpu3 none; the machine 247 of 400.
const std::vector<TLine> kFirst = {
    {"cpu", 4000, 6000}, {"cpu0", 1000, 3000}, {"cpu1", 1000, 1000}, {"cpu2", 1000, 1000}, {"cpu3", 1000, 1000}};
const std::vector<TLine> kSecond = {
    {"cpu", 4247, 6153}, {"cpu0", 1050, 3050}, {"cpu1", 1097, 1003}, {"cpu2", 1100, 1000}, {"cpu3", 1000, 1100}};

class StringInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        CpuUsageReset();
        ASSERT_TRUE(dir_.isValid());
        Write("first", kFirst);
        Write("second", kSecond);
    }
    void TearDown() override {
        CpuUsageReset();
        SetStepRate(0);
    }

    void Write(const std::string& name, const std::vector<TLine>& lines) {
        QFile file(dir_.filePath(QString::fromStdString(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        std::string text;
        for (const TLine& l : lines) {
            text += std::string(l.Name) + " " + std::to_string(l.Busy) + " 0 0 " + std::to_string(l.Idle) + " 0 0 0\n";
        }
        text += "intr 12345 0 0\nctxt 999\n";
        file.write(text.c_str());
    }
    std::string Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
    // Reads the named fixture from now on.
    void Use(const char* name) { platform::SetProcessorTimesFile(Path(name)); }

    QTemporaryDir dir_;
    platform::ScopedProcessorTimesFile file_{std::string()};
    platform::FakeClock clock_{QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0, 400))};
    platform::ScopedClock scopedClock_{clock_};
    platform::ScopedLocale locale_{platform::LocaleSettings()};
};

std::string Text(const TIOBauteil& c, int output) { return c.Outputs.at(static_cast<std::size_t>(output))->Text; }

TEST_F(StringInfoTest, ProcessorItemsBetweenTwoSamples) {
    struct Case {
        int item;
        const char* second;  // the fixture of the second sample
        const char* separator;
        const char* expected;
    } cases[] = {
        {73, "second", ".", "50.00%"},   // cpu0: 50 idle of 100
        {74, "second", ".", " 3.00%"},   // cpu1: 97 idle of 100
        {75, "second", ".", " 0.00%"},   // cpu2: idle throughout
        {76, "second", ".", "100.00%"},  // cpu3: never idle
        {77, "second", ".", "38.25%"},   // instance 4 is the machine: 247 idle of 400
        {72, "second", ".", "38.25%"},   // the mean of 50, 3, 0, 100 and 38.25
        {78, "second", ".", "-1"},       // no sixth instance
        {73, "second", ",", "50,00%"},
        {73, "first", ".", " 0.00%"},    // the counters did not move
        {79, "second", ".", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CpuUsageReset();
        platform::SetDecimalSeparator(c.separator);
        CircuitHarness h;
        auto& info = h.Add<TBTStrInfo>();
        info.Selector = c.item;
        Use("first");
        h.Start();
        h.Step();
        Use(c.second);
        clock_.AdvanceMs(1000);
        h.Step();
        EXPECT_EQ(Text(info, 1), c.expected);
        EXPECT_EQ(Text(info, 0), TBTStrInfo::ItemNames()[static_cast<std::size_t>(c.item)]);
    }
}

TEST_F(StringInfoTest, ProcessorItemsFollowTheWallClockSecond) {
    CircuitHarness h;
    auto& info = h.Add<TBTStrInfo>();
    auto& other = h.Add<TBTStrInfo>();
    info.Selector = 73;
    Use("first");
    h.Start();
    h.Step();  // 10:00:00.400: measured against zero counters, busy 3000 of 4000 since boot
    EXPECT_EQ(Text(info, 1), "75.00%");
    Use("second");
    clock_.AdvanceMs(500);  // 10:00:00.900: the same second, no new sample
    h.Step();
    EXPECT_EQ(Text(info, 1), "75.00%");
    clock_.AdvanceMs(100);  // 10:00:01.000
    h.Step();
    EXPECT_EQ(Text(info, 1), "50.00%");
    // A second component in the same second shares the samples: its first sample saw none move.
    other.Selector = 73;
    h.Step();
    EXPECT_EQ(Text(info, 1), "50.00%");
    EXPECT_EQ(Text(other, 1), " 0.00%");
}

TEST_F(StringInfoTest, ProcessorCountAndErrors) {
    // The count samples only when no sample was taken.
    CircuitHarness h;
    auto& info = h.Add<TBTStrInfo>();
    info.Selector = TBTStrInfo::kCpuCountItem;
    Use("first");
    h.Start();
    h.Step();
    EXPECT_EQ(Text(info, 1), "5");
    Use("missing");
    EXPECT_NO_THROW(h.Step());
    EXPECT_EQ(Text(info, 1), "5");
    EXPECT_THROW(CpuUsageOf(5), std::runtime_error);
    EXPECT_THROW(CpuUsageOf(-1), std::runtime_error);
    try {
        CpuUsageOf(5);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CPU index out of bounds");
    }

    // No counters to read, or none of the whole machine: the step fails with the text.
    Write("nomachine", {{"cpu0", 10, 10}});
    for (const char* fixture : {"missing", "nomachine"}) {
        SCOPED_TRACE(fixture);
        CpuUsageReset();
        Use(fixture);
        info.Selector = 72;
        clock_.AdvanceMs(1000);
        try {
            h.Step();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Unable to locate the \"Processor\" performance object");
        }
    }
}

// A machine with fixed answers.
class TFixedSystem : public TKitSystemSource {
public:
    std::string HostName() const override { return "prueflabor"; }
    bool LockKeyOn(TKitLockKey key) const override { return key == TKitLockKey::CapsLock; }
    TKitScreenInfo Screen() const override { return {1280, 800, 96, 24}; }
    TKitMemoryStatus Memory() const override {
        TKitMemoryStatus m;
        m.physTotal = int64_t(16) << 30;
        return m;
    }
    int ProcessorCount() const override { return 8; }
};

TEST_F(StringInfoTest, ItemsOfTheKit) {
    TFixedSystem system;
    ScopedKitSystemSource source(system);
    platform::SetDecimalSeparator(",");
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"SYS - CapsLock", "True"},           {"SYS - NumLockState", "False"},
        {"SYS - ScreenPPI", "96"},            {"SYS - ScreenWidth", "1280"},
        {"SYS - ColorDepth", "24"},           {"SYS - MemPhysTotal", "16777216"},
        {"SYS - ComputerName", "prueflabor"}, {"SYS - LocaleDecimalSeparator", ","},
        {"SYS - ProcessorNumber", "8"},
    };
    const std::vector<std::string>& names = TBTStrInfo::ItemNames();
    CircuitHarness h;
    auto& info = h.Add<TBTStrInfo>();
    h.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = std::find(names.begin(), names.end(), c.name);
        ASSERT_NE(at, names.end());
        info.Selector = static_cast<int32_t>(at - names.begin());
        h.Step();
        EXPECT_EQ(Text(info, 1), c.expected);
        EXPECT_EQ(Text(info, 0), c.name);
    }
}

// The window's answers as a test gives them.
class TPanelAnswers : public TBoardHooks {
public:
    std::string Caption;
    int32_t Active = 0;
    bool Web = false;
    std::string PanelCaption(TPlatine&) override { return Caption; }
    int32_t ActivePanel(TPlatine&) override { return Active; }
    bool WebServerRunning(TPlatine&) override { return Web; }
};

// A desktop whose settings service hangs: every read waits until the test opens the latch, and
// then answers "true" for any key.
class THangingDesktop : public platform::DesktopSettingsSource {
public:
    std::optional<QString> Read(const QString& schema, const QString& key) const override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        asked_ = schema + QLatin1Char(' ') + key;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        return QStringLiteral("true");
    }
    void Write(const QString&, const QString&, const QString&) const override {}

    // Waits (at most a minute, so that a fault fails rather than hangs) until a read is inside.
    bool WaitForReader() const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return entered_ > 0; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    QString Asked() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int entered_ = 0;
    mutable QString asked_;
    bool open_ = false;
};

TEST_F(StringInfoTest, DesktopItemsAreReadOffTheStep) {
    THangingDesktop desktop;
    platform::ScopedDesktopSettings settings(desktop);
    const std::vector<std::string>& names = TBTStrInfo::ItemNames();
    const auto at = std::find(names.begin(), names.end(), "SYS - WarningBeep");
    ASSERT_NE(at, names.end());
    EXPECT_TRUE(TBTStrInfo::IsDesktopItem(static_cast<int>(at - names.begin())));
    EXPECT_FALSE(TBTStrInfo::IsDesktopItem(0));

    CircuitHarness h;
    auto& info = h.Add<TBTStrInfo>();
    info.Selector = static_cast<int32_t>(at - names.begin());
    h.Start();
    h.Step();
    // The desktop is asked, and hangs; the steps go on meanwhile and show nothing read yet.
    ASSERT_TRUE(desktop.WaitForReader());
    EXPECT_EQ(desktop.Asked(), QStringLiteral("org.gnome.desktop.wm.preferences audible-bell"));
    for (int i = 0; i < 3; ++i) h.Step();
    EXPECT_EQ(Text(info, 1), "");
    EXPECT_EQ(Text(info, 0), "SYS - WarningBeep");

    // Once the desktop answers, a later step shows the value read.
    desktop.Open();
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (Text(info, 1).empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.Step();
    }
    EXPECT_EQ(Text(info, 1), "True");
}

TEST_F(StringInfoTest, ItemsOfTheProgram) {
    TPanelAnswers panel;
    CircuitHarness h(&panel);
    auto& info = h.Add<TBTStrInfo>();
    h.Start();
    const auto show = [&](int item) {
        info.Selector = item;
        h.Step();
        return Text(info, 1);
    };
    panel.Caption = "Kesselhaus";
    EXPECT_EQ(show(67), "Kesselhaus");
    EXPECT_EQ(show(68), "0");
    SetStepRate(4711);
    EXPECT_EQ(show(68), "4711");
    EXPECT_EQ(show(69), "1");
    panel.Active = 2;
    EXPECT_EQ(show(69), "3");
    EXPECT_EQ(show(70), "False");
    {
        const auto saved = PropServices().RuntimeMode;
        PropServices().RuntimeMode = [] { return true; };
        EXPECT_EQ(show(70), "True");
        PropServices().RuntimeMode = saved;
    }
    EXPECT_EQ(show(71), "False");
    panel.Web = true;
    EXPECT_EQ(show(71), "True");
    // A selector this program does not know shows nothing.
    EXPECT_EQ(show(80), "");
    EXPECT_EQ(Text(info, 0), "");

    // Without a window: no caption, the first panel, no companion.
    CircuitHarness bare;
    auto& alone = bare.Add<TBTStrInfo>();
    bare.Start();
    for (const auto& [item, expected] : std::vector<std::pair<int, std::string>>{{67, ""}, {69, "1"}, {71, "False"}}) {
        alone.Selector = item;
        bare.Step();
        EXPECT_EQ(Text(alone, 1), expected) << item;
    }
}

TEST_F(StringInfoTest, ComponentRecordAndDialog) {
    auto info = NewObject<TBTStrInfo>();
    EXPECT_EQ(info->TypeTag, "$Inf");
    EXPECT_EQ(info->GetTypeName(), "$Info");
    EXPECT_EQ(info->HelpContext, 35010);
    ASSERT_EQ(info->Outputs.size(), 2u);
    EXPECT_EQ(info->Outputs[0]->PinLabel, "$N");
    EXPECT_EQ(info->Outputs[1]->PinLabel, "$I");
    EXPECT_TRUE(info->Inputs.empty());

    info->Selector = 41;
    auto copy = NewObject<TBTStrInfo>();
    test::ReadRecord(*copy, test::RecordOf(*info));
    EXPECT_EQ(copy->Selector, 41);
    EXPECT_EQ(test::RecordOf(*copy), test::RecordOf(*info));

    TScriptedPresenter presenter;
    std::vector<std::string> items;
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Info");
        ASSERT_NE(row, nullptr);
        items = row->ComboEditor().Items();
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 41);
        row->ComboEditor().UserSelect(79);
    };
    EXPECT_EQ(info->EditProperties(), 1);
    EXPECT_EQ(presenter.Caption, QStringLiteral("$Info"));
    EXPECT_EQ(presenter.HelpContext, 35010);
    ASSERT_EQ(items.size(), 80u);
    EXPECT_EQ(items.front(), "SYS - BuildNumber");
    EXPECT_EQ(items[19], "SYS - LocaleCurrency");
    EXPECT_EQ(items[67], "Tesso - Caption");
    EXPECT_EQ(items.back(), "CPU - Count");
    EXPECT_EQ(info->Selector, 79);
    EXPECT_NE(std::find(presenter.RowCaptions.begin(), presenter.RowCaptions.end(), Translate("Name")),
              presenter.RowCaptions.end());
    presenter.Result = 2;
    presenter.Edit = [](TPropDialog& dialog) {
        TScriptedPresenter::Row<TComboProp>(dialog, "Info")->ComboEditor().UserSelect(3);
    };
    info->EditProperties();
    EXPECT_EQ(info->Selector, 79);
}

}  // namespace
}  // namespace nemrix
