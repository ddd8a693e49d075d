/*
 * Turns a stored selector into two texts: the item's name on output 0 and its present value on
 * output 1. A selector indexes the kit table followed by the table of other items, so the dialog,
 * the record and Calculate share one numbering. Calculate picks one of four ways to the value: a
 * background reader for desktop settings, ItemValue for the other kit and program items, the
 * processor count, or a processor usage renewed when the clock text changes. The reader and the
 * number of its item are kept between steps and replaced together.
 */
#include "components/system/BT_String_Info.h"

#include <algorithm>
#include <charconv>

#include "components/system/CpuUsage.h"
#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/model/Props.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/OffStepRead.h"
#include "uikit/KitSysInfo.h"

namespace nemrix {

namespace {

const TTextMember kMember = {"$Inf", {"$Info", "$Info", "$Info"}, "INFO", {}, {"$N", "$I"}};

std::string Bool(bool value) { return value ? "True" : "False"; }

using TKitItem = std::string (*)(const TKitSysInfo&);

// The kit's property of each item 0 … 66, formatted by its type.
#define NEMRIX_INT(getter) [](const TKitSysInfo& s) { return std::to_string(s.getter()); }
// The lambdas capture nothing, so they convert to the plain function pointer TKitItem.
#define NEMRIX_TEXT(getter) [](const TKitSysInfo& s) { return s.getter(); }
#define NEMRIX_BOOL(getter) [](const TKitSysInfo& s) { return Bool(s.getter()); }
#define NEMRIX_LOCALE(index) [](const TKitSysInfo& s) { return s.GetLocaleProp(TKitSysInfo::index); }

// The value is a function and not a stored text, so it is asked anew from the kit object passed
// in: the component's own object in ItemValue, a separate one on the reader's thread.
struct TItem {
    const char* Name;
    TKitItem Value;
};

// An entry's position is the selector written into records, so moving or inserting one changes
// what saved components show. IsDesktopItem finds its entries by these texts; a name changed here
// must be changed there too.
const TItem kKitItems[] = {
    {"SYS - BuildNumber", NEMRIX_INT(BuildNumber)},
    {"SYS - CapsLock", NEMRIX_BOOL(CapsLockState)},
    {"SYS - ColorDepth", NEMRIX_INT(ColorDepth)},
    {"SYS - ComputerName", NEMRIX_TEXT(Computername)},
    {"SYS - CurrentUser", NEMRIX_TEXT(CurrentUser)},
    {"SYS - DefaultLanguage", NEMRIX_TEXT(DefaultLanguageString)},
    {"SYS - FontSmoothing", NEMRIX_BOOL(FontSmoothing)},
    {"SYS - KeyboardDelay", NEMRIX_INT(KeyboardDelay)},
    {"SYS - KeyboardSpeed", NEMRIX_INT(KeyboardSpeed)},
    {"SYS - LocaleAfternoonSymbol", NEMRIX_LOCALE(LocaleAfternoonSymbol)},
    {"SYS - LocaleCalendarType", NEMRIX_LOCALE(LocaleCalendarType)},
    {"SYS - LocaleCurrencyDigits", NEMRIX_LOCALE(LocaleCurrencyDigits)},
    {"SYS - LocaleCurrencyGrouping", NEMRIX_LOCALE(LocaleCurrencyGrouping)},
    {"SYS - LocaleCurrencySymbol", NEMRIX_LOCALE(LocaleCurrencySymbol)},
    {"SYS - LocaleDateSeparator", NEMRIX_LOCALE(LocaleDateSeparator)},
    {"SYS - LocaleDecimalSeparator", NEMRIX_LOCALE(LocaleDecimalSeparator)},
    {"SYS - LocaleDigits", NEMRIX_LOCALE(LocaleDigits)},
    {"SYS - LocaleFirstDayOfWeek", NEMRIX_LOCALE(LocaleFirstDayOfWeek)},
    {"SYS - LocaleFirstWeekOfYear", NEMRIX_LOCALE(LocaleFirstWeekOfYear)},
    {"SYS - LocaleCurrency", NEMRIX_LOCALE(LocaleICurrency)},
    {"SYS - LocaleListSeparator", NEMRIX_LOCALE(LocaleListSeparator)},
    {"SYS - LocaleLongDateFormat", NEMRIX_LOCALE(LocaleLongDateFormat)},
    {"SYS - LocaleMeasureSystem", NEMRIX_LOCALE(LocaleMeasureSystem)},
    {"SYS - LocaleMonthDecimalSeparator", NEMRIX_LOCALE(LocaleMonthDecimalSeparator)},
    {"SYS - LocaleMorningSymbol", NEMRIX_LOCALE(LocaleMorningSymbol)},
    {"SYS - LocaleNegativeCurrencyFormat", NEMRIX_LOCALE(LocaleNegativeCurrencyFormat)},
    {"SYS - LocaleNegativeNumberFormat", NEMRIX_LOCALE(LocaleNegativeNumberFormat)},
    {"SYS - LocaleNegativeSign", NEMRIX_LOCALE(LocaleNegativeSign)},
    {"SYS - LocaleNumericGrouping", NEMRIX_LOCALE(LocaleNumericGrouping)},
    {"SYS - LocalePositiveSign", NEMRIX_LOCALE(LocalePositiveSign)},
    {"SYS - LocaleShortDateFormat", NEMRIX_LOCALE(LocaleShortDateFormat)},
    {"SYS - LocaleShortTimeFormat", NEMRIX_LOCALE(LocaleShortTimeFormat)},
    {"SYS - LocaleThousand", NEMRIX_LOCALE(LocaleThousand)},
    {"SYS - LocaleThousandSeparator", NEMRIX_LOCALE(LocaleThousandSeparator)},
    {"SYS - LocaleTime", NEMRIX_LOCALE(LocaleTime)},
    {"SYS - LocaleTimeSeparator", NEMRIX_LOCALE(LocaleTimeSeparator)},
    {"SYS - LocaleZero", NEMRIX_LOCALE(LocaleZero)},
    {"SYS - MemoryLoaded", NEMRIX_TEXT(MemoryLoaded)},
    {"SYS - MemPageFree", NEMRIX_INT(MemPageFree)},
    {"SYS - MemPageTotal", NEMRIX_INT(MemPageTotal)},
    {"SYS - MemPhysFree", NEMRIX_INT(MemPhysFree)},
    {"SYS - MemPhysTotal", NEMRIX_INT(MemPhysTotal)},
    {"SYS - MemVirtExtended", NEMRIX_INT(MemVirtExtended)},
    {"SYS - MemVirtFree", NEMRIX_INT(MemVirtFree)},
    {"SYS - MemVirtTotal", NEMRIX_INT(MemVirtTotal)},
    {"SYS - NumLockState", NEMRIX_BOOL(NumLockState)},
    {"SYS - Platform", NEMRIX_TEXT(Platform)},
    {"SYS - PlusAvailable", NEMRIX_BOOL(PlusAvailable)},
    {"SYS - ProcessorNumber", NEMRIX_INT(ProcessorNumber)},
    {"SYS - ProcessorType", NEMRIX_TEXT(ProcessorType)},
    {"SYS - RegisteredCompany", NEMRIX_TEXT(RegisteredCompany)},
    {"SYS - RegisteredOwner", NEMRIX_TEXT(RegisteredOwner)},
    {"SYS - ScreenHeight", NEMRIX_INT(ScreenHeight)},
    {"SYS - ScreenPPI", NEMRIX_INT(ScreenPPi)},
    {"SYS - ScreenSaveActive", NEMRIX_BOOL(ScreenSaveActive)},
    {"SYS - ScreenSaverDelay", NEMRIX_INT(ScreenSaverDelay)},
    {"SYS - ScreenWidth", NEMRIX_INT(ScreenWidth)},
    {"SYS - ScrollLockState", NEMRIX_BOOL(ScrollLockState)},
    {"SYS - SnapToDefaultButton", NEMRIX_BOOL(SnapToDefaultButton)},
    {"SYS - TempPath", NEMRIX_TEXT(TempPath)},
    {"SYS - TimeZone", NEMRIX_TEXT(TimeZone)},
    {"SYS - TimeZoneDiff", NEMRIX_INT(TimeZoneDiff)},
    {"SYS - VersionWIN", NEMRIX_TEXT(VersionWIN)},
    {"SYS - WarningBeep", NEMRIX_BOOL(WarningBeep)},
    {"SYS - WindowAnimation", NEMRIX_BOOL(WindowAnimation)},
    {"SYS - WinPath", NEMRIX_TEXT(WinPath)},
    {"SYS - WinSysPath", NEMRIX_TEXT(WinSysPath)},
};
// ItemValue takes selectors below kFirstProgramItem as indexes into this table and the next ones
// as program items, so the table's length has to equal that constant (67).
static_assert(std::size(kKitItems) == TBTStrInfo::kFirstProgramItem);

#undef NEMRIX_INT
#undef NEMRIX_TEXT
#undef NEMRIX_BOOL
#undef NEMRIX_LOCALE

// These follow the kit items, so the first entry is selector 67. The order has to match the cases
// in ItemValue (67 to 71) and the processor numbering in Calculate: 72 is the total, 73 to 78 are
// the single processors, 79 is the count.
const char* const kOtherItems[] = {
    "Tesso - Caption",  "Tesso - SimFreq",  "Tesso - ActiveFrontPanel", "Tesso - CompiledApplication",
    "Tesso - WebServerRunning", "CPU - TotalUsage", "CPU - CPU0_Usage", "CPU - CPU1_Usage", "CPU - CPU2_Usage",
    "CPU - CPU3_Usage", "CPU - CPU4_Usage", "CPU - CPU5_Usage", "CPU - Count",
};
// 67 kit items and 13 others make 80. Calculate checks the selector against kItemCount before it
// indexes the joined name list, so the two must agree.
static_assert(std::size(kKitItems) + std::size(kOtherItems) == TBTStrInfo::kItemCount);

// A usage in percent as "%5.2f%%": two decimals with the locale's decimal separator, padded with
// blanks on the left to five characters, then "%".
std::string PercentText(double percent) {
    // to_chars ignores the locale and writes a point, which is then replaced by the locale's
    // separator. With a one-byte separator, 7.5 gives "7.50", is padded to " 7.50" and ends as "
    // 7.50%"; 100 gives "100.00", which is longer than five characters and gets no padding.
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, percent, std::chars_format::fixed, 2);
    // A number that does not fit the buffer is shown as zero.
    std::string text = error == std::errc() ? std::string(digits, end) : std::string("0.00");
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, platform::DecimalSeparator());
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text + "%";
}

}  // namespace

