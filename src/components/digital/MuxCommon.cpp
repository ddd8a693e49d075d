#include "components/digital/MuxCommon.h"

namespace nemrix {

// ---- multiplexers

TMuxBT::TMuxBT(const TMuxMember& member) : member_(member) {
    SetInputCount(1 + member.Selects + (1 << member.Selects));
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = member.Texts.Tag;
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TMuxBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawMemberSymbol(*this, canvas, member_.Texts, -1);
}

void TMuxBT::Calculate() {
    const bool enabled = GetInputBool(0);
    const int selection = ReadBits(*this, 1, member_.Selects);
    const bool q = enabled && GetInputBool(1 + member_.Selects + selection);
    DriveQ(*this, q);
}

void TMuxBT::SimStart() { DriveQ(*this, false); }

void TMuxBT::NameInputPins() {
    NamePins(Inputs, {"EN"});
    NameNumberedPins(Inputs, 1, member_.Selects, "S", false);
    NameNumberedPins(Inputs, 1 + member_.Selects, 1 << member_.Selects, "D", false);
}

void TMuxBT::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TMuxBT::GetTypeName() const { return MemberTypeName(member_.Texts); }

// ---- demultiplexers

TDemuxBT::TDemuxBT(const TMuxMember& member) : member_(member) {
    SetInputCount(1 + member.Selects);
    SetOutputCount(1 << member.Selects);
    ElementClassName.clear();
    TypeTag = member.Texts.Tag;
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TDemuxBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawMemberSymbol(*this, canvas, member_.Texts, -1);
}

void TDemuxBT::Calculate() {
    const bool enabled = GetInputBool(0);
    const int selection = enabled ? ReadBits(*this, 1, member_.Selects) : -1;
    if (selection == LastSelection) return;
    const int channels = 1 << member_.Selects;
    for (int k = 0; k < channels; ++k) SetOutputBool(k, channels - 1 - k == selection);
    LastSelection = selection;
}

void TDemuxBT::SimStart() {
    for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) SetOutputBool(i, false);
    LastSelection = -1;
}

void TDemuxBT::NameInputPins() {
    NamePins(Inputs, {"EN"});
    NameNumberedPins(Inputs, 1, member_.Selects, "S", false);
}

void TDemuxBT::NameOutputPins() { NameNumberedPins(Outputs, 0, 1 << member_.Selects, "Q", true); }

std::string TDemuxBT::GetTypeName() const { return MemberTypeName(member_.Texts); }

}  // namespace nemrix
