/*
 * Works out the digital multiplexers and demultiplexers from the number of select inputs in their
 * member data. The inputs lie in the order enable, selects and, for a multiplexer, data;
 * constructors, Calculate and pin naming use the same offsets and have to change together. The
 * member data is held by reference, so it must outlive the component.
 */
#include "components/digital/MuxCommon.h"

#include "core/model/CompactForm.h"

namespace nemrix {

// ---- multiplexers

TMuxBT::TMuxBT(const TMuxMember& member) : TFamilyMemberBT(member.Texts, kHelpContext, -1), member_(member) {
    SetInputCount(1 + member.Selects + (1 << member.Selects));
    SetOutputCount(2);
}

void TMuxBT::Calculate() {
    const bool enabled = GetInputBool(0);
    const int selection = ReadBits(*this, 1, member_.Selects);
    // With two selects the data starts at input 3, so a selection of 1 reads input 4.
    const bool q = enabled && GetInputBool(1 + member_.Selects + selection);
    DriveQ(*this, q);
}

bool TMuxBT::CompactForm(TCompactForm& form) const {
    form.Kind = TCompactForm::TKind::Select;
    form.Selects = member_.Selects;
    return true;
}

void TMuxBT::SimStart() { DriveQ(*this, false); }

void TMuxBT::NameInputPins() {
    NamePins(Inputs, {"EN"});
    NameNumberedPins(Inputs, 1, member_.Selects, "S", false);
    NameNumberedPins(Inputs, 1 + member_.Selects, 1 << member_.Selects, "D", false);
}

void TMuxBT::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

// ---- demultiplexers

TDemuxBT::TDemuxBT(const TMuxMember& member) : TFamilyMemberBT(member.Texts, kHelpContext, -1), member_(member) {
    SetInputCount(1 + member.Selects);
    SetOutputCount(1 << member.Selects);
}

void TDemuxBT::Calculate() {
    const bool enabled = GetInputBool(0);
    const int selection = enabled ? ReadBits(*this, 1, member_.Selects) : -1;
    // This relies on LastSelection matching the outputs, which is why SimStart drives them low and
    // sets -1 together.
    if (selection == LastSelection) return;
    const int channels = 1 << member_.Selects;
    // The channels run backwards over the outputs: of 4 channels, selection 1 sets output 2. The
    // disabled value -1 matches no k, so the outputs go low.
    for (int k = 0; k < channels; ++k) SetOutputBool(k, channels - 1 - k == selection);
    LastSelection = selection;
}

void TDemuxBT::SimStart() {
    DriveAllLow();
    LastSelection = -1;
}

void TDemuxBT::NameInputPins() {
    NamePins(Inputs, {"EN"});
    NameNumberedPins(Inputs, 1, member_.Selects, "S", false);
}

void TDemuxBT::NameOutputPins() { NameNumberedPins(Outputs, 0, 1 << member_.Selects, "Q", true); }

}  // namespace nemrix
