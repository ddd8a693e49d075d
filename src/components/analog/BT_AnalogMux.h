#pragma once
// The analog multiplexer: while "EN" reads high, "A" is the data input "I<s>" chosen by the select
// inputs; otherwise 0. 2, 4, 8 (default) or 16 channels.
#include "components/analog/AnalogMuxCommon.h"

namespace nemrix {

class TBTAnalogMux : public TAnalogMuxCommon {
    NEMRIX_CLASS(TBTAnalogMux, TAnalogMuxCommon)

public:
    static constexpr int kHelpContext = 18455;

    TBTAnalogMux();

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

protected:
    int InputCountOf(int kind) const override;
    int OutputCountOf(int) const override { return 1; }
};

}  // namespace nemrix
