/*
 * Answers questions about the account, folders, memory, screen, keyboard, desktop and locale from
 * Linux and Qt, in the numbering and units the kit uses. The free functions ask KitSystemSource(),
 * which hands out the source set by SetKitSystemSource or, with none set, one built-in Linux
 * source. Text leaves as Windows-1252 bytes through KitToBytes, except paths, which go through
 * PathFromQ. Locale values take another route: LocaleText picks the text for an index, and
 * KitLocaleValue falls back to the C locale when that text is empty or cannot be encoded. Missing
 * files, settings or a missing GUI application give zero, false or empty answers instead of
 * errors.
 */
#include "uikit/KitSysQuery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleHints>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>

#include "platform/DesktopSettings.h"
#include "platform/FileName.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace nemrix {

namespace {

// UTF-16 units for the bytes 0x80 to 0x9F, indexed by byte minus 0x80. Five positions, such as
// 0x81, map to the same number, so KitFromBytes followed by KitToBytes gives back each byte of the
// block. Both functions rely on the order and on there being exactly 32 entries.
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Not owned: whoever sets a source must keep it alive while it is in force and while references
// from KitSystemSource() are in use. Null selects the Linux source.
std::atomic<const TKitSystemSource*> g_source{nullptr};

// Guards g_printerLister, which one thread may replace while another copies it.
std::mutex g_printerMutex;
std::function<std::vector<std::string>()> g_printerLister;

// The defaults equal what DetectPlatform sets, so the queries answer the same before and after it
// runs.
struct PlatformFlags {
    bool win9x = false;
    bool winNT = true;
    bool plus = true;
};
PlatformFlags g_platform;

// An empty path becomes "/", so callers can append a name without checking.
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// A value of /proc/meminfo in bytes; -1 when absent.
int64_t MemInfoBytes(const QByteArray& text, const char* key) {
    // The colon belongs to the match; without it a key would also match a longer key that starts
    // with it.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(prefix)) continue;
        // simplified() drops the padding and reduces inner whitespace to single blanks: "   16384
        // kB" gives "16384" and "kB", and the result is 16384 * 1024 = 16777216.
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        bool ok = false;
        const qint64 kib = parts.value(0).toLongLong(&ok);
        if (!ok) return -1;
        return kib * 1024;
    }
    return -1;
}

// Returns an empty array when the file cannot be opened, and at most 1 MiB otherwise. The fixed
// maximum matters because files under /proc report a size of zero.
QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(1 << 20);
}

}  // namespace

// Works on single UTF-16 units, so a character outside the basic plane becomes two question marks.
// The flag is only ever cleared, so the caller must set it to true first; null means the caller
// does not care about losses.
std::string KitToBytes(const QString& text, bool* exact) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char b = '?';
        // A hit yields 0x80 to 0x9F: 0x20AC at position 0 gives 0x80, 0x0178 at position 31 gives
        // 0x9F. No hit can equal '?', and a real '?' in the text has already taken the branch
        // above, so a '?' left here means no byte exists.
        for (int i = 0; i < 32; ++i) {
            if (kHighBlock[i] == u) b = static_cast<char>(0x80 + i);
        }
        if (b == '?' && exact != nullptr) *exact = false;
        out += b;
    }
    return out;
}

QString KitFromBytes(const std::string& bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (char ch : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up would turn negative and miss
        // the range test and the table index.
        const unsigned char b = static_cast<unsigned char>(ch);
        out += QChar(b >= 0x80 && b <= 0x9F ? kHighBlock[b - 0x80] : char16_t(b));
    }
    return out;
}

// Fallback for sources without processor identification. The registers are zeroed even though the
// answer is false, so a caller that reads them anyway finds defined values.
bool TKitSystemSource::Cpuid(uint32_t, uint32_t regs[4]) const {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    return false;
}

// ---- Linux