const std::vector<std::string>& TBTStrInfo::ItemNames() {
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid and a step does not build the list again.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TItem& item : kKitItems) list.emplace_back(item.Name);
        for (const char* name : kOtherItems) list.emplace_back(name);
        return list;
    }();
    return names;
}

bool TBTStrInfo::IsDesktopItem(int item) {
    // The names are turned into table positions once, at the first call; later calls search a
    // short list of numbers. A name without an equal in the kit table adds nothing, and its item
    // would then be read within the step.
    static const std::vector<int> items = [] {
        static const char* const names[] = {"SYS - FontSmoothing",    "SYS - KeyboardDelay",  "SYS - KeyboardSpeed",
                                            "SYS - ScreenSaveActive", "SYS - ScreenSaverDelay", "SYS - WarningBeep",
                                            "SYS - WindowAnimation"};
        std::vector<int> list;
        for (const char* name : names) {
            for (int i = 0; i < kFirstProgramItem; ++i) {
                if (std::string(kKitItems[i].Name) == name) list.push_back(i);
            }
        }
        return list;
    }();
    return std::find(items.begin(), items.end(), item) != items.end();
}

TBTStrInfo::TBTStrInfo() : TTextBT(kMember), sysInfo_(std::make_unique<TKitSysInfo>()) { HasDialog = true; }

