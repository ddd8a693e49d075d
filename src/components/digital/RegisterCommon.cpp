/*
 * Steps the registers and latches and keeps their values between runs. Calculate works out the
 * next output value from reset, clock and data, then drives the outputs if it differs from State.
 * SimStart clears both values, so LoadState has to follow it for a retained value to survive.
 */
#include "components/digital/RegisterCommon.h"

#include "core/stream/IniFile.h"

namespace nemrix {

TRegisterBT::TRegisterBT(const TRegisterMember& member)
    : TFamilyMemberBT(member.Texts, kHelpContext, member.Latch ? -1 : 1), member_(member) {
    SetInputCount(kFirstDataInput + member.Bits);
    SetOutputCount(member.Bits);
}

void TRegisterBT::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteInteger(section, "State", State);
    if (!member_.Latch) ini.WriteInteger(section, "StateInternal", Internal);
}

bool TRegisterBT::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    const int mask = (1 << member_.Bits) - 1;
    // The mask keeps a stored number within the outputs: with 4 bits it is 15, and a stored 18
    // becomes 2.
    State = ini.ReadInteger(section, "State", 0) & mask;
    if (!member_.Latch) Internal = ini.ReadInteger(section, "StateInternal", 0) & mask;
    DriveBits(*this, 0, member_.Bits, State);
    return true;
}

void TRegisterBT::Calculate() {
    const bool resetN = GetInputBool(0);
    const bool clock = GetInputBool(1);
    int next = 0;
    if (member_.Latch) {
        if (resetN) next = clock ? ReadBits(*this, kFirstDataInput, member_.Bits) : State;
    } else {
        if (resetN) {
            next = State;
            if (Clock.Rising(clock)) {
                // The data goes to Internal while next stays at State, so the outputs hold until
                // the falling edge even if the data inputs change in between.
                Internal = ReadBits(*this, kFirstDataInput, member_.Bits);
            } else if (Clock.Falling(clock)) {
                next = Internal;
            }
        }
        // The level is taken during a reset too, so an edge that passes while the reset is low is
        // not acted on after its release.
        Clock.Take(clock);
    }
    if (next != State) DriveBits(*this, 0, member_.Bits, next);
    State = next;
}

void TRegisterBT::SimStart() {
    DriveAllLow();
    State = 0;
    Internal = 0;
}

void TRegisterBT::NameInputPins() {
    NamePins(Inputs, {"/RST", member_.Latch ? "CK" : "|CK"});
    NameNumberedPins(Inputs, kFirstDataInput, member_.Bits, "D", false);
}

void TRegisterBT::NameOutputPins() { NameNumberedPins(Outputs, 0, member_.Bits, "Q", true); }

}  // namespace nemrix
