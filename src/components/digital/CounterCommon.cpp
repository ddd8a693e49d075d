/*
 * Runs every counter from its TCounterMember entry. Calculate works out the next count by
 * priority, drives "Q" only if it changed, then shows the stored carry before computing the new
 * one. Clock remembers the level between steps, so each step has to end with Take.
 */
#include "components/digital/CounterCommon.h"

#include "core/stream/IniFile.h"

namespace nemrix {

// The entry is held by reference and must outlive the component.
TCounterBT::TCounterBT(const TCounterMember& member)
    : TFamilyMemberBT(member.Texts, kHelpContext, 0), member_(member) {
    // A loadable 4-bit member gets 6 + 4 = 10 inputs, one without load gets 5.
    SetInputCount(member.Load ? kFirstDataInput + member.Bits : kLoadInput);
    SetOutputCount(1 + member.Bits);
}

void TCounterBT::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteInteger(StateSection(*this, boardName), "Z", Count);
}

bool TCounterBT::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    // For 4 bits the mask is 15, so a stored 20 becomes 4.
    Count = ini.ReadInteger(StateSection(*this, boardName), "Z", 0) & ((1 << member_.Bits) - 1);
    DriveBits(*this, 1, member_.Bits, Count);
    return true;
}

void TCounterBT::Calculate() {
    const bool clock = GetInputBool(0);
    const bool resetN = GetInputBool(1);
    const bool up = GetInputBool(2);
    const bool ent = GetInputBool(3);
    const bool enp = GetInputBool(4);
    const bool loadN = member_.Load ? GetInputBool(kLoadInput) : true;

    // Zero is the reset result; it stands unless "/RST" reads high.
    int next = 0;
    if (resetN) {
        next = Count;
        if (Clock.Falling(clock) && ent && enp && loadN) {
            if (up) {
                // The >= also brings a count above the maximum back to 0, such as a loaded 12 with
                // maximum 9.
                next = Count >= member_.Maximum ? 0 : Count + 1;
            } else {
                next = Count <= 0 ? member_.Maximum : Count - 1;
            }
        }
        if (!loadN) next = ReadBits(*this, kFirstDataInput, member_.Bits);
    }
    if (next != Count) {
        DriveBits(*this, 1, member_.Bits, next);
        Count = next;
    }
    // Output before update delays the carry by one step: a count that reaches 15 of 15 now raises
    // "/RCO" in the next step.
    SetOutputBool(0, Carry);
    Carry = ent && (up ? Count == member_.Maximum : Count == 0);
    Clock.Take(clock);
}

void TCounterBT::SimStart() {
    DriveAllLow();
    Count = 0;
    Carry = false;
}

void TCounterBT::NameInputPins() {
    NamePins(Inputs, {"|CK", "/RST", "U/D", "/ENT", "/ENP", "/LD"});
    if (member_.Load) NameNumberedPins(Inputs, kFirstDataInput, member_.Bits, "D", false);
}

void TCounterBT::NameOutputPins() {
    NamePins(Outputs, {"/RCO"});
    NameNumberedPins(Outputs, 1, member_.Bits, "Q", true);
}

}  // namespace nemrix
