/*
 * Draws the crossed circle symbol and runs the joystick component, which copies the state of its
 * element to three outputs. Calculate keeps no last value, so it writes all the outputs in every
 * step; without an element it leaves them as they are.
 */
#include "frontpanel/elements/BT_Joystick.h"

#include <QPainter>

#include "core/text/Translator.h"

namespace nemrix {

void DrawCrossedCircleSymbol(QPainter* canvas, const TIOBauteil& c) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(c);
    const int cy = BodyCenterY(c);
    canvas->save();
    canvas->setPen(QPen(SymbolColor(c), 3));
    canvas->setBrush(Qt::white);
    // The circle's centre lies at (cx, cy - 14), where both lines cross: the vertical one runs
    // from cy + 22 to cy - 50, with its middle at cy - 14.
    canvas->drawEllipse(QRect(QPoint(cx - 18, cy - 32), QPoint(cx + 18, cy + 4)));
    canvas->setPen(QPen(SymbolColor(c), 1));
    canvas->drawLine(cx - 36, cy - 14, cx + 36, cy - 14);
    canvas->drawLine(cx, cy + 22, cx, cy - 50);
    canvas->restore();
}

TBTJoyst::TBTJoyst() {
    SetInputCount(0);
    SetOutputCount(3);
}

void TBTJoyst::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawCrossedCircleSymbol(canvas, *this);
}

void TBTJoyst::Calculate() {
    TJoystickFace* face = face_.Get(*this);
    if (face == nullptr) return;
    SetOutputValue(2, face->ReadValue().x());
    SetOutputValue(1, face->ReadValue().y());
    SetOutputBool(0, face->KnobHeld());
}

void TBTJoyst::NameOutputPins() {
    static const char* const kNames[3] = {"MOV", "Y", "X"};
    for (std::size_t i = 0; i < Outputs.size() && i < 3; ++i) Outputs[i]->PinLabel = kNames[i];
}

std::string TBTJoyst::GetTypeName() const { return "Joystick\r(virt.)"; }

}  // namespace nemrix
