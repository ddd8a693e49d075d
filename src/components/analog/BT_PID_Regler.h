#pragma once
// The proportional-integral-derivative controller. Y = KP x e + integral + KD x d(ef)/dt, e = X+ - X-,
// ef the error through the input filter; the integral (KI x e x dt) and Y are held within the
// limits. It computes in every step (continuous mode) or when a sample period has passed since the
// previous computation, always with the real elapsed time; when no time has elapsed it holds its
// output. "/RST" low returns the integral to the init value. The integral is retained between runs.
#include <cstdint>

#include "components/analog/ControllerCommon.h"

namespace nemrix {

class TBT_PID_Regler : public TControllerBT {
    NEMRIX_CLASS(TBT_PID_Regler, TControllerBT)

public:
    static constexpr int kHelpContext = 18853;

    TBT_PID_Regler();

    // Fields after the common controller part (Sample, UpperLimit, LowerLimit).
    long double Integral = 0.0L;
    long double PreviousError = 0.0L;  // filtered error of the previous computation
    long double InitValue = 0.0L;
    TFilter InputFilter;
    int64_t Stamp = 0;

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
