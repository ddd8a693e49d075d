#pragma once
// The kit's system-information component: user and computer, version and folders, memory,
// screen, keyboard and desktop settings, the locale's settings and the processor, each property
// computed afresh from the kit's system source when read (the processor once, at construction).
// Properties of a type share one getter selected by an index. Setters of the desktop's settings
// write only a value that differs from the current one, and answer whether the system's setting now
// holds it: what the desktop does not let a program change (lock keys, the locale, drag and snap
// settings, anything without a desktop session) stays as it is and answers false.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uikit/KitCPUInfoObject.h"
#include "uikit/KitCustomComponent.h"

namespace nemrix {

class TKitSysInfo : public TKitCustomComponent {
    Q_OBJECT
public:
    // Locale properties (GetLocaleProp), 0 ... 27.
    enum {
        LocaleCalendarType, LocaleCurrencyDigits, LocaleICurrency, LocaleDigits, LocaleFirstDayOfWeek,
        LocaleFirstWeekOfYear, LocaleZero, LocaleMeasureSystem, LocaleNegativeCurrencyFormat,
        LocaleNegativeNumberFormat, LocaleTime, LocaleMorningSymbol, LocaleAfternoonSymbol,
        LocaleCurrencySymbol, LocaleDateSeparator, LocaleDecimalSeparator, LocaleNumericGrouping,
        LocaleListSeparator, LocaleLongDateFormat, LocaleMonthDecimalSeparator, LocaleCurrencyGrouping,
        LocaleThousandSeparator, LocaleNegativeSign, LocalePositiveSign, LocaleShortDateFormat,
        LocaleThousand, LocaleTimeSeparator, LocaleShortTimeFormat
    };
    // Text properties (GetStrProp).
    enum {
        CurrentUserIndex, RegisteredCompanyIndex, RegisteredOwnerIndex, VersionWINIndex, WinPathIndex,
        WinSysPathIndex, FreeGdiResIndex, FreeUsrResIndex, FreeSysResIndex, MemoryLoadedIndex,
        PlatformIndex, TempPathIndex, ComputernameIndex, ProcessorTypeIndex, DefaultLanguageStringIndex,
        TimeZoneIndex
    };
    // Integer properties (GetIntProp); other indexes read 0.
    enum {
        BuildNumberIndex = 0, ScreenSaverDelayIndex = 7, DefaultLanguageIDIndex = 8, TimeZoneDiffIndex = 9,
        ScreenWidthIndex = 10, ScreenHeightIndex = 11, ScreenPPiIndex = 12
    };
    // 64-bit memory sizes in KiB (GetInt64Prop), 1 ... 7.
    enum {
        MemPhysTotalIndex = 1, MemPhysFreeIndex, MemVirtTotalIndex, MemVirtFreeIndex, MemPageTotalIndex,
        MemPageFreeIndex, MemVirtExtendedIndex
    };
    // Boolean properties (GetBoolProp).
    enum {
        NumLockStateIndex, CapsLockStateIndex, ScrollLockStateIndex, WindowAnimationIndex, WarningBeepIndex,
        ScreenSaveActiveIndex, FontSmoothingIndex, DragFullWindowsIndex, SnapToDefaultButtonIndex,
        PlusAvailableIndex
    };

    explicit TKitSysInfo(QObject* owner = nullptr);
    ~TKitSysInfo() override;

    std::string GetStrProp(int index) const;
    void SetStrProp(int, const std::string&) {}
    int32_t GetIntProp(int index) const;
    void SetIntProp(int, int32_t) {}
    int64_t GetInt64Prop(int index) const;
    bool GetBoolProp(int index) const;
    // True when the setting changed to the value.
    bool SetBoolProp(int index, bool value);
    // The locale service's value, Windows-1252; empty for an index outside the table.
    std::string GetLocaleProp(int index) const;
    // The system's locale is not changed by a program: always false.
    bool SetLocaleProp(int, const std::string&) { return false; }

    // Refilled at each read: one "name=value" line per environment entry.
    const std::vector<std::string>& GetEnvironment();
    const std::vector<std::string>& Environment() { return GetEnvironment(); }
    // The installed font families and the printers, sorted.
    std::vector<std::string> AllFonts() const;
    std::vector<std::string> AllPrinters() const;
    uint8_t ProcessorNumber() const;
    uint8_t ColorDepth() const;
    int32_t KeyboardDelay() const;
    bool SetKeyboardDelay(int32_t value);
    int32_t KeyboardSpeed() const;
    bool SetKeyboardSpeed(int32_t value);
    TKitCPUInfoObject* ProcessorInfo() const { return processorInfo_; }

