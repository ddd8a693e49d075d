#pragma once
// The kit's system queries: the facts about the running system that the system-information
// object, the INI control, the application object and the image lists read. Every fact comes
// from one system source; the Linux source reads the kernel, /proc, the primary screen, the
// font database and the locale service, tests install sources with fixed answers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "platform/Locale.h"

namespace nemrix {

// Where a kit file lives: the user's configuration folder for NEMRIX (ppWindows), the system
// library folder (ppSystem), the program folder (ppProgram), or the name as given (ppFixed).
enum class TKitPathPrefix { ppWindows, ppSystem, ppProgram, ppFixed };

struct TKitOSVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
};

// Byte counts; memoryLoad in percent.
struct TKitMemoryStatus {
    int memoryLoad = 0;
    int64_t physTotal = 0, physFree = 0;
    int64_t pageTotal = 0, pageFree = 0;
    int64_t virtTotal = 0, virtFree = 0;
    int64_t virtExtended = 0;
};

struct TKitScreenInfo {
    int width = 0;
    int height = 0;
    int pixelsPerInch = 96;
    int colorDepth = 0;
};

enum class TKitLockKey { NumLock, CapsLock, ScrollLock };

// The desktop's switches the system-information object reads and writes.
enum class TKitDesktopFlag { WindowAnimation, WarningBeep, ScreenSaveActive, FontSmoothing, DragFullWindows, SnapToDefaultButton };

// One source of system facts. The base answers "unknown" everywhere (empty texts, zeros, false);
// the Linux source overrides what Linux can tell.
class TKitSystemSource {
public:
    virtual ~TKitSystemSource() = default;

    // Texts are Windows-1252. An empty answer means the fact cannot be determined.
    virtual std::string UserName() const { return {}; }
    virtual std::string HostName() const { return {}; }
    virtual std::string RegisteredCompany() const { return {}; }
    virtual std::string RegisteredOwner() const { return {}; }
    virtual TKitOSVersion Version() const { return {}; }
    // Folders with a trailing "/", and the program's file name: file names as the system has them
    // (platform/FileName.h), not Windows-1252 texts.
    virtual std::string ConfigFolder() const { return {}; }
    virtual std::string SystemFolder() const { return {}; }
    virtual std::string ProgramFolder() const { return {}; }
    // The program's file name without folder.
    virtual std::string ProgramName() const { return {}; }
    virtual std::string TempFolder() const { return {}; }
    virtual TKitMemoryStatus Memory() const { return {}; }
    virtual TKitScreenInfo Screen() const { return {}; }
    virtual int ProcessorCount() const { return 1; }
    // The processor type code of the system's processor (386, 486, 586, 8664 ...); 0 unknown.
    virtual int ProcessorType() const { return 0; }
    virtual bool LockKeyOn(TKitLockKey) const { return false; }
    virtual int ScreenSaverTimeoutSeconds() const { return 0; }
    virtual bool ScreenSaverActive() const { return false; }
    virtual bool WindowAnimation() const { return false; }
    virtual bool WarningBeep() const { return false; }
    virtual bool FontSmoothing() const { return false; }
    virtual bool DragFullWindows() const { return false; }
    virtual bool SnapToDefaultButton() const { return false; }
    // Keyboard repeat delay 0 (short) to 3 (long) and speed 0 (slow) to 31 (fast).
    virtual int KeyboardDelay() const { return 1; }
    virtual int KeyboardSpeed() const { return 31; }
    // Changes of the machine's settings; true only when the setting now holds the value. The base
    // changes nothing.
    virtual bool SetLockKey(TKitLockKey, bool) const { return false; }
    virtual bool SetDesktopFlag(TKitDesktopFlag, bool) const { return false; }
    virtual bool SetKeyboardDelay(int) const { return false; }
    virtual bool SetKeyboardSpeed(int) const { return false; }
    // The standard-time name and the bias in minutes (UTC = local time + bias).
    virtual std::string TimeZoneName() const { return {}; }
    virtual int TimeZoneBiasMinutes() const { return 0; }
    virtual std::string LanguageName() const { return {}; }
    virtual uint16_t LanguageID() const { return 0; }
    // "name=value" lines.
    virtual std::vector<std::string> Environment() const { return {}; }
    virtual std::vector<std::string> Fonts() const { return {}; }
    virtual std::vector<std::string> Printers() const { return {}; }
    // The processor's identification instruction: regs = EAX, EBX, ECX, EDX of the leaf; false
    // when the processor has no such instruction.
    virtual bool Cpuid(uint32_t leaf, uint32_t regs[4]) const;
};

