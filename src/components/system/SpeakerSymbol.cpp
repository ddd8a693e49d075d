/*
 * Draws the loudspeaker outline above a component's body centre and leaves the painter's state as
 * it was.
 */
#include "components/system/SpeakerSymbol.h"

#include <QPainter>
#include <QPolygon>

#include "core/model/GrundBT.h"

namespace nemrix {

void DrawSpeakerSymbol(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    // With the body centre at (100, 100), cy is 86 and the cone's wide edge runs from (110, 66) to
    // (110, 106).
    const int cy = BodyCenterY(component) - 14;
    canvas->save();
    QPen pen(SymbolColor(component));
    pen.setWidth(2);
    canvas->setPen(pen);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawRect(QRect(QPoint(cx - 10, cy - 10), QPoint(cx, cy + 10)));
    const QPolygon cone({QPoint(cx, cy - 10), QPoint(cx + 10, cy - 20), QPoint(cx + 10, cy + 20), QPoint(cx, cy + 10)});
    canvas->drawPolygon(cone);
    canvas->restore();
}

}  // namespace nemrix