// Defined here, where TKitSysInfo and OffStepRead are complete types; the header only declares
// them, and a unique_ptr needs the full type to delete its object.
TBTStrInfo::~TBTStrInfo() = default;

// Kit items are read straight from sysInfo_ on the calling thread. Processor items, negative
// selectors and selectors past the end give an empty text.
std::string TBTStrInfo::ItemValue(int item) const {
    if (item >= 0 && item < kFirstProgramItem) return kKitItems[item].Value(*sysInfo_);
    // A component without a board still gets a hooks object, but the cases below call it only when
    // there is a board; without one the caption is empty and the web server counts as not running.
    TBoardHooks& hooks = Board != nullptr ? Board->Hooks() : DefaultBoardHooks();
    TPlatine* board = Board;
    switch (item) {
        case kFirstProgramItem: return board != nullptr ? hooks.PanelCaption(*board) : std::string();
        case kFirstProgramItem + 1: return std::to_string(StepRate());
        // The hook's panel number is raised by one for display: panel 0 shows as "1", as does a
        // missing board. The sum is formed in 64 bits, so it cannot overflow for a 32-bit panel
        // number.
        case kFirstProgramItem + 2: return std::to_string(int64_t(board != nullptr ? hooks.ActivePanel(*board) : 0) + 1);
        case kFirstProgramItem + 3: {
            // The service is a callable that may be unset; it is tested before the call, and an
            // unset one gives "False".
            const auto& runtimeMode = PropServices().RuntimeMode;
            return Bool(runtimeMode && runtimeMode());
        }
        case kFirstProgramItem + 4: return Bool(board != nullptr && hooks.WebServerRunning(*board));
        default: return std::string();
    }
}

