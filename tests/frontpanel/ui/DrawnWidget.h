#pragma once
// The widget the user sees under a point: the topmost shown widget there, looked for as the
// toolkit looks for the widget under the pointer, but through the elements of a page being edited
// (which let the mouse through to the page while they keep their look and their widgets).

#include <QWidget>
#include <map>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix::test {

inline QWidget* DrawnWidgetAt(QWidget& top, QPoint at) {
    const QObjectList& children = top.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!(*it)->isWidgetType()) continue;
        auto* child = static_cast<QWidget*>(*it);
        if (child->isWindow() || child->isHidden() || !child->geometry().contains(at)) continue;
        const auto* element = dynamic_cast<const TFP_Element*>(child);
        const bool edited = element != nullptr && element->EditedOnPage();
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && !edited) continue;
        if (QWidget* inner = DrawnWidgetAt(*child, child->mapFromParent(at))) return inner;
        return child;
    }
    return nullptr;
}

// Each widget that lies under the pointer somewhere on the element (the element itself or a widget
// of it, as the user sees them), with a point of the element where it does.
inline std::map<QWidget*, QPoint> WidgetsUnderThePointer(TFP_Element& element, QWidget& window) {
    std::map<QWidget*, QPoint> under;
    for (int y = 1; y < element.height() - 1; y += 3) {
        for (int x = 1; x < element.width() - 1; x += 3) {
            QWidget* w = DrawnWidgetAt(window, element.mapTo(&window, QPoint(x, y)));
            if (w != nullptr && (w == &element || element.isAncestorOf(w))) under.emplace(w, QPoint(x, y));
        }
    }
    return under;
}

}  // namespace nemrix::test
