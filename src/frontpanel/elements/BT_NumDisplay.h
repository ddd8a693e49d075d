#pragma once
// The components of the numeric, LED and text displays. TBTNumDisplay passes its input's value
// (or, for the Unformatted kind, its text) to its TNumDisplay; TBTLEDDisplay adds the segment
// colour from "R", "G", "B" and the enable input "EN"; TBTTextDisplay shows one of sixteen texts
// chosen by the inputs E0 to E3 (stored after the base record as 16 blocks of a length byte and 50
// characters).
#include <array>
#include <cstddef>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/DisplayLink.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/elements/InputBits.h"

namespace nemrix {

class TBTNumDisplay : public TBTFront {
    NEMRIX_CLASS(TBTNumDisplay, TBTFront)

public:
    static constexpr int kHelpContext = 18030;

    TBTNumDisplay();

    std::string GetTypeName() const override;
    void SimStart() override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;
    void DrawLiveState(QPainter* canvas) override;

protected:
    void PaintSymbol(QPainter* canvas);
    // Passes the input's value or text to the element.
    void PassInput(int input);

    TDisplayLink<TNumDisplayOps, double, &TNumDisplayOps::StepNumber> number_;

private:
    std::string drawnText_;  // the number text the symbol showed last
};

class TBTLEDDisplay : public TBTNumDisplay {
    NEMRIX_CLASS(TBTLEDDisplay, TBTNumDisplay)

public:
    static constexpr int kHelpContext = 18044;

    TBTLEDDisplay();

    std::string GetTypeName() const override;
    void SetInputCount(int n) override;
    void Calculate() override;
    // A colour input's byte: value / 5 x 255, limited to 0 ... 255, nearest.
    static int ColorByte(long double value);

private:
    // The step of an element that takes its colour, lit state or number through the faces'
    // setters (after Resolve).
    [[gnu::noinline]] void ShowThroughFaces();
    // Every step but the usual one (see Calculate): the element looked up again when it changed
    // or let a value go, the table of the inputs taken again, the colour and lit state worked out
    // again and the number shown.
    [[gnu::noinline]] void ShowOtherwise();
    // The colour and lit state from "R", "G", "B" and "EN" into the attached value, for inputs
    // linked as the usual step takes them; their values' upper bytes are kept when they decide
    // both, else the table reads otherwise (every step comes here).
    void TakeColour(const TInputTable<5>& in);
    // The number to the attached value when it compares unequal and ordered with the one held
    // (a NaN is never shown, and one shown stays), as PassInput hands it to a display that takes
    // step numbers.
    void ShowNumber(double v) {
        if (__builtin_islessgreater(v, step_.Number.OwnValue())) step_.Number.PutOwn(v);
    }
    // The element's values the step stores into: looked up again when the element changed or
    // let a value go.
    void Resolve();

    TElementRef<TLEDDisplayOps> led_;
    // What the step touches: the number attached to the element's own value, with the upper four
    // bytes of the values of "R", "G", "B" and "EN" seen last, in the block's second cache line,
    // the input table in the third; the colour and lit state attached to the element's, which
    // only the other ways read, in the first. While the table reads as usual
    // (TInputTable::Usual) the attached colour and lit state are the ones the upper bytes seen
    // last decide. The number is attached only while the colour is (Resolve; the element lets
    // the number go with the colour), so that the number's owner stands for both.
    struct alignas(64) TStep {
        TFP_Element* Element = nullptr;  // the element last looked up
        bool ColourAttached = false;
        bool NumberAttached = false;
        TStepValue<TLedDisplayInputs> Colour{nullptr, TLedDisplayInputs{}};
        alignas(64) TStepValue<double> Number{nullptr, 0.0};
        alignas(16) uint32_t Seen[4] = {};  // "R", "G", "B", "EN"
        alignas(64) TInputTable<5> Inputs;
        TStep() = default;
        TStep(const TStep&) = delete;
        TStep& operator=(const TStep&) = delete;
    } step_;
    // Unused: the display takes nine cache lines, not eight. Displays made one after another lie
    // one after another in their pool; at eight lines each, the four lines a step reads (the
    // first two, the step's last two) fell on the same half of the lines of every page, and so
    // into half of the caches' sets. An odd number of lines spreads them over every set.
    [[maybe_unused]] alignas(64) std::byte spread_[64] = {};
};

class TBTTextDisplay : public TBTFront {
    NEMRIX_CLASS(TBTTextDisplay, TBTFront)

public:
    static constexpr int kHelpContext = 18035;
    static constexpr std::size_t kTextLength = 50;

    TBTTextDisplay();

private:
    TElementRef<TNumDisplayOps> display_;  // before the texts: each text lies within a cache line

public:
    std::array<std::string, 16> Texts;

    std::string GetTypeName() const override;
    void SimStart() override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;

private:
    // What the step reads: the input table and the reference on one cache line, the value held
    // (its links, whether it is queued, the text) on the next.
    alignas(64) TInputTable<4> inputs_;
    TStepValueRef<TNumDisplayOps, std::string> userText_{&TNumDisplayOps::StepUserText};
};

}  // namespace nemrix
