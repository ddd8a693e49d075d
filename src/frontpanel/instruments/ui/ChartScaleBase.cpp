/*
 * Each mouse handler passes its event to the callback of its kind, or drops it when none is set;
 * QWidget's own handler is not called.
 */
#include "frontpanel/instruments/ui/ChartScaleBase.h"

#include <QMouseEvent>

namespace nemrix {

void TChartScaleBase::mousePressEvent(QMouseEvent* event) {
    if (OnMousePress) OnMousePress(event);
}

void TChartScaleBase::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(event);
}

void TChartScaleBase::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseRelease) OnMouseRelease(event);
}

}  // namespace nemrix
