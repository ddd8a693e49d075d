#pragma once
// The system-information text component: one chosen item about the computer, the operating
// system, the locale, the running program or the processor load on "$I", the item's name on "$N".
// The 80 items are fixed; the processor items are evaluated once per wall-clock second (the
// count in every step) from the program's shared processor samples (CpuUsage). The items the
// desktop's settings answer (keyboard, screen saver, bell, animation, font smoothing) are read off
// the step, on a thread of the component's own, at most once a second: the step shows the last
// value read and never waits on the desktop.
// Record: the component record, then Integer selector.
#include <memory>
#include <string>
#include <vector>

#include "components/digital/TextCommon.h"

namespace nemrix {

class TKitSysInfo;
namespace platform {
class OffStepRead;
}

class TBTStrInfo : public TTextBT {
    NEMRIX_CLASS(TBTStrInfo, TTextBT)

public:
    static constexpr int kItemCount = 80;
    // The first item of the program, of the processor load, and the processor count.
    static constexpr int kFirstProgramItem = 67;
    static constexpr int kFirstCpuItem = 72;
    static constexpr int kCpuCountItem = 79;

    TBTStrInfo();
    ~TBTStrInfo() override;

    int32_t Selector = 0;

    void Calculate() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // The item names in selector order ("SYS - BuildNumber" … "CPU - Count").
    static const std::vector<std::string>& ItemNames();
    // The item is one of the desktop's settings (read off the step).
    static bool IsDesktopItem(int item);
    // The value of an item of the computer or the program (selector below kFirstCpuItem).
    std::string ItemValue(int item) const;

private:
    std::unique_ptr<TKitSysInfo> sysInfo_;
    std::unique_ptr<platform::OffStepRead> desktopRead_;  // of desktopItem_
    int desktopItem_ = -1;
    std::string lastTimeText_;  // the wall-clock time text of the last processor evaluation
};

}  // namespace nemrix
