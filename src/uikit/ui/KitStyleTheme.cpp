#include "uikit/ui/KitStyleTheme.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <atomic>

namespace nemrix {

namespace {

std::atomic<bool> g_styleThemeOn{false};

QStyle::State BaseState(const QWidget* widget) {
    QStyle::State state = QStyle::State_None;
    if (widget->isEnabled()) state |= QStyle::State_Enabled;
    if (widget->isActiveWindow()) state |= QStyle::State_Active;
    return state;
}

}  // namespace

bool KitDesktopStyleActive() {
    const QStyle* style = QApplication::style();
    return style != nullptr && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

bool KitStyleThemeOn() { return g_styleThemeOn.load(); }
void SetKitStyleTheme(bool on) { g_styleThemeOn = on; }

void KitStyleButtonFace(QPainter& p, const QWidget* widget, const TRect& r, bool flat, bool hot, bool pressed,
                        bool latched) {
    QStyle* style = widget->style();
    if (flat) {
        QStyleOptionToolButton option;
        option.initFrom(widget);
        option.rect = r.ToQRect();
        option.state = BaseState(widget) | QStyle::State_AutoRaise;
        if (hot && widget->isEnabled()) option.state |= QStyle::State_MouseOver;
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (latched) option.state |= QStyle::State_On;
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, widget);
        return;
    }
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = r.ToQRect();
    option.state = BaseState(widget);
    if (hot && widget->isEnabled()) option.state |= QStyle::State_MouseOver;
    option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (latched) option.state |= QStyle::State_On;
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, widget);
}

void KitStyleArrow(QPainter& p, const QWidget* widget, const TRect& r, Qt::ArrowType direction, bool pressed) {
    QStyleOption option;
    option.initFrom(widget);
    option.rect = r.ToQRect();
    option.state = BaseState(widget);
    if (pressed) {
        option.state |= QStyle::State_Sunken;
        const QStyle* style = widget->style();
        option.rect.translate(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, widget),
                              style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, widget));
    }
    QStyle::PrimitiveElement element = QStyle::PE_IndicatorArrowDown;
    switch (direction) {
        case Qt::UpArrow: element = QStyle::PE_IndicatorArrowUp; break;
        case Qt::LeftArrow: element = QStyle::PE_IndicatorArrowLeft; break;
        case Qt::RightArrow: element = QStyle::PE_IndicatorArrowRight; break;
        default: break;
    }
    widget->style()->drawPrimitive(element, &option, &p, widget);
}

void KitStyleFrame(QPainter& p, const QWidget* widget, const TRect& r, bool editFrame, bool focused) {
    QStyleOptionFrame option;
    option.initFrom(widget);
    option.rect = r.ToQRect();
    option.state = BaseState(widget) | QStyle::State_Sunken;
    if (focused) option.state |= QStyle::State_HasFocus;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.frameShape = QFrame::StyledPanel;
    widget->style()->drawPrimitive(editFrame ? QStyle::PE_FrameLineEdit : QStyle::PE_Frame, &option, &p, widget);
}

}  // namespace nemrix