namespace {

// The desktop settings the system information reads.
constexpr char kKeyboardSchema[] = "org.gnome.desktop.peripherals.keyboard";
constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";
constexpr char kSessionSchema[] = "org.gnome.desktop.session";
constexpr char kScreenSaverSchema[] = "org.gnome.desktop.screensaver";
constexpr char kWindowManagerSchema[] = "org.gnome.desktop.wm.preferences";

// The passwd entry of the process's user: login name and comment.
bool AccountOf(std::string& login, std::string& comment) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The strings of the entry live in this buffer, so they are copied into the arguments before
    // it goes away. An entry too large for it makes getpwuid_r fail, and the function answers
    // false.
    std::vector<char> buffer(16384);
    // A zero result alone is not enough: getpwuid_r also returns 0 when the user has no entry, and
    // then leaves found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    login = found->pw_name != nullptr ? found->pw_name : "";
    comment = found->pw_gecos != nullptr ? found->pw_gecos : "";
    return true;
}

}  // namespace

// Rounds to the nearest step of 250 ms and counts from 0: 500 ms gives 625 / 250 - 1 = 1, 374 ms
// gives 0, and 2000 ms gives 7, which is clamped to 3.
int KitKeyboardDelayFromMs(int64_t ms) {
    if (ms <= 0) return 0;
    return int(std::clamp<int64_t>((ms + 125) / 250 - 1, 0, 3));
}

// Inverse of KitKeyboardDelayFromMs on the four steps: 0 gives 250 ms, 3 gives 1000 ms. Values
// outside 0 to 3 are clamped first.
int KitKeyboardDelayToMs(int delay) { return (std::clamp(delay, 0, 3) + 1) * 250; }

int KitKeyboardSpeedFromRate(double perSecond) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(perSecond > 0)) return 0;
    // Maps 2.5 to 30 repeats per second linearly onto 0 to 31: 30 gives 27.5 * 31 / 27.5 = 31, and
    // slower or faster rates are clamped to the ends.
    return std::clamp(int(std::lround((perSecond - 2.5) * 31.0 / 27.5)), 0, 31);
}

// The clamp keeps the rate between 2.5 and 30, so the division cannot meet zero and the result
// stays within 400 ms (speed 0) and 33 ms (speed 31). Feeding 33 ms back through
// KitKeyboardSpeedFromRate gives 31 again.
int KitKeyboardSpeedToIntervalMs(int speed) {
    const double perSecond = 2.5 + std::clamp(speed, 0, 31) * 27.5 / 31.0;
    return int(std::lround(1000.0 / perSecond));
}

std::string KitAccountOwner(const char* login, const char* comment) {
    QString full = QString::fromLocal8Bit(comment != nullptr ? comment : "");
    // The comment field holds comma-separated parts with the full name first: "Lab User,Room 4"
    // gives "Lab User". If that part is blank, the login name stands in. Null arguments count as
    // empty.
    full = full.section(QLatin1Char(','), 0, 0).trimmed();
    if (full.isEmpty()) full = QString::fromLocal8Bit(login != nullptr ? login : "").trimmed();
    return KitToBytes(full);
}

std::string TKitLinuxSystemSource::UserName() const {
    std::string login, comment;
    // The account database comes first because environment variables can be changed by the user;
    // USER, LOGNAME and the terminal's login follow in turn. The result may still be empty, which
    // SysUserName replaces with kKitUnknown.
    if (AccountOf(login, comment) && !login.empty()) return KitToBytes(QString::fromLocal8Bit(login.c_str()));
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        char buffer[256] = {};
        if (getlogin_r(buffer, sizeof buffer) == 0) name = QString::fromLocal8Bit(buffer);
    }
    return KitToBytes(name);
}

std::string TKitLinuxSystemSource::HostName() const { return KitToBytes(QSysInfo::machineHostName()); }

std::string TKitLinuxSystemSource::RegisteredOwner() const {
    std::string login, comment;
    if (!AccountOf(login, comment)) return {};
    return KitAccountOwner(login.c_str(), comment.c_str());
}

TKitOSVersion TKitLinuxSystemSource::Version() const {
    TKitOSVersion v;
    // Splits at dots and hyphens: "6.8.0-45-generic" gives 6, 8 and 0. Parts that are missing or
    // not numeric become 0.
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    v.major = parts.value(0).toInt();
    v.minor = parts.value(1).toInt();
    v.build = parts.value(2).toInt();
    return v;
}

std::string TKitLinuxSystemSource::ConfigFolder() const {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return WithSlash(PathFromQ(base + QStringLiteral("/NEMRIX")));
}

std::string TKitLinuxSystemSource::SystemFolder() const {
    return WithSlash(PathFromQ(QLibraryInfo::path(QLibraryInfo::LibrariesPath)));
}

