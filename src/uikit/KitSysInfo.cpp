/*
 * Answers numbered queries about the machine and the desktop, mostly by asking KitSystemSource
 * anew at each call; of the results only the environment list is kept in the object. The text,
 * integer, 64-bit and boolean getters each know their own indexes and give empty text, 0 or false
 * for others. The setters compare with the current value first and write only a difference, so
 * false means either that nothing had to change or that the setting was not written.
 */
#include "uikit/KitSysInfo.h"

#include <algorithm>
#include <cstdio>

#include "uikit/KitSysQuery.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

std::string Percent(int value) { return std::to_string(value) + " %"; }

// Used for the company, owner and host name; the language and time zone names are returned as they
// come, even when empty.
std::string KnownOr(const std::string& text) { return text.empty() ? std::string(kKitUnknown) : text; }

// The three Mips numbers share one branch, so 4000 gives "Mips R4000"; a number not listed is
// shown bare.
std::string ProcessorTypeText(int type) {
    switch (type) {
        case 386: return "Intel 386";
        case 486: return "Intel 486";
        case 586: return "Intel Pentium";
        case 2000:
        case 3000:
        case 4000: return "Mips R" + std::to_string(type);
        case 21064: return "Alpha 21064";
        default: return std::to_string(type);
    }
}

// Works on its own copy and compares by byte value, so capitals come before small letters: "Zapf"
// sorts ahead of "arial".
std::vector<std::string> Sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

TKitSysInfo::TKitSysInfo(QObject* owner)
    : TKitCustomComponent(owner), processorInfo_(new TKitCPUInfoObject(this)) {}

TKitSysInfo::~TKitSysInfo() { Destroying(); }

std::string TKitSysInfo::GetStrProp(int index) const {
    const TKitSystemSource& sys = KitSystemSource();
    switch (index) {
        case CurrentUserIndex: return SysUserName();
        case RegisteredCompanyIndex: return KnownOr(sys.RegisteredCompany());
        case RegisteredOwnerIndex: return KnownOr(sys.RegisteredOwner());
        case VersionWINIndex: {
            const TKitOSVersion v = sys.Version();
            // Major and minor only, 6 and 1 giving "6.1"; the build number has its own index in
            // GetIntProp.
            return std::to_string(v.major) + "." + std::to_string(v.minor);
        }
        // The folders as texts: what the code page lacks shows as "?".
        case WinPathIndex: return PathToText(KitWindowsDirectory());
        case WinSysPathIndex: return PathToText(KitSystemDirectory());
        // The NT family keeps no separate resource heaps: "0 %".
        case FreeGdiResIndex:
        case FreeUsrResIndex:
        case FreeSysResIndex: return Percent(0);
        // Only the low byte of the load is shown: 42 becomes "42 %".
        case MemoryLoadedIndex: return Percent(sys.Memory().memoryLoad & 0xFF);
        case PlatformIndex: return KitIsWinNT() ? "Windows NT" : KitIsWin9x() ? "Windows 95" : kKitUnknown;
        case TempPathIndex: {
            std::string path = sys.TempFolder();
            // The path always ends in a slash: "/tmp" becomes "/tmp/" and an empty path "/". The
            // empty test must come first, since back() is undefined on an empty string.
            if (path.empty() || path.back() != '/') path += '/';
            return PathToText(path);
        }
        case ComputernameIndex: return KnownOr(sys.HostName());
        case ProcessorTypeIndex: return ProcessorTypeText(sys.ProcessorType());
        // Cut to 255 bytes; a shorter name passes unchanged.
        case DefaultLanguageStringIndex: return sys.LanguageName().substr(0, 255);
        case TimeZoneIndex: return sys.TimeZoneName();
        default: return {};
    }
}

int32_t TKitSysInfo::GetIntProp(int index) const {
    const TKitSystemSource& sys = KitSystemSource();
    switch (index) {
        // Keeps the low 16 bits, so 0x10005 is reported as 5.
        case BuildNumberIndex: return sys.Version().build & 0xFFFF;
        // Whole minutes, rounded down: 90 seconds give 1, and anything under a minute gives 0.
        case ScreenSaverDelayIndex: return sys.ScreenSaverTimeoutSeconds() / 60;
        case DefaultLanguageIDIndex: return sys.LanguageID();
        case TimeZoneDiffIndex: return sys.TimeZoneBiasMinutes();
        case ScreenWidthIndex: return sys.Screen().width;
        case ScreenHeightIndex: return sys.Screen().height;
        case ScreenPPiIndex: return sys.Screen().pixelsPerInch;
        default: return 0;
    }
}

int64_t TKitSysInfo::GetInt64Prop(int index) const {
    // This range test is what keeps the array access below in bounds. It needs the seven memory
    // indexes to be consecutive and in the order of the array, so a new value must be added in
    // both places.
    if (index < MemPhysTotalIndex || index > MemVirtExtendedIndex) return 0;
    const TKitMemoryStatus m = KitSystemSource().Memory();
    const int64_t bytes[] = {m.physTotal, m.physFree, m.virtTotal, m.virtFree, m.pageTotal, m.pageFree, m.virtExtended};
    // Kilobytes, rounded down: 1536 bytes give 1.
    return bytes[index - MemPhysTotalIndex] / 1024;
}

