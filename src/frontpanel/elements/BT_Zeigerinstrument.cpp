/*
 * Feeds one input value to a pointer instrument and draws its symbol. Calculate hands on changed
 * values, through the element's step value where there is one and by a direct call otherwise.
 * LastValue decides what counts as changed, so SimStart and SetFrontElement each set it to a
 * starting mark that lets the next ordinary level through.
 */
#include "frontpanel/elements/BT_Zeigerinstrument.h"

#include <QPainter>
#include <limits>

#include "core/text/Translator.h"
#include "frontpanel/elements/DisplaySymbols.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

TBTZeiger::TBTZeiger() {
    SetInputCount(1);
    SetOutputCount(0);
    ElementClassName = "TMeter";
    TypeTag = "M";
    HelpContext = kHelpContext;
}

std::string TBTZeiger::GetTypeName() const { return ByLanguage("Zeigerinstrument", "Meter", "Afficheur\ranalogique"); }

void TBTZeiger::SimStart() {
    TBTFront::SimStart();
    // The meter gets the same -1e8, so memory and needle agree; an input of 2.5 then differs and
    // is passed on in the first step.
    LastValue = -1e8L;
    if (auto* meter = ElementOps<TMeterOps>(FrontElement)) meter->SetMWert(-1e8);
}

void TBTZeiger::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    // Ordinary levels compare greater than the lowest finite number, so even a level equal to the
    // last one passed goes to the new element.
    LastValue = std::numeric_limits<long double>::lowest();
}

void TBTZeiger::Calculate() {
    const long double v = GetInputValue(0);
    if (!(v < LastValue || v > LastValue)) return;  // unchanged (a NaN never passes)
    if (TMeterOps* meter = wert_.Get(*this)) {
        if (TStepValue<double>* shown = wert_.Value()) {
            shown->PutOwn(static_cast<double>(v));
        } else {
            meter->SetMWert(static_cast<double>(v));
        }
    }
    // Follows the input without an element too; SetFrontElement resets it when one is set.
    LastValue = v;
}

void TBTZeiger::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const TSymbolCentre c = SymbolCentre(*this);
    canvas->save();
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->setBrush(Selected ? QColor(255, 0, 0) : QColor(255, 255, 255));
    canvas->drawRect(QRect(QPoint(c.x - 32, c.y - 20), QPoint(c.x + 32, c.y + 20)));
    // The scale arc from its right end counter-clockwise to its left end.
    canvas->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
    canvas->setBrush(Qt::NoBrush);
    DrawArcBetween(canvas, QRect(QPoint(c.x - 25, c.y - 8), QPoint(c.x + 25, c.y + 30)), QPoint(c.x + 25, c.y + 4),
                   QPoint(c.x - 25, c.y + 4));
    // Back from the arc's grey to the symbol colour for the needle.
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->drawLine(c.x, c.y + 16, c.x - 18, c.y - 6);
    canvas->restore();
}

}  // namespace nemrix
