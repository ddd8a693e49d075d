#pragma once
// The registers and transparent latches: one implementation, the members differing by their table
// data (texts, bit width, register or latch). Input 0 "/RST" clears the outputs while it reads low,
// input 1 is the clock, the data inputs "D0".. follow. A register takes its data at the rising
// edge of "|CK" and shows it at the falling edge, keeping the value taken through a reset; a latch
// follows its data while "CK" reads high. The outputs are written only on a change. Retained
// between runs: "State" (and "StateInternal" for the registers), shown at load.
#include "components/digital/ClockEdge.h"
#include "components/digital/DigitalCommon.h"
#include "core/model/GrundBT.h"

namespace nemrix {

struct TRegisterMember {
    TMemberTexts Texts;
    int Bits;
    bool Latch;
};

class TRegisterBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TRegisterBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 25000;
    static constexpr int kFirstDataInput = 2;

    int State = 0;     // the value on the outputs
    int Internal = 0;  // registers: the value taken at the last rising edge
    TClockEdge Clock;  // registers only

    const TRegisterMember& Member() const { return member_; }

    void SaveState(TIniFile& ini, const std::string& boardName) override;
    // Values are masked to the member's bit width; the outputs show the state at once.
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    explicit TRegisterBT(const TRegisterMember& member);

private:
    const TRegisterMember& member_;
};

}  // namespace nemrix
