/*
 * Lets the palette strip live as a widget whose height follows from its width. UpdateLayout takes
 * the width from the scroll box, has the TBibo lay itself out for it and then sets the height, so
 * the steps cannot change places. Painting and clicks are passed to the same TBibo.
 */
#include "core/ui/BiboBox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace nemrix {

TBiboBox::TBiboBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Bibo"));
    // Qt no longer clears the background, so Paint has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBiboBox::ApplyHeight() {
    if (bibo_.LayoutOnly) return;
    const int client = scrollBox_ != nullptr ? scrollBox_->viewport()->height() : 0;
    setFixedHeight(std::max(bibo_.ControlHeight(), client + 10));
}

void TBiboBox::UpdateLayout() {
    if (scrollBox_ != nullptr) {
        const int w = scrollBox_->viewport()->width();
        // A width of 0 or less is ignored, so the strip keeps its last width.
        if (w > 0 && w != width()) setFixedWidth(w);
    }
    bibo_.SetControlWidth(width());
    bibo_.Relayout();
    ApplyHeight();
    update();
}

void TBiboBox::LoadFile(const std::string& fileName) {
    bibo_.SetControlWidth(width());
    try {
        bibo_.LoadFile(fileName);
    } catch (...) {
        // What was read before the error still needs its height and a repaint before the caller
        // sees the exception.
        ApplyHeight();
        update();
        throw;
    }
    ApplyHeight();
    update();
}

void TBiboBox::paintEvent(QPaintEvent*) {
    if (bibo_.LayoutOnly) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    bibo_.SetControlWidth(width());
    bibo_.Paint(painter, size(), isEnabled());
}

void TBiboBox::mousePressEvent(QMouseEvent* event) {
    TPaletteButton button = TPaletteButton::Left;
    if (event->button() == Qt::RightButton) button = TPaletteButton::Right;
    else if (event->button() == Qt::MiddleButton) button = TPaletteButton::Middle;
    const QPoint p = event->position().toPoint();
    bibo_.MouseDown(p.x(), p.y(), button);
}

void TBiboBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

}  // namespace nemrix