void TBTStrInfo::Calculate() {
    if (Selector < 0 || Selector >= kItemCount) {
        // An item this program does not know (a record of a later version): nothing to show.
        SetOutputText(0, std::string());
        SetOutputText(1, std::string());
        return;
    }
    if (IsDesktopItem(Selector)) {
        // A reader is tied to one item, so another selector needs a new one. The old reader is
        // destroyed before its successor is made, and the selector is copied into the lambda so
        // that the thread does not read the member while the step may change it.
        if (desktopItem_ != Selector) {
            desktopRead_.reset();
            const int item = Selector;
            // The thread's own kit object: nothing of this component is reached from there.
            desktopRead_ = std::make_unique<platform::OffStepRead>(
                [item] {
                    const TKitSysInfo info;
                    return kKitItems[item].Value(info);
                },
                std::chrono::seconds(1));
            desktopItem_ = Selector;
            SetOutputText(1, std::string());  // nothing read yet
        }
        // Until a value is there, the output keeps its text, which was emptied when the reader was
        // made.
        if (const std::optional<std::string> value = desktopRead_->Latest()) SetOutputText(1, *value);
    } else if (Selector < kFirstCpuItem) {
        // An item read within the step has no use for the background reader. Setting desktopItem_
        // to -1 makes a later return to the same desktop item start a new reader; otherwise the
        // test above would find it unchanged and use a null pointer.
        if (desktopRead_ != nullptr) {
            desktopRead_.reset();
            desktopItem_ = -1;
        }
        SetOutputText(1, ItemValue(Selector));
    } else if (Selector == kCpuCountItem) {
        SetOutputText(1, std::to_string(CpuUsageCount()));
    } else {
        const std::string now = platform::FormatLongTime(platform::GetClock().Now().time()).toStdString();
        // The formatted time serves as the once-a-second gate. The stored text starts empty, so
        // the first step that gets here takes a sample; steps with the same time text leave the
        // output as it is.
        if (now != lastTimeText_) {
            lastTimeText_ = now;
            CpuUsageCollect();
            const int count = CpuUsageCount();
            if (Selector == kFirstCpuItem) {
                // The total is the mean over the processors, with shares turned into percent: 0.1,
                // 0.2, 0.3 and 0.4 add up to 100, and divided by 4 that is "25.00%". A count of
                // zero gives " 0.00%" and avoids the division.
                double sum = 0;
                for (int i = 0; i < count; ++i) sum += CpuUsageOf(i) * 100;
                SetOutputText(1, PercentText(count > 0 ? sum / count : 0.0));
            } else {
                // Selector 73 is processor 0 and 78 is processor 5. A processor this computer
                // lacks shows "-1": with four processors, selector 77 gives k = 4, which is not
                // below the count.
                const int k = Selector - kFirstCpuItem - 1;
                SetOutputText(1, k < count ? PercentText(CpuUsageOf(k) * 100) : std::string("-1"));
            }
        }
    }
    SetOutputText(0, ItemNames()[static_cast<std::size_t>(Selector)]);
}

int TBTStrInfo::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), HelpContext);
    // The row edits a copy, which is taken over on result 1 and only when it is a valid selector,
    // so a cancelled dialog leaves the component's item alone.
    int selector = Selector;
    dialog.Page().AddComboRow("Info", selector, ItemNames(), 200);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        if (selector >= 0 && selector < kItemCount) Selector = selector;
        options.Apply();
    }
    return result;
}

void TBTStrInfo::WriteToStream(QIODevice* stream, TWriter& writer) {
    TTextBT::WriteToStream(stream, writer);
    writer.WriteInteger(Selector);
}

// Reads in the order WriteToStream writes: base record, then selector. The number is kept even
// when it is outside the table; Calculate then shows two empty texts, and writing the component
// again preserves it.
void TBTStrInfo::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TTextBT::ReadFromStream(stream, reader, version);
    Selector = reader.ReadInteger();
}

}  // namespace nemrix
