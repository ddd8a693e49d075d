// The system-information component on a system source with fixed answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/DesktopSettings.h"
#include "platform/Locale.h"
#include "uikit/KitCPUInfoObject.h"
#include "uikit/KitSysInfo.h"
#include "uikit/KitSysQuery.h"

using namespace nemrix;

namespace {

// Feeds the system-information component with known answers and checks how it converts, formats
// and falls back. Most component tests install a FixtureSystem through ScopedKitSystemSource,
// which has to stay alive as long as the component is asked. The desktop tests use the real Linux
// source instead and replace the settings store beneath it, so the parsing of the stored text is
// covered too. Locale tests switch the locale in force, and the processor test passes its source
// straight to the reader.
class FixtureSystem : public TKitSystemSource {
public:
    TKitMemoryStatus Memory() const override {
        TKitMemoryStatus m;
        m.memoryLoad = 45;
        m.physTotal = int64_t(8) << 30;  // beyond 32 bits
        m.physFree = 2048;
        m.pageTotal = 4096;
        return m;
    }
    int ScreenSaverTimeoutSeconds() const override { return 90; }
    std::vector<std::string> Environment() const override { return {"HOME=/home/lab", "LANG=de_DE"}; }
    std::vector<std::string> Fonts() const override { return {"Liberation Sans", "DejaVu Sans", "Courier"}; }
    std::vector<std::string> Printers() const override { return {"Zeta", "Alpha"}; }
    std::string TempFolder() const override { return "/tmp/lab"; }
    std::string ConfigFolder() const override { return "/home/lab/.config/NEMRIX/"; }
    std::string UserName() const override { return user; }
    bool LockKeyOn(TKitLockKey key) const override { return key == TKitLockKey::NumLock; }
    // The build number carries a bit above its low 16, so the test can tell whether the upper half
    // is cut off.
    TKitOSVersion Version() const override { return {6, 1, 0x10005}; }
    int ProcessorType() const override { return 586; }
    // Fails only when no leaves are set at all, which stands for a processor without the
    // instruction. With some leaves set, an unknown leaf succeeds and reads as four zeros.
    bool Cpuid(uint32_t leaf, uint32_t regs[4]) const override {
        auto it = leaves.find(leaf);
        regs[0] = regs[1] = regs[2] = regs[3] = 0;
        if (it == leaves.end()) return !leaves.empty();
        std::memcpy(regs, it->second.data(), 16);
        return true;
    }

    std::string user = "lab";
    std::map<uint32_t, std::array<uint32_t, 4>> leaves;
};

// The vendor text as the three registers EBX, EDX, ECX carry it.
void SetVendor(FixtureSystem& sys, const char* vendor, uint32_t highestExtended) {
    uint32_t r[3];
    std::memcpy(r, vendor, 12);
    // The order within a leaf is EAX, EBX, ECX, EDX, while the vendor text runs through EBX, EDX,
    // ECX. The last two pieces are therefore swapped here.
    sys.leaves[0] = {1, r[0], r[2], r[1]};
    // The signature 0xF4A splits into family 15, model 4 and stepping 10. The bits set in EDX are
    // 0 for the FPU, 4 for the time stamp counter and 23 for MMX.
    sys.leaves[1] = {0x00000F4Au, 0, 0, (1u << 0) | (1u << 4) | (1u << 23)};
    sys.leaves[0x80000000u] = {highestExtended, 0, 0, 0};
    // Extended EDX flags: bit 11 for the system call pair and bit 31 for 3DNow.
    sys.leaves[0x80000001u] = {0, 0, 0, (1u << 11) | (1u << 31)};
    // Padded with zeros to 48 bytes, since the name is spread over three leaves of 16 bytes each
    // and the copy below reads them all.
    const char name[49] = "Test Processor 3000\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
    for (uint32_t i = 0; i < 3; ++i) {
        std::array<uint32_t, 4> regs;
        std::memcpy(regs.data(), name + 16 * i, 16);
        sys.leaves[0x80000002u + i] = regs;
    }
}

}  // namespace

