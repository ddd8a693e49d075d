/*
 * Replaces the painting of Qt scroll bars while leaving their geometry to the underlying style.
 * One shared proxy style draws the track, arrows, pressed page and thumb in that order, asking
 * subControlRect for each place, so what is drawn matches what a click hits. The two
 * UseKitScrollBarLook functions install that style on a single bar or on both bars of a scroll
 * area.
 */
#include "uikit/ui/KitScrollBarLook.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <qdrawutil.h>

namespace nemrix {

namespace {

class TKitScrollBarStyle : public QProxyStyle {
public:
    // No base style of its own: the application's style draws everything else.
    TKitScrollBarStyle() = default;

    // Takes over only for CC_ScrollBar with a slider option; other controls, or an option of
    // another type, pass through unchanged.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const QPalette& palette = bar->palette;
        const QColor face = palette.color(QPalette::Button);
        const bool enabled = (bar->state & State_Enabled) != 0;
        painter->save();
        // The track: the checkerboard, from the bar's corner.
        QPixmap dither(2, 2);
        // A 2 by 2 tile: face colour everywhere, then white at (0,0) and (1,1).
        dither.fill(face);
        {
            QPainter p(&dither);
            p.setPen(Qt::white);
            p.drawPoint(0, 0);
            p.drawPoint(1, 1);
        }
        painter->setBrushOrigin(bar->rect.topLeft());
        painter->fillRect(bar->rect, QBrush(dither));
        const auto raised = [&](const QRect& r, bool sunken) {
            const QBrush fill(face);
            qDrawWinButton(painter, r, palette, sunken, &fill);
        };
        const auto arrow = [&](SubControl part, PrimitiveElement kind) {
            const QRect r = subControlRect(CC_ScrollBar, bar, part, widget);
            // A style without arrow buttons can return an empty rectangle, and then nothing is
            // drawn for that part.
            if (!r.isValid()) return;
            const bool sunken = (bar->activeSubControls & part) && (bar->state & State_Sunken);
            raised(r, sunken);
            QStyleOption arrowOption(*bar);
            // A 16 by 16 button leaves a 10 by 10 arrow, moved one pixel right and down while held
            // so that it follows the sunken face.
            arrowOption.rect = r.adjusted(3, 3, -3, -3).translated(sunken ? QPoint(1, 1) : QPoint());
            // With minimum equal to maximum there is nothing to scroll, so the arrows look
            // disabled even on an enabled bar.
            arrowOption.state = enabled && bar->minimum < bar->maximum ? State_Enabled : State_None;
            proxy()->drawPrimitive(kind, &arrowOption, painter, widget);
        };
        arrow(SC_ScrollBarSubLine, horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp);
        arrow(SC_ScrollBarAddLine, horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown);
        // A page step held down darkens the track before or after the thumb.
        for (const SubControl page : {SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
            if ((bar->activeSubControls & page) && (bar->state & State_Sunken)) {
                painter->fillRect(subControlRect(CC_ScrollBar, bar, page, widget), palette.color(QPalette::Dark));
            }
        }
        if (enabled && bar->minimum < bar->maximum) {
            const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
            if (thumb.isValid()) raised(thumb, false);
        }
        painter->restore();
    }
};

QStyle& KitScrollBarStyle() {
    // QWidget::setStyle does not take ownership, so one instance can serve all bars and has to
    // outlive them.
    static TKitScrollBarStyle* const style = new TKitScrollBarStyle();  // kept for the program's lifetime
    return *style;
}

}  // namespace

void UseKitScrollBarLook(QScrollBar& bar) { bar.setStyle(&KitScrollBarStyle()); }

// Styles the bars the area has now; a bar put in later by setVerticalScrollBar or
// setHorizontalScrollBar needs its own call.
void UseKitScrollBarLook(QAbstractScrollArea& area) {
    UseKitScrollBarLook(*area.horizontalScrollBar());
    UseKitScrollBarLook(*area.verticalScrollBar());
}

}  // namespace nemrix
