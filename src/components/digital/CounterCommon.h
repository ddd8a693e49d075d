#pragma once
// The counters: one algorithm for every member, which differ only by their table data (texts,
// bit width, maximum, parallel load). They count at the falling edge of "|CK" while "/ENT" and
// "/ENP" read high (active high despite their overbars), up or down as "U/D" says, wrap at their
// maximum, reset while "/RST" reads low and load the "D" inputs while "/LD" reads low (a level,
// no clock; "/RST" wins over "/LD", which wins over counting). "/RCO" shows the carry of the
// previous step. The count is retained between runs (key "Z").
#include "components/digital/ClockEdge.h"
#include "components/digital/DigitalCommon.h"
#include "core/model/GrundBT.h"

namespace nemrix {

struct TCounterMember {
    TMemberTexts Texts;
    int Bits;     // "Q" outputs (and "D" inputs of the loadable members)
    int Maximum;  // 15, 255, 65535 or 9
    bool Load;    // "/LD" and "D0".. from input 5 on
};

class TCounterBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TCounterBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 24000;
    static constexpr int kLoadInput = 5;
    static constexpr int kFirstDataInput = 6;

    int Count = 0;
    bool Carry = false;
    TClockEdge Clock;

    const TCounterMember& Member() const { return member_; }

    void SaveState(TIniFile& ini, const std::string& boardName) override;
    // "Z" is masked to the member's bit width and shown on the "Q" outputs at once.
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    explicit TCounterBT(const TCounterMember& member);

private:
    const TCounterMember& member_;
};

}  // namespace nemrix