// Reads Linux: uname, /proc/meminfo, /proc/self/status, /sys/class/leds, the primary QScreen,
// QFontDatabase, the system time zone and the processor's CPUID (x86) or /proc/cpuinfo; the user's
// account (name, and the full name as owner); the keyboard, screen-saver, animation, bell and font
// settings from the desktop's settings (platform/DesktopSettings) where the desktop has them, and
// otherwise Qt's style hints or the unknown answer. Writes go to the desktop's settings; lock
// keys, drag and snap settings have no such setting and are not changed.
class TKitLinuxSystemSource : public TKitSystemSource {
public:
    std::string UserName() const override;
    std::string HostName() const override;
    std::string RegisteredOwner() const override;
    TKitOSVersion Version() const override;
    std::string ConfigFolder() const override;
    std::string SystemFolder() const override;
    std::string ProgramFolder() const override;
    std::string ProgramName() const override;
    std::string TempFolder() const override;
    TKitMemoryStatus Memory() const override;
    TKitScreenInfo Screen() const override;
    int ProcessorCount() const override;
    int ProcessorType() const override;
    bool LockKeyOn(TKitLockKey key) const override;
    int ScreenSaverTimeoutSeconds() const override;
    bool ScreenSaverActive() const override;
    bool WindowAnimation() const override;
    bool WarningBeep() const override;
    bool FontSmoothing() const override;
    // Linux desktops move and size windows with their content.
    bool DragFullWindows() const override { return true; }
    int KeyboardDelay() const override;
    int KeyboardSpeed() const override;
    bool SetDesktopFlag(TKitDesktopFlag flag, bool value) const override;
    bool SetKeyboardDelay(int value) const override;
    bool SetKeyboardSpeed(int value) const override;
    std::string TimeZoneName() const override;
    int TimeZoneBiasMinutes() const override;
    std::string LanguageName() const override;
    uint16_t LanguageID() const override;
    std::vector<std::string> Environment() const override;
    std::vector<std::string> Fonts() const override;
    std::vector<std::string> Printers() const override;
    bool Cpuid(uint32_t leaf, uint32_t regs[4]) const override;

    // The printer list comes from the widget layer (the engine has no printing); it installs this.
    static void SetPrinterLister(std::function<std::vector<std::string>()> lister);
};

// The source in force (the Linux source unless a test installed another). The caller keeps
// ownership of an installed source; nullptr restores the Linux source.
const TKitSystemSource& KitSystemSource();
void SetKitSystemSource(const TKitSystemSource* source);

class ScopedKitSystemSource {
public:
    explicit ScopedKitSystemSource(const TKitSystemSource& source) { SetKitSystemSource(&source); }
    ~ScopedKitSystemSource() { SetKitSystemSource(nullptr); }
    ScopedKitSystemSource(const ScopedKitSystemSource&) = delete;
    ScopedKitSystemSource& operator=(const ScopedKitSystemSource&) = delete;
};

// ---- platform family, found once by the system-query unit's start-up. Linux counts as the NT
// family with the Plus features.
void DetectPlatform();
bool KitIsWin9x();
bool KitIsWinNT();
bool KitPlusAvailable();

// ---- folders and names

// The program's folder with a trailing "/". This and the other folders here are file names (the
// system's bytes, platform/FileName.h).
std::string KitAppPath();
// The program's full path without its extension ("/opt/nemrix/nemrix").
std::string KitProgramPathStem();
// The user's configuration folder for NEMRIX and the system library folder, without a trailing "/".
std::string KitWindowsDirectory();
std::string KitSystemDirectory();
// The folder of a prefix kind (ppFixed: empty), with or without a trailing "/".
std::string KitPathPrefix(TKitPathPrefix kind, bool withSeparator);
// The user's login name, or "(Unbekannt)".
std::string SysUserName();

// A text as Windows-1252 bytes; a character the code page lacks becomes "?" and clears *exact.
std::string KitToBytes(const QString& text, bool* exact = nullptr);
// Windows-1252 bytes as text.
QString KitFromBytes(const std::string& bytes);

// The keyboard scales against the desktop's milliseconds: delay 0 ... 3 is 250 ... 1000 ms before
// the first repeat, speed 0 ... 31 is about 2.5 ... 30 repeats per second.
int KitKeyboardDelayFromMs(int64_t ms);
int KitKeyboardDelayToMs(int delay);
int KitKeyboardSpeedFromRate(double perSecond);
int KitKeyboardSpeedToIntervalMs(int speed);
// The owner of an account: the full name (the first field of the account's comment), else the
// login name; empty when neither is known.
std::string KitAccountOwner(const char* login, const char* comment);

// The kit's text for a value that cannot be determined.
inline constexpr char kKitUnknown[] = "(Unbekannt)";

// ---- locale

// The number of locale properties (indexes 0 ... 27).
inline constexpr int kKitLocaleCount = 28;
// The locale property of an index for the locale service's settings in force, in the system's
// notation (Windows date and time pictures, "0"/"1" codes, grouping "3;0"); a value the locale
// cannot give in Windows-1252 is the C locale's. An index outside the table: empty.
std::string SysLocaleString(int index);
// The same for given settings.
std::string KitLocaleValue(int index, const platform::LocaleSettings& settings);

}  // namespace nemrix
