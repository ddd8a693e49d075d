/*
 * Multiplies the input by the factor Value that comes with the base class, whose constructor is
 * given the type tag, the help number and the starting factor. What is added here is the
 * multiplication, the drawing and the names.
 */
#include "components/analog/BT_Gain.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTGain::TBTGain() : TValueBlockCommon("GAIN", kHelpContext, 1.0L) {
    SetInputCount(1);
    SetOutputCount(1);
}

void TBTGain::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    // Mirroring swaps tip and base about the centre: with cx = 50 the tip lies at 62, or at 38
    // when mirrored.
    const int tip = Mirrored ? cx - 12 : cx + 12;
    const int base = Mirrored ? cx + 12 : cx - 12;
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    QPolygon triangle;
    triangle << QPoint(tip, cy - 2) << QPoint(base, cy - 14) << QPoint(base, cy + 10);
    canvas->drawPolygon(triangle);
    canvas->restore();
    const std::string text = ValueText();
    // Taking off half the text width centres the factor, so the size 25 must be the same in the
    // measuring and the drawing call.
    DrawSymbolText(canvas, *this, text.c_str(), 25, cx - SymbolTextWidth(text, 25) / 2, BodyRect.Top + 1);
}

void TBTGain::Calculate() { SetOutputValue(0, GetInputValue(0) * Value); }

void TBTGain::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

void TBTGain::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTGain::GetTypeName() const { return Translate("Verst\xE4rkung"); }

std::string TBTGain::ValueCaption() const { return Translate("Verst\xE4rkung"); }

}  // namespace nemrix
