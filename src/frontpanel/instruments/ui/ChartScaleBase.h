#pragma once
// The common part of the chart's two scales: they hand their mouse events to the chart, which
// pans and stretches the view when a scale is dragged.
#include <QWidget>
#include <functional>

class QMouseEvent;

namespace nemrix {

class TChartScaleBase : public QWidget {
public:
    using QWidget::QWidget;

    std::function<void(QMouseEvent*)> OnMousePress, OnMouseMove, OnMouseRelease;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace nemrix
