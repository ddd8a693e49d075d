#pragma once
// The relay with two inputs: "A" is "E1" while "SEL" reads high (an unconnected "SEL" does),
// otherwise "E0".
#include "core/model/GrundBT.h"

namespace nemrix {

// The relay symbol both relays draw around the body centre: the coil box, the contact and its
// two leads.
void DrawRelaySymbol(QPainter* canvas, const TIOBauteil& component);

class TBTRelais : public TGrundBT {
    NEMRIX_CLASS(TBTRelais, TGrundBT)

public:
    static constexpr int kHelpContext = 18420;

    TBTRelais();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
