#pragma once
// The system-information text component: one chosen item about the computer, the operating
// system, the locale, the running program or the processor load on "$I", the item's name on "$N".
// The 80 items are fixed; the processor items are evaluated once per wall-clock second (the
// count in every step) from the program's shared processor samples (CpuUsage).
// Record: the component record, then Integer selector.
#include <memory>
#include <string>
#include <vector>

#include "components/digital/TextCommon.h"

namespace nemrix {

class TKitSysInfo;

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
    // The value of an item of the computer or the program (selector below kFirstCpuItem).
    std::string ItemValue(int item) const;

private:
    std::unique_ptr<TKitSysInfo> sysInfo_;
    std::string lastTimeText_;  // the wall-clock time text of the last processor evaluation
};

}  // namespace nemrix
