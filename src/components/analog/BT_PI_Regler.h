#pragma once
// The proportional-integral controller. Y = KP x e + integral with e = X+ - X-, the integral growing
// by KI x e x (elapsed seconds); both the integral and Y are held within [lower, upper] limit (the
// limits act as anti-windup). It computes in every step (continuous mode) or once per sample period,
// on a grid of exact periods; each computation integrates over the time since the previous one.
// "/RST" low returns the integral to the init value. The integral is retained between runs.
#include <cstdint>

#include "components/analog/ControllerCommon.h"

namespace nemrix {

class TBT_PI_Regler : public TControllerBT {
    NEMRIX_CLASS(TBT_PI_Regler, TControllerBT)

public:
    static constexpr int kHelpContext = 18847;

    TBT_PI_Regler();

    // Fields after the common controller part (Sample, UpperLimit, LowerLimit).
    long double Integral = 0.0L;
    long double InitValue = 0.0L;
    int64_t Stamp = 0;            // counter reading of the current sample instant
    int64_t LastComputation = 0;  // counter reading of the previous computation (or reset)

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
