#pragma once
// The digital multiplexers and demultiplexers: one implementation per kind, the members differing
// by their table data (texts, number of select inputs). Input 0 "EN" enables; the select value is
// "S0" + 2 x "S1" + 4 x "S2" + 8 x "S3". A multiplexer passes the selected data input to "Q" (and
// its opposite to "/Q") in every step; a demultiplexer drives its selected output high and the
// others low, writing only when the selection changes. Nothing stored or retained.
#include "components/digital/DigitalCommon.h"
#include "core/model/GrundBT.h"

namespace nemrix {

struct TMuxMember {
    TMemberTexts Texts;
    int Selects;  // 1..4: 2, 4, 8 or 16 channels
};

class TMuxBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TMuxBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 27000;

    const TMuxMember& Member() const { return member_; }

    // Final: the run steps multiplexers from their compact form (a selection) without calling it.
    void Calculate() final;
    bool CompactForm(TCompactForm& form) const override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    explicit TMuxBT(const TMuxMember& member);

private:
    const TMuxMember& member_;
};

class TDemuxBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TDemuxBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 27000;

    int LastSelection = -1;  // the selected channel, -1 while disabled; -1 after the start

    const TMuxMember& Member() const { return member_; }

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    explicit TDemuxBT(const TMuxMember& member);

private:
    const TMuxMember& member_;
};

}  // namespace nemrix
