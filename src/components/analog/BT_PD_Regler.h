#pragma once
// The proportional-derivative controller. Y = KP x e + KD x d(ef)/dt, e = X+ - X-, ef the error
// through the input filter; Y is held within the limits. It computes in every step (continuous
// mode) or when a sample period has passed since the previous computation, with the real elapsed
// time; when no time has elapsed it holds its output.
#include <cstdint>

#include "components/analog/ControllerCommon.h"

namespace nemrix {

class TBT_PD_Regler : public TControllerBT {
    NEMRIX_CLASS(TBT_PD_Regler, TControllerBT)

public:
    static constexpr int kHelpContext = 18850;

    TBT_PD_Regler();

    // Fields after the common controller part (Sample, UpperLimit, LowerLimit).
    long double PreviousError = 0.0L;  // filtered error of the previous computation
    int64_t Stamp = 0;
    TFilter InputFilter;

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
