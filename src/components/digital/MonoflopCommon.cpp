/*
 * Holds the monoflop parts that need no member type: the pin setup, the run start, the retained
 * running flag and the symbol drawing. Running and the two outputs change together through Drive,
 * which StepPulse in the header calls as well. SimStart ends a pulse and LoadState may start one
 * again, so a state has to be loaded after the start to have effect.
 */
#include "components/digital/MonoflopCommon.h"

#include <QPainter>
#include <QPen>

#include "components/digital/DigitalCommon.h"
#include "components/digital/GateCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"
#include "platform/Clock.h"

namespace nemrix {

// The reset is the last input, so its index also fixes the input count: a resetInput of 1 makes
// two inputs.
TMonoflopBT::TMonoflopBT(const char* tag, int helpContext, int resetInput) : resetInput_(resetInput) {
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
    SetInputCount(resetInput + 1);
    SetOutputCount(2);
    NamePins(Outputs, {"/Q", "Q"});
}

void TMonoflopBT::Drive(bool running) {
    Running = running;
    DriveQ(*this, running);
}

void TMonoflopBT::SimStart() {
    Drive(false);
}

void TMonoflopBT::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteBool(StateSection(*this, boardName), "Triggered", Running);
}

bool TMonoflopBT::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Drive(ini.ReadBool(StateSection(*this, boardName), "Triggered", false));
    // The pulse gets its full duration from here. With no pulse running the value has no effect,
    // since StepPulse looks at it only while Running is set.
    StartTime = platform::GetClock().PerformanceCounter();
    return true;
}

void DrawSymbolLine(QPainter* canvas, const TIOBauteil& component, int originX, int originY,
                    std::initializer_list<QPoint> offsets) {
    if (canvas == nullptr) return;
    QPolygon line;
    for (const QPoint& p : offsets) line << QPoint(originX + p.x(), originY + p.y());
    canvas->save();
    QPen pen(SymbolColor(component));
    pen.setWidth(2);
    canvas->setPen(pen);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawPolyline(line);
    canvas->restore();
}

void DrawPulseSymbol(QPainter* canvas, const TIOBauteil& component, int base, int plateau) {
    // Qt's y grows downwards, so a plateau above the base line gives a negative h: base 40 and
    // plateau 20 give -20.
    const int h = plateau - base;
    DrawSymbolLine(canvas, component, BodyCenterX(component), base,
                   {{-15, 0}, {-8, 0}, {-8, h}, {8, h}, {8, 0}, {15, 0}});
}

void DrawEdgeWedge(QPainter* canvas, const TIOBauteil& component, int i) {
    if (i < 0 || i >= static_cast<int>(component.Inputs.size())) return;
    const int y = component.Inputs[static_cast<std::size_t>(i)]->StubY;
    const int x = component.Mirrored ? component.BodyRect.Right : component.BodyRect.Left;
    const int tip = component.Mirrored ? -16 : 16;
    DrawSymbolLine(canvas, component, x, y, {{0, -12}, {tip, 0}, {0, 12}});
}

}  // namespace nemrix
