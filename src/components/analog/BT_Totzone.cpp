#include "components/analog/BT_Totzone.h"

#include <QPainter>
#include <QPen>

#include "components/analog/ControllerCommon.h"
#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBT_Totzone::TBT_Totzone() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "DZN-";
    HelpContext = kHelpContext;
}

void TBT_Totzone::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(QColor(0, 0, 0), 2));
    canvas->drawLine(cx - 40, cy - 14, cx + 40, cy - 14);
    canvas->drawLine(cx, cy - 54, cx, cy + 26);
    canvas->setPen(QPen(QColor(255, 0, 0), 2));
    canvas->drawLine(cx - 30, cy + 16, cx - 15, cy - 14);
    canvas->drawLine(cx + 15, cy - 14, cx + 30, cy - 44);
    canvas->drawLine(cx - 15, cy - 14, cx + 15, cy - 14);
    canvas->restore();
}

void TBT_Totzone::Calculate() {
    const long double x = GetInputValue(0);
    const long double low = GetInputValue(1);
    const long double high = GetInputValue(2);
    long double y = 0.0L;
    if (low >= high) {
        y = x - low;
    } else if (x >= high) {
        y = x - high;
    } else if (x < low) {
        y = x - low;
    }
    SetOutputValue(0, y);
}

void TBT_Totzone::NameInputPins() {
    static const char* const kLabels[] = {"X", "XL", "XH"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_Totzone::NameOutputPins() { NameControllerOutput(*this); }

std::string TBT_Totzone::GetTypeName() const { return ByLanguage("Totzone", "Dead zone", "Zone morte"); }

}  // namespace nemrix
