#include "frontpanel/elements/BT_Lampe.h"

#include <QPainter>
#include <cstdint>
#include <cstring>

#include "core/text/Translator.h"

namespace nemrix {

TBTLampe::TBTLampe() {
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTLampe::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    TLampFace* face = volts_.Get(*this);
    const uint32_t fill = ShowStates && face != nullptr ? face->ShownFaceColor() : kGrey;
    if (face != nullptr) ShownColor = face->ShownFaceColor();
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->setBrush(ColorFromBGR(fill));
    canvas->drawRect(QRect(QPoint(cx - 18, cy - 30), QPoint(cx + 18, cy + 6)));
    canvas->restore();
}

namespace {

// The significand and the sign-and-exponent word of an x87 extended value.
struct TExtendedBits {
    uint64_t Significand;
    uint16_t SignExponent;
};

TExtendedBits BitsOf(const long double& x) {
    TExtendedBits b{};
    std::memcpy(&b.Significand, &x, sizeof b.Significand);
    std::memcpy(&b.SignExponent, reinterpret_cast<const char*>(&x) + sizeof b.Significand, sizeof b.SignExponent);
    return b;
}

// A normal number (not a zero, denormal, infinity or NaN, nor an encoding the FPU does not
// make): two of them are equal exactly when their bits are.
bool IsPlain(const TExtendedBits& b) {
    const unsigned exponent = b.SignExponent & 0x7FFFu;
    return exponent != 0 && exponent != 0x7FFFu && (b.Significand >> 63) != 0;
}

}  // namespace

void TBTLampe::Calculate() {
    if (!volts_.Linked(*this)) return;
    TStepValue<long double>* volts = volts_.Value();
    if (volts == nullptr) {
        volts_.Face()->SetIstSpannung(GetInputValue(0));
        return;
    }
    // The input read straight from its source: a plain number is compared and stored by its bits
    // (the 80-bit loads and store cost more than the rest of the step); anything else as a value.
    const TBauteilPin* source = volts_.Source(*this);
    if (source != nullptr && !volts_.Inverted() && !source->IsTextPin()) {
        const long double& in = source->Value;
        long double& held = volts->EditOwn();
        const TExtendedBits a = BitsOf(in);
        const TExtendedBits b = BitsOf(held);
        if (IsPlain(a) && IsPlain(b)) {
            if (a.Significand == b.Significand && a.SignExponent == b.SignExponent) return;
            std::memcpy(&held, &in, sizeof held);
            volts->TouchOwn();
            return;
        }
    }
    volts->SetOwn(volts_.Input0Value(*this));
}

void TBTLampe::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = std::string();
}

std::string TBTLampe::GetTypeName() const { return ByLanguage("Plastikleuchte", "Plastic lamp", "Lampe plastique"); }

void TBTLampe::DrawLiveState(QPainter* canvas) {
    if (TLampFace* face = volts_.Get(*this)) {
        if (face->ShownFaceColor() != ShownColor) Paint(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
