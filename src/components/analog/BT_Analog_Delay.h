#pragma once
// The analog delay: a clocked delay line of n slots (1 to 1000). At every falling edge of "|CLK" it
// outputs the value "IN" had n edges earlier (0 during the first n edges after the start) and keeps
// the present one; between edges the output is not written. The line is emptied at every start and
// by SetLength; the previous clock level carries over from one run to the next.
#include <vector>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_AnalogDelay : public TGrundBT {
    NEMRIX_CLASS(TBT_AnalogDelay, TGrundBT)

public:
    static constexpr int kHelpContext = 18427;
    static constexpr int kMinLength = 1;
    static constexpr int kMaxLength = 1000;
    static constexpr int kDefaultLength = 100;

    TBT_AnalogDelay();

    bool PreviousClock = false;

    int Length() const { return length_; }
    // n + 1 slots of 0 (slots 0 .. n-1 are used), the slot index 0. n is held within 1..1000.
    void SetLength(int n);
    // The slots in use (for tests and the stream).
    const std::vector<long double>& Slots() const { return slots_; }

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    // A length outside 1..1000 fails the load with the reader's error and changes nothing.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // OK takes the length (emptying the line, during a run too) and the options; Cancel changes
    // nothing.
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    int length_ = 0;
    int index_ = 0;
    std::vector<long double> slots_;
};

}  // namespace nemrix
