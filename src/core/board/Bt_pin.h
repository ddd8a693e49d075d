#pragma once
// TBTPin: a macro pin component on a macro's inner board. Its number (the board numbers the
// class) is the number of the macro pin it represents; its name labels the macro's outer pin.
//
// Record: the component base record and String PinName.
#include <functional>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTPin : public TGrundBT {
    NEMRIX_CLASS(TBTPin, TGrundBT)

public:
    static constexpr std::size_t kNameLength = 5;  // ShortString[5]

    TBTPin();

    // Fields in declared order.
    std::function<void(TBTPin* sender)> OnPinNameChanged;  // set by the board
    std::string PinName;                                   // at most 5 characters
    // During a run: the output driving the net of each pin's stub end (inputs, then outputs); its
    // inputs read no source.
    std::vector<TBauteilPin*> StubDrivers;

    // Overrides.
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    std::string GetHintText() override;
    std::string GetTypeName() const override;
    void NameInputPins() override;
    void Calculate() override;
    void DrawLiveState(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
