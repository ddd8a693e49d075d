#include "components/analog/ControllerCommon.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/GrundBT.h"
#include "core/Iobt.h"
#include "core/Props.h"
#include "core/Translator.h"

namespace nemrix {

void DrawControllerSymbol(QPainter* canvas, const TIOBauteil& component, const QPoint* points, int count) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(QColor(0, 0, 0), 1));
    canvas->drawRect(QRect(QPoint(cx - 40, cy - 54), QPoint(cx + 40 - 1, cy + 26 - 1)));
    canvas->setPen(QPen(QColor(255, 0, 0), 2));
    QPolygon sketch;
    for (int i = 0; i < count; ++i) sketch << QPoint(cx + points[i].x(), cy + points[i].y());
    canvas->drawPolyline(sketch);
    canvas->restore();
}

bool AddOptionRows(TPropScrollbox& page, std::string& name, bool& adjustable) {
    const auto& runtimeMode = PropServices().RuntimeMode;
    if (RunningFlag() || (runtimeMode && runtimeMode())) return false;
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Name"), name, 0, 120);
    page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), adjustable);
    return true;
}

}  // namespace nemrix