TEST(KitSysInfo, ReadsItsPropertiesFromTheSystemSource) {
    FixtureSystem sys;
    ScopedKitSystemSource scoped(sys);
    TKitSysInfo info;
    EXPECT_EQ(info.MemoryLoaded(), "45 %");
    EXPECT_EQ(info.FreeSysRes(), "0 %");
    EXPECT_EQ(info.FreeGdiRes(), "0 %");
    // 90 seconds is cut down to whole minutes, not rounded up to 2.
    EXPECT_EQ(info.ScreenSaverDelay(), 1);
    // Bytes are reported as kilobytes: 8 << 30 divided by 1024 is 8 << 20. The total needs more
    // than 32 bits, so a narrow type on the way would lose it.
    EXPECT_EQ(info.MemPhysTotal(), int64_t(8) << 20);
    EXPECT_EQ(info.MemPhysFree(), 2);
    EXPECT_EQ(info.MemPageTotal(), 4);
    EXPECT_EQ(info.GetInt64Prop(0), 0);
    // The source gives this folder without a closing slash and the component adds one; the next
    // property does the reverse and takes the slash away.
    EXPECT_EQ(info.TempPath(), "/tmp/lab/");
    EXPECT_EQ(info.WinPath(), "/home/lab/.config/NEMRIX");
    EXPECT_EQ(info.VersionWIN(), "6.1");
    EXPECT_EQ(info.BuildNumber(), 5);  // low 16 bits
    EXPECT_EQ(info.ProcessorType(), "Intel Pentium");
    EXPECT_EQ(info.Platform(), "Windows NT");  // Linux counts as the NT family
    // The fixture gives no computer name, so the component shows its placeholder for an unknown
    // value.
    EXPECT_EQ(info.Computername(), "(Unbekannt)");
    EXPECT_EQ(info.RegisteredOwner(), "(Unbekannt)");
    EXPECT_EQ(info.CurrentUser(), "lab");
    // Changed after the component was built, so the name must be read from the source at each call
    // and not kept.
    sys.user.clear();
    EXPECT_EQ(info.CurrentUser(), "(Unbekannt)");
    EXPECT_EQ(info.GetStrProp(16), "");
    EXPECT_EQ(info.GetIntProp(1), 0);
}

TEST(KitSysInfo, ListsAreRefilledAndSorted) {
    FixtureSystem sys;
    ScopedKitSystemSource scoped(sys);
    TKitSysInfo info;
    // The result is dropped on purpose: a second call that appended to the list without clearing
    // it would show each entry twice.
    info.Environment();
    EXPECT_EQ(info.Environment(), (std::vector<std::string>{"HOME=/home/lab", "LANG=de_DE"}));
    EXPECT_EQ(info.AllFonts(), (std::vector<std::string>{"Courier", "DejaVu Sans", "Liberation Sans"}));
    EXPECT_EQ(info.AllPrinters(), (std::vector<std::string>{"Alpha", "Zeta"}));
}

TEST(KitSysInfo, SettingsOfTheMachineAreNotWritten) {
    FixtureSystem sys;
    ScopedKitSystemSource scoped(sys);
    TKitSysInfo info;
    ASSERT_TRUE(info.NumLockState());
    // False reports that nothing was changed, and the next line confirms that the state is as
    // before.
    EXPECT_FALSE(info.SetNumLockState(false));
    EXPECT_TRUE(info.NumLockState());
    EXPECT_FALSE(info.CapsLockState());
    EXPECT_TRUE(info.PlusAvailable());
    platform::ScopedLocale german(platform::LocaleSettings::German());
    // The separator follows the locale in force and can't be set through the component, so the
    // German comma stays.
    EXPECT_FALSE(info.SetLocaleProp(TKitSysInfo::LocaleDecimalSeparator, "."));
    EXPECT_EQ(info.GetLocaleProp(TKitSysInfo::LocaleDecimalSeparator), ",");
}