std::string TKitLinuxSystemSource::ProgramFolder() const {
    // Qt knows the program's folder only once an application object exists; before that the link
    // /proc/self/exe supplies it.
    QString path = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (path.isEmpty()) path = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return WithSlash(PathFromQ(path));
}

std::string TKitLinuxSystemSource::ProgramName() const {
    QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (path.isEmpty()) path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return PathFromQ(QFileInfo(path).fileName());
}

std::string TKitLinuxSystemSource::TempFolder() const { return WithSlash(PathFromQ(QDir::tempPath())); }

TKitMemoryStatus TKitLinuxSystemSource::Memory() const {
    TKitMemoryStatus m;
    const QByteArray info = ReadSmallFile(QStringLiteral("/proc/meminfo"));
    // MemInfoBytes answers -1 for an absent key; the max turns that into 0.
    m.physTotal = std::max<int64_t>(0, MemInfoBytes(info, "MemTotal"));
    int64_t avail = MemInfoBytes(info, "MemAvailable");
    // Kernels that do not report MemAvailable get MemFree, which leaves out reclaimable cache and
    // so usually reads lower.
    if (avail < 0) avail = MemInfoBytes(info, "MemFree");
    m.physFree = std::max<int64_t>(0, avail);
    // Percent in use, rounded down: 16 GiB in total with 4 GiB free gives 75. The test avoids
    // dividing by zero when MemTotal could not be read.
    if (m.physTotal > 0) m.memoryLoad = int((m.physTotal - m.physFree) * 100 / m.physTotal);
    const int64_t commitLimit = MemInfoBytes(info, "CommitLimit");
    const int64_t committed = MemInfoBytes(info, "Committed_AS");
    m.pageTotal = std::max<int64_t>(0, commitLimit);
    // With overcommit, the committed amount may exceed the limit; the free amount then stays at 0
    // instead of going negative.
    m.pageFree = std::max<int64_t>(0, commitLimit - committed);
    // The user address space of this process and what it has not mapped yet.
    m.virtTotal = sizeof(void*) == 8 ? (int64_t(1) << 47) - 0x20000 : (int64_t(3) << 30);
    const int64_t vmSize = MemInfoBytes(ReadSmallFile(QStringLiteral("/proc/self/status")), "VmSize");
    // An unreadable VmSize counts as 0, so the whole address space is reported as free.
    m.virtFree = std::max<int64_t>(0, m.virtTotal - std::max<int64_t>(0, vmSize));
    return m;
}

TKitScreenInfo TKitLinuxSystemSource::Screen() const {
    TKitScreenInfo s;
    // Without a GUI application, or without a screen, the default-constructed TKitScreenInfo is
    // returned.
    const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr) return s;
    s.width = screen->geometry().width();
    s.height = screen->geometry().height();
    s.pixelsPerInch = qRound(screen->logicalDotsPerInch());
    s.colorDepth = screen->depth();
    return s;
}

int TKitLinuxSystemSource::ProcessorCount() const { return QThread::idealThreadCount(); }

int TKitLinuxSystemSource::ProcessorType() const {
    // Asks for the architecture the program runs on, not the one it was built for. Architectures
    // other than the two below, ARM included, answer 0.
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64")) return 8664;
    if (arch == QLatin1String("i386")) return 586;
    return 0;
}

bool TKitLinuxSystemSource::LockKeyOn(TKitLockKey key) const {
    const char* suffix = key == TKitLockKey::NumLock ? "::numlock" : key == TKitLockKey::CapsLock ? "::capslock" : "::scrolllock";
    const QDir leds(QStringLiteral("/sys/class/leds"));
    // Each keyboard has its own LED entry, with a name such as "input3::capslock", so the key
    // counts as on when the light of at least one keyboard is lit. An unreadable brightness is
    // passed over like an unlit one.
    for (const QString& entry : leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.endsWith(QLatin1String(suffix))) continue;
        const QByteArray value = ReadSmallFile(leds.filePath(entry) + QStringLiteral("/brightness")).trimmed();
        if (!value.isEmpty() && value != "0") return true;
    }
    return false;
}

int TKitLinuxSystemSource::ScreenSaverTimeoutSeconds() const {
    const std::optional<int64_t> seconds = platform::DesktopInteger(kSessionSchema, "idle-delay");
    // The setting is a 64-bit number and is clamped to the range of int before the cast. A missing
    // setting gives 0.
    return seconds ? int(std::clamp<int64_t>(*seconds, 0, std::numeric_limits<int>::max())) : 0;
}