bool TKitSysInfo::GetBoolProp(int index) const {
    const TKitSystemSource& sys = KitSystemSource();
    switch (index) {
        case NumLockStateIndex: return sys.LockKeyOn(TKitLockKey::NumLock);
        case CapsLockStateIndex: return sys.LockKeyOn(TKitLockKey::CapsLock);
        case ScrollLockStateIndex: return sys.LockKeyOn(TKitLockKey::ScrollLock);
        case WindowAnimationIndex: return sys.WindowAnimation();
        case WarningBeepIndex: return sys.WarningBeep();
        case ScreenSaveActiveIndex: return sys.ScreenSaverActive();
        // Where the platform lacks the feature the answer is false without asking the source; the
        // next two cases follow the same pattern.
        case FontSmoothingIndex: return KitPlusAvailable() && sys.FontSmoothing();
        case DragFullWindowsIndex: return KitPlusAvailable() && sys.DragFullWindows();
        case SnapToDefaultButtonIndex: return KitIsWinNT() && sys.SnapToDefaultButton();
        case PlusAvailableIndex: return KitPlusAvailable();
        default: return false;
    }
}

bool TKitSysInfo::SetBoolProp(int index, bool value) {
    // Relies on the numbering: the changeable flags run from NumLockStateIndex up to just before
    // PlusAvailableIndex, which can only be read.
    if (index < NumLockStateIndex || index >= PlusAvailableIndex) return false;
    // The comparison uses the platform-dependent reading. Without Plus, font smoothing reads as
    // false, so setting false ends here, while setting true goes on and is refused in its case
    // below.
    if (GetBoolProp(index) == value) return false;
    const TKitSystemSource& sys = KitSystemSource();
    switch (index) {
        case NumLockStateIndex: return sys.SetLockKey(TKitLockKey::NumLock, value);
        case CapsLockStateIndex: return sys.SetLockKey(TKitLockKey::CapsLock, value);
        case ScrollLockStateIndex: return sys.SetLockKey(TKitLockKey::ScrollLock, value);
        case WindowAnimationIndex: return sys.SetDesktopFlag(TKitDesktopFlag::WindowAnimation, value);
        case WarningBeepIndex: return sys.SetDesktopFlag(TKitDesktopFlag::WarningBeep, value);
        case ScreenSaveActiveIndex: return sys.SetDesktopFlag(TKitDesktopFlag::ScreenSaveActive, value);
        case FontSmoothingIndex:
            return KitPlusAvailable() && sys.SetDesktopFlag(TKitDesktopFlag::FontSmoothing, value);
        case DragFullWindowsIndex:
            return KitPlusAvailable() && sys.SetDesktopFlag(TKitDesktopFlag::DragFullWindows, value);
        case SnapToDefaultButtonIndex:
            return KitIsWinNT() && sys.SetDesktopFlag(TKitDesktopFlag::SnapToDefaultButton, value);
        default: return false;
    }
}

bool TKitSysInfo::SetKeyboardDelay(int32_t value) {
    // Limiting comes before comparing, so a request for 7 while the delay is already 3 becomes 3
    // and writes nothing.
    value = std::clamp(value, 0, 3);
    if (value == KeyboardDelay()) return false;
    return KitSystemSource().SetKeyboardDelay(value);
}

bool TKitSysInfo::SetKeyboardSpeed(int32_t value) {
    // Same order as for the delay, with the range 0 ... 31: 40 becomes 31 and -5 becomes 0.
    value = std::clamp(value, 0, 31);
    if (value == KeyboardSpeed()) return false;
    return KitSystemSource().SetKeyboardSpeed(value);
}

std::string TKitSysInfo::GetLocaleProp(int index) const { return SysLocaleString(index); }

// Returns a reference to the stored list, which the next call replaces; a caller that needs the
// earlier contents must copy them.
const std::vector<std::string>& TKitSysInfo::GetEnvironment() {
    environment_.clear();
    environment_ = KitSystemSource().Environment();
    return environment_;
}

std::vector<std::string> TKitSysInfo::AllFonts() const { return Sorted(KitSystemSource().Fonts()); }
std::vector<std::string> TKitSysInfo::AllPrinters() const { return Sorted(KitSystemSource().Printers()); }
// The count is reduced to its low byte, so the result covers 0 ... 255; ColorDepth does the same
// with the screen's depth.
uint8_t TKitSysInfo::ProcessorNumber() const { return uint8_t(KitSystemSource().ProcessorCount() & 0xFF); }
uint8_t TKitSysInfo::ColorDepth() const { return uint8_t(KitSystemSource().Screen().colorDepth & 0xFF); }
int32_t TKitSysInfo::KeyboardDelay() const { return KitSystemSource().KeyboardDelay(); }
int32_t TKitSysInfo::KeyboardSpeed() const { return KitSystemSource().KeyboardSpeed(); }

}  // namespace nemrix