namespace {

// Desktop settings with fixed answers: "schema key" to text. Writes reach the table only when it
// is writable, as with a running desktop session.
class FakeDesktop : public platform::DesktopSettingsSource {
public:
    // A missing key is reported as no value at all, which differs from a key that holds an empty
    // text.
    std::optional<QString> Read(const QString& schema, const QString& key) const override {
        auto it = values.find(schema + QLatin1Char(' ') + key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void Write(const QString& schema, const QString& key, const QString& value) const override {
        // Counted before the check, so a test can tell a write that was tried and lost from one
        // that was never made.
        ++writes;
        if (writable) values[schema + QLatin1Char(' ') + key] = value;
    }

    // Mutable because the interface declares Write as const, though this table has to take the
    // value.
    mutable std::map<QString, QString> values;
    mutable int writes = 0;
    bool writable = true;
};

// Schema and key joined by one space, the same form in which FakeDesktop looks its values up.
const QString kDelay = QStringLiteral("org.gnome.desktop.peripherals.keyboard delay");
const QString kInterval = QStringLiteral("org.gnome.desktop.peripherals.keyboard repeat-interval");
const QString kIdle = QStringLiteral("org.gnome.desktop.session idle-delay");
const QString kSaver = QStringLiteral("org.gnome.desktop.screensaver idle-activation-enabled");
const QString kAnimations = QStringLiteral("org.gnome.desktop.interface enable-animations");
const QString kBell = QStringLiteral("org.gnome.desktop.wm.preferences audible-bell");
const QString kSmoothing = QStringLiteral("org.gnome.desktop.interface font-antialiasing");

}  // namespace

TEST(KitSysInfo, DesktopSettingsPresentAbsentAndMalformed) {
    // Read through the Linux source: the desktop's answer, or the unknown form (0, False); the
    // keyboard speed without a desktop answer is Qt's.
    const int qtSpeed = KitKeyboardSpeedFromRate(QGuiApplication::styleHints()->keyboardAutoRepeatRate());
    // One row holds the stored texts and the answers expected from them. The delay is a step from
    // 0 to 3, the speed a step from 0 to 31, and the idle time turns from seconds to minutes, so
    // 600 gives 10. A malformed text counts as absent: a bare type name, a boolean other than true
    // or false, or a string without its quotes. An interval of 0 has no rate and falls back to
    // Qt's speed. Numbers beyond the scale are held at its end, so a huge delay gives 3 and a huge
    // interval gives 0.
    struct Case {
        const char* what;
        std::map<QString, QString> values;
        int delay, speed, saverMinutes;
        bool saver, animation, beep, smoothing;
    } const cases[] = {
        {"present",
         {{kDelay, "uint32 500"}, {kInterval, "uint32 30"}, {kIdle, "uint32 90"}, {kSaver, "true"},
          {kAnimations, "false"}, {kBell, "true"}, {kSmoothing, "'rgb'"}},
         1, 31, 1, true, false, true, true},
        {"present, other values",
         {{kDelay, "1000"}, {kInterval, "uint32 100"}, {kIdle, "uint32 600"}, {kSaver, "false"},
          {kAnimations, "true"}, {kBell, "false"}, {kSmoothing, "'none'"}},
         3, 8, 10, false, true, false, false},
        {"absent", {}, 0, qtSpeed, 0, false, false, false, false},
        {"malformed",
         {{kDelay, "'fast'"}, {kInterval, "uint32 0"}, {kIdle, "uint32"}, {kSaver, "yes"},
          {kAnimations, "1"}, {kBell, "'true'"}, {kSmoothing, "rgb"}},
         0, qtSpeed, 0, false, false, false, false},
        {"out of range",
         {{kDelay, "uint32 99999999"}, {kInterval, "uint32 99999"}, {kIdle, "int64 -5"}},
         3, 0, 0, false, false, false, false},
    };
    TKitLinuxSystemSource linuxSource;
    ScopedKitSystemSource scoped(linuxSource);
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.values = c.values;
        // Declared after the desktop it refers to, so it is withdrawn before that desktop is
        // destroyed at the end of each round.
        platform::ScopedDesktopSettings settings(desktop);
        TKitSysInfo info;
        EXPECT_EQ(info.KeyboardDelay(), c.delay) << c.what;
        EXPECT_EQ(info.KeyboardSpeed(), c.speed) << c.what;
        EXPECT_EQ(info.ScreenSaverDelay(), c.saverMinutes) << c.what;
        EXPECT_EQ(info.ScreenSaveActive(), c.saver) << c.what;
        EXPECT_EQ(info.WindowAnimation(), c.animation) << c.what;
        EXPECT_EQ(info.WarningBeep(), c.beep) << c.what;
        EXPECT_EQ(info.FontSmoothing(), c.smoothing) << c.what;
        // This setting has no desktop key, so it reads false in each row.
        EXPECT_FALSE(info.SnapToDefaultButton()) << c.what;
        EXPECT_EQ(info.Platform(), "Windows NT") << c.what;
    }
}

TEST(KitSysInfo, SettersChangeOnlyWhatTheDesktopTakes) {
    TKitLinuxSystemSource linuxSource;
    ScopedKitSystemSource scoped(linuxSource);
    TKitSysInfo info;
    FakeDesktop desktop;
    desktop.values = {{kDelay, "uint32 500"}, {kInterval, "uint32 30"}, {kAnimations, "true"}, {kSmoothing, "'rgb'"}};
    platform::ScopedDesktopSettings settings(desktop);

    // A desktop session takes the values.
    EXPECT_TRUE(info.SetKeyboardDelay(3));
    // Step 3 is stored as 1000 milliseconds, and without the type word that the initial values
    // carry; the reader must accept both forms.
    EXPECT_EQ(desktop.values[kDelay], "1000");
    EXPECT_EQ(info.KeyboardDelay(), 3);
    EXPECT_TRUE(info.SetKeyboardSpeed(0));
    // The speed is written as a repeat interval and turned back into a step on reading, so this
    // checks both conversions together.
    EXPECT_EQ(info.KeyboardSpeed(), 0);
    EXPECT_TRUE(info.SetWindowAnimation(false));
    EXPECT_FALSE(info.WindowAnimation());
    EXPECT_TRUE(info.SetFontSmoothing(false));
    // Smoothing is stored as a quoted string and not as a boolean; off is the value 'none'.
    EXPECT_EQ(desktop.values[kSmoothing], "'none'");

    // The same value again: nothing is written.
    const int writes = desktop.writes;
    // A false return also covers a value that was already in force, so callers can't read it as an
    // error alone.
    EXPECT_FALSE(info.SetKeyboardDelay(3));
    EXPECT_FALSE(info.SetWindowAnimation(false));
    EXPECT_EQ(desktop.writes, writes);

    // Without a session the write is lost: the value stays and the setter says so.
    desktop.writable = false;
    EXPECT_FALSE(info.SetKeyboardDelay(0));
    // The setter can only know that the write was lost by looking at the value again, and that is
    // still the earlier one.
    EXPECT_EQ(info.KeyboardDelay(), 3);
    // A key the desktop does not have is not written at all; lock keys, drag and snap have none.
    EXPECT_FALSE(info.SetWarningBeep(true));
    EXPECT_FALSE(info.SetSnapToDefaultButton(true));
    EXPECT_FALSE(info.SetDragFullWindows(false));
    // Asks for the opposite of the present state, so the refusal can't come from the value being
    // unchanged.
    EXPECT_FALSE(info.SetCapsLockState(!info.CapsLockState()));
    // Uses count because the index operator would itself insert the missing key.
    EXPECT_FALSE(desktop.values.count(kBell));
}

TEST(KitSysInfo, KeyboardScalesAndAccountOwner) {
    struct DelayCase {
        int64_t ms;
        // The steps stand for 250, 500, 750 and 1000 milliseconds, and a value goes to the
        // nearest: 374 is still step 0, 375 is step 1, and 660 is closer to 750 than to 500.
        // Values beyond either end are held at 0 or 3.
        int delay;
    } const delays[] = {{0, 0}, {250, 0}, {374, 0}, {375, 1}, {500, 1}, {660, 2}, {750, 2}, {1000, 3}, {5000, 3}, {-1, 0}};
    for (const DelayCase& c : delays) EXPECT_EQ(KitKeyboardDelayFromMs(c.ms), c.delay) << c.ms;
    // Each step must survive the way to milliseconds and back, or a setter would read back another
    // value than it wrote.
    for (int delay = 0; delay <= 3; ++delay) EXPECT_EQ(KitKeyboardDelayFromMs(KitKeyboardDelayToMs(delay)), delay);
    // The interval is turned into a rate per second first. Rounding on the way must not make two
    // neighbouring speeds fall together.
    for (int speed = 0; speed <= 31; ++speed)
        EXPECT_EQ(KitKeyboardSpeedFromRate(1000.0 / KitKeyboardSpeedToIntervalMs(speed)), speed) << speed;

    // The owner is the part of the comment before the first comma, or the login when that part is
    // empty. UTF-8 text comes back in the one-byte code page, so the two bytes C3 BC become FC.
    // Null for both gives an empty text.
    struct OwnerCase {
        const char* login;
        const char* comment;
        std::string owner;
    } const owners[] = {
        {"lab", "Ada Lovelace,Room 1,,", "Ada Lovelace"},
        {"lab", "J\xC3\xBCrgen M\xC3\xBCller", "J\xFCrgen M\xFCller"},
        {"lab", "", "lab"},
        {"lab", ",,,", "lab"},
        {nullptr, nullptr, ""},
    };
    for (const OwnerCase& c : owners) EXPECT_EQ(KitAccountOwner(c.login, c.comment), c.owner) << c.owner;
    // The machine's own account has an owner.
    EXPECT_NE(TKitLinuxSystemSource().RegisteredOwner(), "");
}

TEST(KitSysInfo, LocalePropertiesFollowTheLocaleInForce) {
    // Built once, before any locale is set, so the expected changes show that the component looks
    // up the locale at each call.
    TKitSysInfo info;
    struct Case {
        int index;
        std::string german, english;
    };
    // Values that belong together must agree: the 24-hour pattern HH goes with "1" for LocaleTime,
    // and the pattern with h and tt goes with "0". The German currency symbol is the single byte
    // 80, the euro sign in Windows-1252.
    const Case cases[] = {
        {TKitSysInfo::LocaleDecimalSeparator, ",", "."},
        {TKitSysInfo::LocaleMonthDecimalSeparator, ",", "."},
        {TKitSysInfo::LocaleThousand, ".", ","},
        {TKitSysInfo::LocaleDateSeparator, ".", "/"},
        {TKitSysInfo::LocaleTimeSeparator, ":", ":"},
        {TKitSysInfo::LocaleShortDateFormat, "dd.MM.yyyy", "M/d/yyyy"},
        {TKitSysInfo::LocaleShortTimeFormat, "HH:mm:ss", "h:mm:ss tt"},
        {TKitSysInfo::LocaleTime, "1", "0"},
        {TKitSysInfo::LocaleMeasureSystem, "0", "1"},
        {TKitSysInfo::LocaleFirstDayOfWeek, "0", "6"},
        {TKitSysInfo::LocaleICurrency, "3", "0"},
        {TKitSysInfo::LocaleNegativeCurrencyFormat, "8", "0"},
        {TKitSysInfo::LocaleCurrencySymbol, "\x80", "$"},
        {TKitSysInfo::LocaleListSeparator, ";", ","},
        {TKitSysInfo::LocaleNegativeSign, "-", "-"},
        {TKitSysInfo::LocaleCalendarType, "1", "1"},
        {TKitSysInfo::LocaleCurrencyDigits, "2", "2"},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends this locale before the English one is set, so the two never
            // overlap.
            platform::ScopedLocale german(platform::LocaleSettings::German());
            EXPECT_EQ(info.GetLocaleProp(c.index), c.german) << c.index;
            // The free function must give the same text as the property.
            EXPECT_EQ(SysLocaleString(c.index), c.german) << c.index;
        }
        platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
        EXPECT_EQ(info.GetLocaleProp(c.index), c.english) << "english " << c.index;
    }
    // The count itself is one past the last valid index; this and a negative index both give an
    // empty text.
    EXPECT_EQ(info.GetLocaleProp(kKitLocaleCount), "");
    EXPECT_EQ(info.GetLocaleProp(-1), "");
}