bool TKitLinuxSystemSource::ScreenSaverActive() const {
    return platform::DesktopBoolean(kScreenSaverSchema, "idle-activation-enabled").value_or(false);
}

bool TKitLinuxSystemSource::WindowAnimation() const {
    return platform::DesktopBoolean(kInterfaceSchema, "enable-animations").value_or(false);
}

bool TKitLinuxSystemSource::WarningBeep() const {
    return platform::DesktopBoolean(kWindowManagerSchema, "audible-bell").value_or(false);
}

bool TKitLinuxSystemSource::FontSmoothing() const {
    const std::optional<QString> mode = platform::DesktopString(kInterfaceSchema, "font-antialiasing");
    // Any mode other than "none" counts as smoothing; a missing setting counts as off.
    return mode && *mode != QLatin1String("none");
}

int TKitLinuxSystemSource::KeyboardDelay() const {
    const std::optional<int64_t> ms = platform::DesktopInteger(kKeyboardSchema, "delay");
    return ms ? KitKeyboardDelayFromMs(*ms) : 0;
}

int TKitLinuxSystemSource::KeyboardSpeed() const {
    // The desktop's interval between repeats; else Qt's repeat rate.
    const std::optional<int64_t> interval = platform::DesktopInteger(kKeyboardSchema, "repeat-interval");
    // An interval of 30 ms is 33.3 repeats per second and gives speed 31. A zero interval would
    // divide by zero, so it goes on to Qt's rate.
    if (interval && *interval > 0) return KitKeyboardSpeedFromRate(1000.0 / double(*interval));
    if (QGuiApplication::instance() == nullptr) return 0;
    return KitKeyboardSpeedFromRate(QGuiApplication::styleHints()->keyboardAutoRepeatRate());
}

bool TKitLinuxSystemSource::SetDesktopFlag(TKitDesktopFlag flag, bool value) const {
    switch (flag) {
        case TKitDesktopFlag::WindowAnimation:
            return platform::SetDesktopBoolean(kInterfaceSchema, "enable-animations", value);
        case TKitDesktopFlag::WarningBeep: return platform::SetDesktopBoolean(kWindowManagerSchema, "audible-bell", value);
        case TKitDesktopFlag::ScreenSaveActive:
            return platform::SetDesktopBoolean(kScreenSaverSchema, "idle-activation-enabled", value);
        case TKitDesktopFlag::FontSmoothing:
            // The desktop stores a mode, not a flag: switching on writes "grayscale" whatever mode
            // was used earlier.
            return platform::SetDesktopString(kInterfaceSchema, "font-antialiasing",
                                              value ? QStringLiteral("grayscale") : QStringLiteral("none"));
        // No desktop setting is written for these two, so the answer is that the change did not
        // take hold.
        case TKitDesktopFlag::DragFullWindows:
        case TKitDesktopFlag::SnapToDefaultButton: return false;
    }
    return false;
}

bool TKitLinuxSystemSource::SetKeyboardDelay(int value) const {
    // The conversion clamps, so a value of 5 is stored as 1000 ms like 3.
    return platform::SetDesktopInteger(kKeyboardSchema, "delay", KitKeyboardDelayToMs(value));
}

bool TKitLinuxSystemSource::SetKeyboardSpeed(int value) const {
    return platform::SetDesktopInteger(kKeyboardSchema, "repeat-interval", KitKeyboardSpeedToIntervalMs(value));
}

std::string TKitLinuxSystemSource::TimeZoneName() const {
    return KitToBytes(QTimeZone::systemTimeZone().displayName(QTimeZone::StandardTime, QTimeZone::LongName));
}

int TKitLinuxSystemSource::TimeZoneBiasMinutes() const {
    // The sign is that of minutes to add to local time to reach UTC: one hour east, 3600 seconds,
    // gives -60, and five hours west gives 300. Daylight saving is left out, matching the standard
    // name in TimeZoneName.
    return -QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTimeUtc()) / 60;
}

std::string TKitLinuxSystemSource::LanguageName() const {
    const QLocale system = QLocale::system();
    return KitToBytes(system.nativeLanguageName() + QStringLiteral(" (") + system.nativeTerritoryName() +
                      QStringLiteral(")"));
}

