#pragma once
// The bidirectional shift registers: one implementation, the members differing by their table
// data (texts, bit width, parallel load). At the falling edge of "|CK" they shift left (towards
// the most significant bit, "DL" entering bit 0) when "L/R" reads high, else right ("DR" entering
// the top bit); the serial bits and the load value are those sampled in the last step before the
// edge. "/RST" low clears; "/LD" low loads the sampled "D" value in every step, also during a
// reset. The outputs are written only on a change. The value is retained between runs ("State").
#include "components/digital/ClockEdge.h"
#include "components/digital/DigitalCommon.h"
#include "core/model/GrundBT.h"

namespace nemrix {

struct TShiftRegisterMember {
    TMemberTexts Texts;
    int Bits;
    bool Load;  // "/LD" as input 5 and "D0".. from input 6 on
};

class TShiftRegisterBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TShiftRegisterBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 26000;
    static constexpr int kLoadInput = 5;
    static constexpr int kFirstDataInput = 6;

    int Value = 0;
    bool StoredDL = false;
    bool StoredDR = false;
    int LoadValue = 0;
    TClockEdge Clock;

    const TShiftRegisterMember& Member() const { return member_; }

    void SaveState(TIniFile& ini, const std::string& boardName) override;
    // The value is masked to the member's bit width and shown at once.
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    explicit TShiftRegisterBT(const TShiftRegisterMember& member);

private:
    const TShiftRegisterMember& member_;
};

}  // namespace nemrix