TEST(KitSysInfo, ALocaleValueOutsideTheCodePageFallsBackToTheCLocale) {
    // Starts from the German settings and exchanges only the QLocale, which is where the currency
    // symbol comes from.
    platform::LocaleSettings russian = platform::LocaleSettings::German();
    russian.names = QLocale(QLocale::Russian, QLocale::Russia);
    // The rouble sign has no Windows-1252 byte; the C locale's symbol stands in, never a "?".
    const std::string symbol = KitLocaleValue(TKitSysInfo::LocaleCurrencySymbol, russian);
    EXPECT_EQ(symbol.find('?'), std::string::npos);
    EXPECT_EQ(symbol, KitLocaleValue(TKitSysInfo::LocaleCurrencySymbol, platform::LocaleSettings()));
}

TEST(KitSysInfo, TheRealTempPathEndsInASlash) {
    // No source is installed here, so the path comes from the machine itself.
    TKitSysInfo info;
    const std::string path = info.TempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    // The component hands out bytes in the kit's encoding, which have to be turned back into a
    // QString before Qt can look for the folder.
    EXPECT_TRUE(QDir(KitFromBytes(path)).exists());
}

TEST(KitCPUInfoObject, ReadsTheProcessorIdentification) {
    struct Case {
        const char* vendor;
        uint32_t highestExtended;
        std::string name;
        bool extendedFlags;
    };
    // SetVendor fills in the same extended leaves for each row, so the differences come from the
    // reader alone. For GenuineIntel it ignores them. For AuthenticAMD the highest extended leaf
    // decides: 0x80000008 covers the name leaves, while 0x80000001 reaches only the flags.
    const Case cases[] = {
        {"GenuineIntel", 0x80000008u, "", false},
        {"AuthenticAMD", 0x80000008u, "Test Processor 3000", true},
        {"AuthenticAMD", 0x80000001u, "", true},   // no name leaves
        {"AuthenticAMD", 0x80000000u, "", false},  // low byte 0: no extended leaves
    };
    for (const Case& c : cases) {
        FixtureSystem sys;
        SetVendor(sys, c.vendor, c.highestExtended);
        TKitCPUInfoObject cpu;
        cpu.ReadCPUInfo(sys);
        EXPECT_EQ(cpu.IDString(), c.vendor);
        EXPECT_EQ(cpu.CPUName(), c.name) << c.vendor << std::hex << c.highestExtended;
        EXPECT_EQ(cpu.Family(), 15);
        EXPECT_EQ(cpu.Model(), 4);
        EXPECT_EQ(cpu.Stepping(), 10);
        EXPECT_TRUE(cpu.FPU());
        EXPECT_TRUE(cpu.TimeStampCoutner());
        EXPECT_TRUE(cpu.MMX());
        // Its bit is left clear in the fixture, which shows that flags are tested one by one and
        // not as a group.
        EXPECT_FALSE(cpu.APIC());
        EXPECT_EQ(cpu.SysCallAndSysRet(), c.extendedFlags);
        EXPECT_EQ(cpu.AMD3DNow(), c.extendedFlags);
        EXPECT_FALSE(cpu.FPCond_MOVE_Instruct());
    }
    FixtureSystem none;  // a processor without the instruction
    TKitCPUInfoObject cpu;
    cpu.ReadCPUInfo(none);
    // The failed query leaves the identification empty and the flags false, without an exception.
    EXPECT_EQ(cpu.IDString(), "");
    EXPECT_FALSE(cpu.FPU());
}