uint16_t TKitLinuxSystemSource::LanguageID() const {
    struct Entry {
        QLocale::Language language;
        QLocale::Territory territory;  // AnyTerritory: the language's primary identifier
        uint16_t id;
    };
    // The first match wins, so the entries with a territory must stand before the AnyTerritory
    // entry of the same language. German in Austria gives 0x0C07; German in Luxembourg falls
    // through to 0x0007.
    static const Entry kIds[] = {
        {QLocale::German, QLocale::Germany, 0x0407},        {QLocale::German, QLocale::Switzerland, 0x0807},
        {QLocale::German, QLocale::Austria, 0x0C07},        {QLocale::German, QLocale::AnyTerritory, 0x0007},
        {QLocale::English, QLocale::UnitedStates, 0x0409},  {QLocale::English, QLocale::UnitedKingdom, 0x0809},
        {QLocale::English, QLocale::AnyTerritory, 0x0009},  {QLocale::French, QLocale::France, 0x040C},
        {QLocale::French, QLocale::Belgium, 0x080C},        {QLocale::French, QLocale::Switzerland, 0x100C},
        {QLocale::French, QLocale::AnyTerritory, 0x000C},   {QLocale::Italian, QLocale::AnyTerritory, 0x0410},
        {QLocale::Spanish, QLocale::AnyTerritory, 0x0C0A},  {QLocale::Dutch, QLocale::AnyTerritory, 0x0413},
        {QLocale::Polish, QLocale::AnyTerritory, 0x0415},   {QLocale::C, QLocale::AnyTerritory, 0x0409},
    };
    const QLocale system = QLocale::system();
    for (const Entry& e : kIds) {
        if (e.language == system.language() && (e.territory == QLocale::AnyTerritory || e.territory == system.territory()))
            return e.id;
    }
    // Languages outside the table get the same identifier as English in the United States.
    return 0x0409;
}

std::vector<std::string> TKitLinuxSystemSource::Environment() const {
    std::vector<std::string> out;
    for (const QString& line : QProcessEnvironment::systemEnvironment().toStringList()) out.push_back(KitToBytes(line));
    return out;
}

std::vector<std::string> TKitLinuxSystemSource::Fonts() const {
    std::vector<std::string> out;
    // QFontDatabase needs a GUI application; without one the list is empty.
    if (QGuiApplication::instance() == nullptr) return out;
    for (const QString& family : QFontDatabase::families()) out.push_back(KitToBytes(family));
    return out;
}

std::vector<std::string> TKitLinuxSystemSource::Printers() const {
    std::function<std::vector<std::string>()> lister;
    {
        std::lock_guard<std::mutex> lock(g_printerMutex);
        // The lister is copied under the lock and called after it is released. A slow lister
        // therefore does not block SetPrinterLister, and one that calls SetPrinterLister itself
        // does not deadlock.
        lister = g_printerLister;
    }
    return lister ? lister() : std::vector<std::string>();
}

// Passing an empty function removes the lister, after which Printers() returns an empty list.
void TKitLinuxSystemSource::SetPrinterLister(std::function<std::vector<std::string>()> lister) {
    std::lock_guard<std::mutex> lock(g_printerMutex);
    g_printerLister = std::move(lister);
}

bool TKitLinuxSystemSource::Cpuid(uint32_t leaf, uint32_t regs[4]) const {
#if defined(__x86_64__) || defined(__i386__)
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    // Basic and extended leaves have separate upper limits, and the top bit of the leaf selects
    // which one to ask for: leaf 0x80000002 is checked against the limit of the range starting at
    // 0x80000000.
    const uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest) {
        // The first leaf of a range answers false when no highest leaf was reported, which tells
        // the caller that the range is absent. A later leaf past the limit answers true with
        // zeroed registers, so its feature bits all read as unset.
        if (leaf == 0 || leaf == 0x80000000u) return highest != 0;  // answered zeros
        return true;
    }
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
    return true;
#else
    return TKitSystemSource::Cpuid(leaf, regs);
#endif
}

// ---- source in force

const TKitSystemSource& KitSystemSource() {
    // Constructed at the first call and kept until the program ends, so the returned reference
    // stays valid for callers that hold on to it.
    static const TKitLinuxSystemSource linux;
    const TKitSystemSource* source = g_source.load();
    return source != nullptr ? *source : linux;
}

