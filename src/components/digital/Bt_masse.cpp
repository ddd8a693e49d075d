/*
 * A source without inputs whose single output is driven low once, in SimStart; with no Calculate
 * here, nothing refreshes it later. The rest is naming and drawing.
 */
#include "components/digital/Bt_masse.h"

#include <QPainter>

#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTMasse::TBTMasse() {
    ElementClassName.clear();
    TypeTag.clear();
    HelpContext = 18525;
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTMasse::SimStart() { SetOutputDigital(0, kPinLow); }

void TBTMasse::NameOutputPins() {
    for (auto& pin : Outputs) pin->PinLabel.clear();
}

// The base paints first, so the symbol lands on top of the body.
void TBTMasse::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(SymbolColor(*this));
    // QRect includes both corner points, so the stem is 7 by 31 pixels and the foot 51 by 17,
    // sharing the row cy + 6.
    canvas->drawRect(QRect(QPoint(cx - 3, cy - 24), QPoint(cx + 3, cy + 6)));
    canvas->drawRect(QRect(QPoint(cx - 25, cy + 6), QPoint(cx + 25, cy + 22)));
    canvas->restore();
}

std::string TBTMasse::GetTypeName() const { return ByLanguage("Masse", "Ground", "Masse"); }

}  // namespace nemrix
