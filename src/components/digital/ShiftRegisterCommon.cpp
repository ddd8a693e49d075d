/*
 * Steps the bidirectional shift registers and keeps their value between runs. Calculate samples
 * the serial and parallel data in steps without a falling edge and uses those samples at the edge,
 * so data changing together with the clock does not get in. SimStart clears value and samples, and
 * LoadState then restores the value alone.
 */
#include "components/digital/ShiftRegisterCommon.h"

#include "core/stream/IniFile.h"

namespace nemrix {

TShiftRegisterBT::TShiftRegisterBT(const TShiftRegisterMember& member)
    : TFamilyMemberBT(member.Texts, kHelpContext, 0), member_(member) {
    SetInputCount(member.Load ? kFirstDataInput + member.Bits : kLoadInput);
    SetOutputCount(member.Bits);
}

void TShiftRegisterBT::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteInteger(StateSection(*this, boardName), "State", Value);
}

bool TShiftRegisterBT::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Value = ini.ReadInteger(StateSection(*this, boardName), "State", 0) & ((1 << member_.Bits) - 1);
    DriveBits(*this, 0, member_.Bits, Value);
    return true;
}

void TShiftRegisterBT::Calculate() {
    const bool clock = GetInputBool(0);
    const bool resetN = GetInputBool(1);
    const bool left = GetInputBool(2);
    const bool dl = GetInputBool(3);
    const bool dr = GetInputBool(4);
    // Input 5 exists just for members with parallel load; the others count as not loading.
    const bool loadN = member_.Load ? GetInputBool(kLoadInput) : true;
    const int mask = (1 << member_.Bits) - 1;

    int next = 0;
    if (resetN) {
        next = Value;
        if (!Clock.Falling(clock)) {
            if (member_.Load) LoadValue = ReadBits(*this, kFirstDataInput, member_.Bits);
            StoredDR = dr;
            StoredDL = dl;
        } else if (left) {
            // With 4 bits, 9 (1001) and a stored DL of 1 become 3 (0011); the mask drops the old
            // top bit.
            next = ((Value << 1) & mask) | (StoredDL ? 1 : 0);
        } else {
            // With 4 bits, 9 and a stored DR of 1 become 12 (1100).
            next = (Value >> 1) | (StoredDR ? 1 << (member_.Bits - 1) : 0);
        }
    }
    // Coming last, the load wins over both shift and reset. During a reset nothing is sampled, so
    // the value loaded is the one from before it.
    if (!loadN) next = LoadValue;
    if (next != Value) {
        DriveBits(*this, 0, member_.Bits, next);
        Value = next;
    }
    Clock.Take(clock);
}

void TShiftRegisterBT::SimStart() {
    DriveAllLow();
    Value = 0;
    StoredDL = false;
    StoredDR = false;
    LoadValue = 0;
}

void TShiftRegisterBT::NameInputPins() {
    NamePins(Inputs, {"|CK", "/RST", "L/R", "DL", "DR", "/LD"});
    if (member_.Load) NameNumberedPins(Inputs, kFirstDataInput, member_.Bits, "D", false);
}

void TShiftRegisterBT::NameOutputPins() { NameNumberedPins(Outputs, 0, member_.Bits, "Q", true); }

}  // namespace nemrix
