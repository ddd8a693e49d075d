#pragma once
// The formula component: one output computed from 1 to 16 inputs "E0".."E15" with a formula such
// as SIN(E0)*E1+2.5 that the user types. In every step the input values are put into the formula
// as number texts (the highest input first, so that E12 is taken before E1); when the result
// differs from the text evaluated last, the evaluator computes it, and a failed evaluation drives
// 1e33. The formula is the only stored datum.
#include <string>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTFormel : public TGrundBT {
    NEMRIX_CLASS(TBTFormel, TGrundBT)

public:
    static constexpr int kHelpContext = 18500;
    static constexpr int kMaxInputs = 16;
    static constexpr long double kErrorValue = 1e33L;

    TBTFormel();

    // Upper case, "," as "." (SetFormula makes it so).
    std::string Formula;

    // Takes the text as the dialog does: ASCII letters upper-cased, every "," made ".".
    void SetFormula(const std::string& text);
    // The formula with the inputs' number texts put in and the signs normalised, as the next step
    // evaluates it (empty for an empty formula). Sets invalidInput when an input put in is not a
    // finite number.
    std::string SubstitutedText(bool* invalidInput = nullptr) const;

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    std::string GetHintText() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    std::string lastText_;  // the text evaluated last; empty after the start of a run
};

}  // namespace nemrix
