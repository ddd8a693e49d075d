#pragma once
// The common part of the AD and DA converters: 2 to 16 logic pins (the resolution), the range
// between minimum and maximum and the step of one code, (maximum - minimum) / (2^n - 1), taken at
// the start of a run and when a window of the run changed the range. The record holds the minimum
// and the maximum as raw 10-byte extended values; the dialog offers the resolution outside a run
// and runtime mode and the range always; the hint ends with the range and the code range
// ("0 ... 5", "0000h ... 00FFh").
#include <cstdint>

#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TConverterBT : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TConverterBT, TGrundBT)

public:
    static constexpr int kMinResolution = 2;
    static constexpr int kMaxResolution = 16;
    static constexpr int kDefaultResolution = 8;

    long double Maximum = 5.0L;
    long double Minimum = 0.0L;
    long double Step = 0.0L;  // value of one code, taken at the start of a run

    // The code of a value x already held within the range: (x - minimum) / step with the step's
    // width and code count of the run start, to the nearest whole number (halves to even), its
    // lowest 16 bits; 0 for a range of zero width. Divided as width / count in one go, so that a
    // value on a half code (2.5 of 0..5 with 8 bits: 127.5) rounds as it is.
    uint16_t CodeOf(long double x) const;

    // The number of logic pins.
    int Resolution() const;
    void SetResolution(int n);

    // Names the pins (the constructor made them before the class's own naming was in place).
    void AfterConstruction() override;
    void SimStart() override;
    void SettingsChangedInRun() override;
    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    // A resolution outside 2..16 in the base record fails the load with the reader's error.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // OK takes the resolution (outside a run), the range and the options; Cancel changes nothing.
    int EditProperties() override;
    std::string GetHintText() override;

protected:
    // logicInputs: the logic pins are the inputs (DAC), otherwise the outputs (ADC).
    TConverterBT(const char* tag, int helpContext, bool logicInputs, const char* symbol, const char* frenchSymbol);

private:
    long double startWidth_ = 0.0L;   // maximum - minimum at the run start
    long double startCodes_ = 255.0L;  // 2^n - 1 at the run start
    bool logicInputs_;
    const char* symbol_;
    const char* frenchSymbol_;
};

}  // namespace nemrix
