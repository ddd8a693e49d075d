/*
 * Gives the clock generators their common set-up, symbol and settings dialog as free functions
 * working on a TIOBauteil. The dialog edits local copies and writes them to the component only
 * when it closes with OK.
 */
#include "components/digital/ClockCommon.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/model/Iobt.h"
#include "core/model/Props.h"

namespace nemrix {

void SetUpClockGenerator(TIOBauteil& component, int helpContext) {
    component.SetInputCount(0);
    component.SetOutputCount(1);
    component.ElementClassName.clear();
    component.TypeTag = "G";
    component.NeedsTick = true;
    component.HasDialog = true;
    component.HelpContext = helpContext;
}

void DrawClockSymbol(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int t = component.BodyRect.Top;
    // Offsets from the body's centre (x) and top (y). A period is 20 wide, so -25 to 25 makes two
    // and a half; y 20 is the high level and 40 the low.
    static constexpr int kPoints[][2] = {{-25, 20}, {-20, 20}, {-20, 40}, {-10, 40}, {-10, 20}, {0, 20},
                                         {0, 40},   {10, 40},  {10, 20},  {20, 20},  {20, 40},  {25, 40}};
    QPolygon wave;
    for (const auto& p : kPoints) wave << QPoint(cx + p[0], t + p[1]);
    canvas->save();
    QPen pen(SymbolColor(component));
    pen.setWidth(2);
    canvas->setPen(pen);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawPolyline(wave);
    canvas->restore();
}

int EditClockProperties(TIOBauteil& component, const std::string& rowCaption, int& value, int minimum, int maximum) {
    TPropDialog& dialog = Default_Dlg(component.GetCaption(), component.HelpContext);
    TPropScrollbox& page = dialog.Page();
    // The rows edit these locals, which must therefore live until ShowModal returns; cancelling
    // leaves the component and value untouched.
    int edited = value;
    page.AddSpinRow(rowCaption, edited, minimum, maximum, 64);
    std::string name = component.GetCaption();
    bool adjustable = component.RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        value = edited;
        // Without option rows the name and flag were never offered for editing, so they are not
        // written back.
        if (options) {
            component.SetCaption(name);
            component.RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

}  // namespace nemrix