// Null puts the built-in Linux source back in force.
void SetKitSystemSource(const TKitSystemSource* source) { g_source = source; }

// ---- platform

void DetectPlatform() {
    g_platform.win9x = false;
    g_platform.winNT = true;
    g_platform.plus = true;
}

bool KitIsWin9x() { return g_platform.win9x; }
bool KitIsWinNT() { return g_platform.winNT; }
bool KitPlusAvailable() { return g_platform.plus; }

// ---- folders

std::string KitAppPath() { return WithSlash(KitSystemSource().ProgramFolder()); }

std::string KitProgramPathStem() {
    std::string name = KitSystemSource().ProgramName();
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.c" gives "a.b". A dot in first place is kept, so ".tool"
    // is not reduced to nothing.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return KitAppPath() + (name.empty() ? std::string("NEMRIX") : name);
}

std::string KitWindowsDirectory() {
    std::string path = KitSystemSource().ConfigFolder();
    // Takes off the slash that WithSlash added, but leaves the root "/" whole.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string KitSystemDirectory() {
    std::string path = KitSystemSource().SystemFolder();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string KitPathPrefix(TKitPathPrefix kind, bool withSeparator) {
    std::string path;
    switch (kind) {
        case TKitPathPrefix::ppWindows: path = KitWindowsDirectory(); break;
        case TKitPathPrefix::ppSystem: path = KitSystemDirectory(); break;
        case TKitPathPrefix::ppProgram: path = KitAppPath(); break;
        case TKitPathPrefix::ppFixed: break;
    }
    // The folders arrive in both forms, KitAppPath with a slash and the other two without, so the
    // end is adjusted here for all kinds. ppFixed starts out empty and gives "/" with a separator
    // and "" without.
    if (withSeparator) {
        if (path.empty() || path.back() != '/') path += '/';
    } else if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string SysUserName() {
    const std::string name = KitSystemSource().UserName();
    return name.empty() ? std::string(kKitUnknown) : name;
}

// ---- locale

namespace {

// The first character of a picture that is no picture letter and not quoted: the separator.
QString PictureSeparator(const QString& picture, const QString& fallback) {
    // Text between apostrophes is literal and is skipped, as are the apostrophes: "dd.MM.yyyy"
    // gives "." and "HH:mm:ss" gives ":". A picture without a separator gives the fallback.
    bool quoted = false;
    for (QChar c : picture) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter()) return QString(c);
    }
    return fallback;
}

// The position codes of the currency symbol in a formatted amount ("1.00" with symbol "¤").
struct CurrencyShape {
    bool prefix = true;
    bool space = false;
    int negative = 0;
};

CurrencyShape ShapeOf(const QLocale& locale) {
    const QString sym = QStringLiteral("\u00A4");
    const QString pos = locale.toCurrencyString(1.0, sym);
    const QString neg = locale.toCurrencyString(-1.0, sym);
    CurrencyShape shape;
    const int at = pos.indexOf(sym);
    // A symbol that is not found gives -1 and counts as a prefix.
    shape.prefix = at <= 0;
    // The character on the digits' side of the symbol. In "1,00 ¤" the symbol is at 5, so position
    // 4 is read; isSpace also accepts the no-break space that locales often put there.
    const QString between = shape.prefix ? pos.mid(at + sym.size(), 1) : pos.mid(at - 1, 1);
    shape.space = !between.isEmpty() && between.at(0).isSpace();
    const bool paren = neg.startsWith(QLatin1Char('('));
    const int signAt = neg.indexOf(locale.negativeSign());
    const int symAt = neg.indexOf(sym);
    // The codes follow the Windows numbering of negative currency formats. "(¤1.00)" gives 0;
    // "-¤1.00" has the sign at 0 before the symbol at 1 and gives 1; "-1,00 ¤" has a leading sign
    // and a blank and gives 8.
    if (paren) {
        shape.negative = shape.prefix ? (shape.space ? 14 : 0) : (shape.space ? 15 : 4);
    } else if (shape.prefix) {
        if (signAt >= 0 && signAt < symAt) shape.negative = shape.space ? 9 : 1;
        else shape.negative = shape.space ? 12 : 2;
    } else {
        if (signAt >= 0 && signAt < symAt - 1 && signAt == 0) shape.negative = shape.space ? 8 : 5;
        else shape.negative = shape.space ? 13 : 7;
    }
    return shape;
}

// The index numbers are those of the locale enumeration in TKitSysInfo, so the two must change
// together. Several cases answer a constant whatever the locale is. The flag is only cleared, for
// an unknown index, so the caller must start it as true.
QString LocaleText(int index, const platform::LocaleSettings& s, bool* known) {
    const QLocale& names = s.names;
    const QString decimal = QString::fromLatin1(s.decimalSeparator.c_str());
    switch (index) {
        case 0: return QStringLiteral("1");
        case 1: return QStringLiteral("2");
        case 2: {
            const CurrencyShape shape = ShapeOf(names);
            // Gives 0 for a symbol in front, 1 for one behind, and 2 more when a blank separates
            // it from the digits: "1,00 ¤" gives 3.
            return QString::number((shape.prefix ? 0 : 1) + (shape.space ? 2 : 0));
        }
        case 3: return QStringLiteral("2");
        // Qt counts Monday as 1 and Sunday as 7, while the result counts Monday as 0: (1 + 6) % 7
        // = 0 and (7 + 6) % 7 = 6.
        case 4: return QString::number((int(names.firstDayOfWeek()) + 6) % 7);
        case 5: return names.firstDayOfWeek() == Qt::Monday ? QStringLiteral("2") : QStringLiteral("0");
        case 6: return QStringLiteral("1");
        case 7:
            return names.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0") : QStringLiteral("1");
        case 8: return QString::number(ShapeOf(names).negative);
        case 9: return QStringLiteral("1");
        case 10: return s.longTimeFormat.contains(QLatin1Char('H')) ? QStringLiteral("1") : QStringLiteral("0");
        case 11: return names.amText();
        // An upper-case H in the picture stands for the 24-hour clock: "HH:mm:ss" gives "1" and
        // "h:mm:ss tt" gives "0".
        case 12: return names.pmText();
        case 13: return names.currencySymbol(QLocale::CurrencySymbol);
        case 14: return PictureSeparator(s.shortDateFormat, QStringLiteral("/"));
        case 15: return decimal;
        case 16: return QStringLiteral("3;0");
        case 17: return s.decimalSeparator == "," ? QStringLiteral(";") : QStringLiteral(",");
        case 18: return platform::QtPatternToWindowsPicture(names.dateFormat(QLocale::LongFormat));
        // The list separator must differ from the decimal one, or a list such as "1,5;2,5" could
        // not be split again.
        case 19: return decimal;
        case 20: return QStringLiteral("3;0");
        case 21: return names.groupSeparator();
        case 22: return names.negativeSign();
        case 23: return names.positiveSign();
        case 24: return s.shortDateFormat;
        case 25: return names.groupSeparator();
        case 26: return PictureSeparator(s.longTimeFormat, QStringLiteral(":"));
        case 27: return s.longTimeFormat;
        default: *known = false; return {};
    }
}

}  // namespace

std::string KitLocaleValue(int index, const platform::LocaleSettings& settings) {
    bool known = true;
    const QString text = LocaleText(index, settings, &known);
    // An unknown index ends here with an empty string and does not reach the C locale fallback.
    if (!known) return {};
    // The decimal symbol is the locale service's own answer, empty when it has none to give.
    if (index == 15 || index == 19) return settings.decimalSeparator;
    bool exact = true;
    std::string bytes = KitToBytes(text, &exact);
    // Indexes 11, 12 and 23 (morning and afternoon symbols, positive sign) may rightly be empty;
    // for the others empty text means no answer. A group separator of U+202F has no Windows-1252
    // byte, clears exact and so also leads to the fallback.
    if (exact && !(text.isEmpty() && index != 11 && index != 12 && index != 23)) return bytes;
    // The locale cannot give it: the C locale's value.
    platform::LocaleSettings c;
    // Only the names become those of the C locale. The date and time pictures keep the defaults of
    // LocaleSettings, and indexes 14, 24, 26 and 27 read those.
    c.names = QLocale::c();
    return KitToBytes(LocaleText(index, c, &known));
}

std::string SysLocaleString(int index) { return KitLocaleValue(index, platform::CurrentLocale()); }

}  // namespace nemrix