    // The published properties by name.
    std::string CurrentUser() const { return GetStrProp(CurrentUserIndex); }
    std::string RegisteredCompany() const { return GetStrProp(RegisteredCompanyIndex); }
    std::string RegisteredOwner() const { return GetStrProp(RegisteredOwnerIndex); }
    std::string VersionWIN() const { return GetStrProp(VersionWINIndex); }
    std::string WinPath() const { return GetStrProp(WinPathIndex); }
    std::string WinSysPath() const { return GetStrProp(WinSysPathIndex); }
    std::string FreeGdiRes() const { return GetStrProp(FreeGdiResIndex); }
    std::string FreeUsrRes() const { return GetStrProp(FreeUsrResIndex); }
    std::string FreeSysRes() const { return GetStrProp(FreeSysResIndex); }
    std::string MemoryLoaded() const { return GetStrProp(MemoryLoadedIndex); }
    std::string Platform() const { return GetStrProp(PlatformIndex); }
    std::string TempPath() const { return GetStrProp(TempPathIndex); }
    std::string Computername() const { return GetStrProp(ComputernameIndex); }
    std::string ProcessorType() const { return GetStrProp(ProcessorTypeIndex); }
    std::string DefaultLanguageString() const { return GetStrProp(DefaultLanguageStringIndex); }
    std::string TimeZone() const { return GetStrProp(TimeZoneIndex); }
    int32_t BuildNumber() const { return GetIntProp(BuildNumberIndex); }
    int32_t ScreenSaverDelay() const { return GetIntProp(ScreenSaverDelayIndex); }
    int32_t DefaultLanguageID() const { return GetIntProp(DefaultLanguageIDIndex); }
    int32_t TimeZoneDiff() const { return GetIntProp(TimeZoneDiffIndex); }
    int32_t ScreenWidth() const { return GetIntProp(ScreenWidthIndex); }
    int32_t ScreenHeight() const { return GetIntProp(ScreenHeightIndex); }
    int32_t ScreenPPi() const { return GetIntProp(ScreenPPiIndex); }
    int64_t MemPhysTotal() const { return GetInt64Prop(MemPhysTotalIndex); }
    int64_t MemPhysFree() const { return GetInt64Prop(MemPhysFreeIndex); }
    int64_t MemVirtTotal() const { return GetInt64Prop(MemVirtTotalIndex); }
    int64_t MemVirtFree() const { return GetInt64Prop(MemVirtFreeIndex); }
    int64_t MemPageTotal() const { return GetInt64Prop(MemPageTotalIndex); }
    int64_t MemPageFree() const { return GetInt64Prop(MemPageFreeIndex); }
    int64_t MemVirtExtended() const { return GetInt64Prop(MemVirtExtendedIndex); }
    bool NumLockState() const { return GetBoolProp(NumLockStateIndex); }
    bool CapsLockState() const { return GetBoolProp(CapsLockStateIndex); }
    bool ScrollLockState() const { return GetBoolProp(ScrollLockStateIndex); }
    bool WindowAnimation() const { return GetBoolProp(WindowAnimationIndex); }
    bool WarningBeep() const { return GetBoolProp(WarningBeepIndex); }
    bool ScreenSaveActive() const { return GetBoolProp(ScreenSaveActiveIndex); }
    bool FontSmoothing() const { return GetBoolProp(FontSmoothingIndex); }
    bool DragFullWindows() const { return GetBoolProp(DragFullWindowsIndex); }
    bool SnapToDefaultButton() const { return GetBoolProp(SnapToDefaultButtonIndex); }
    bool PlusAvailable() const { return GetBoolProp(PlusAvailableIndex); }
    bool SetNumLockState(bool value) { return SetBoolProp(NumLockStateIndex, value); }
    bool SetCapsLockState(bool value) { return SetBoolProp(CapsLockStateIndex, value); }
    bool SetScrollLockState(bool value) { return SetBoolProp(ScrollLockStateIndex, value); }
    bool SetWindowAnimation(bool value) { return SetBoolProp(WindowAnimationIndex, value); }
    bool SetWarningBeep(bool value) { return SetBoolProp(WarningBeepIndex, value); }
    bool SetScreenSaveActive(bool value) { return SetBoolProp(ScreenSaveActiveIndex, value); }
    bool SetFontSmoothing(bool value) { return SetBoolProp(FontSmoothingIndex, value); }
    bool SetDragFullWindows(bool value) { return SetBoolProp(DragFullWindowsIndex, value); }
    bool SetSnapToDefaultButton(bool value) { return SetBoolProp(SnapToDefaultButtonIndex, value); }

private:
    std::vector<std::string> environment_;
    TKitCPUInfoObject* processorInfo_;  // owned as a child
};

}  // namespace nemrix
