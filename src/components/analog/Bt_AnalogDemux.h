#pragma once
// The analog demultiplexer: while "EN" reads high, "IN" goes to the output "A<s>" chosen by the
// select inputs and every other output is 0; with "EN" low all outputs are 0. It writes all
// outputs when the selection changes and the selected one when the input value changes.
#include "components/analog/AnalogMuxCommon.h"

namespace nemrix {

class TBTAnalogDemux : public TAnalogMuxCommon {
    NEMRIX_CLASS(TBTAnalogDemux, TAnalogMuxCommon)

public:
    static constexpr int kHelpContext = 18460;

    TBTAnalogDemux();

    int LastSelection = -1;  // -1: none
    long double LastValue = 0.0L;

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

protected:
    int InputCountOf(int kind) const override { return 2 + SelectCount(kind); }
    int OutputCountOf(int kind) const override { return Channels(kind); }
};

}  // namespace nemrix
