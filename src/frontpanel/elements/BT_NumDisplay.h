#pragma once
// The components of the numeric, LED and text displays. TBTNumDisplay passes its input's value
// (or, for the Unformatted kind, its text) to its TNumDisplay; TBTLEDDisplay adds the segment
// colour from "R", "G", "B" and the enable input "EN"; TBTTextDisplay shows one of sixteen texts
// chosen by the inputs E0 to E3 (stored after the base record as 16 blocks of a length byte and 50
// characters).
#include <array>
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
    // setters.
    [[gnu::noinline]] void ShowThroughFaces();
    // The step's way for inputs the fast way does not take (see Calculate).
    [[gnu::noinline]] void ShowAttached();
    // The colour and lit state from "R", "G", "B" and "EN" when their values' upper bytes
    // differ from those seen last (or were not kept), stored into the attached value; the upper
    // bytes are kept when they decide both and the inputs are linked as the fast way takes them.
    // false: they are not, and the step was made the general way (ShowAttached).
    [[gnu::noinline]] bool TakeColour(uint32_t r, uint32_t g, uint32_t b, uint32_t en);
    // The element's values the step stores into: looked up again when the element changed or
    // let a value go.
    void Resolve();

    TElementRef<TLEDDisplayOps> led_;
    // What the step touches, laid out as TDisplayInputs lays out its block: the colour and lit
    // state and the number, attached to the element's own values, in the block's second cache
    // line (their links, which only attaching reads, at the end of the first), the input table in
    // the third. The upper four bytes of the values of "R", "G", "B" and "EN" seen last fill what
    // is left of the second and third lines: the attached colour and lit state are the ones they
    // decide, unless "R"'s are kUnseen (which decide no colour).
    struct alignas(64) TStep {
        TFP_Element* Element = nullptr;  // the element last looked up
        bool ColourAttached = false;
        bool NumberAttached = false;
        std::byte Unused[64 - 16 - sizeof(TFP_Element*) - 2 * sizeof(bool)] = {};
        [[no_unique_address]] TStepValue<TLedDisplayInputs> Colour{nullptr, TLedDisplayInputs{}};
        uint32_t SeenEN = 0;  // in the colour value's padding
        TStepValue<double> Number{nullptr, 0.0};
        TInputTable<5> Inputs;  // Inputs.State: "R"'s upper bytes seen last
        uint32_t SeenGB[2] = {};
        TStep() = default;
        TStep(const TStep&) = delete;
        TStep& operator=(const TStep&) = delete;
    } step_;
};

class TBTTextDisplay : public TBTFront {
    NEMRIX_CLASS(TBTTextDisplay, TBTFront)

public:
    static constexpr int kHelpContext = 18035;
    static constexpr std::size_t kTextLength = 50;

    TBTTextDisplay();
    // From a pool of its own (the component is larger than a place of TBauteil's pools): text
    // displays made one after another lie one after another in memory, as smaller components do,
    // each starting on a cache line.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* place, std::size_t size, std::align_val_t alignment) noexcept;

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
