#pragma once
// An instrument's element on an offscreen panel, linked to its component as the front-panel window
// links them, with the panel refreshed by hand at the rate a benchmark chooses instead of by the
// panel's timer.
#include <QApplication>
#include <QWidget>

#include "core/board/Schaltung.h"
#include "core/run/Netze.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix::bench {

template <class Element, class Component>
class TElementOnPanel {
public:
    TElementOnPanel(Component& component, int width, int height) : component_(component) {
        panel_.resize(width, height);
        element = new Element(&panel_);
        element->setGeometry(0, 0, width, height);
        element->LinkedComponent = &component;
        component.SetFrontElement(element);
    }
    TElementOnPanel(const TElementOnPanel&) = delete;
    TElementOnPanel& operator=(const TElementOnPanel&) = delete;
    ~TElementOnPanel() {
        if (shown_) TFP_Element::SetAutomaticRefresh(automatic_);
        component_.SetFrontElement(nullptr);
    }

    // Shows the panel; from here on only Refresh paints changed elements.
    void Show() {
        panel_.show();
        QApplication::processEvents();
        automatic_ = TFP_Element::AutomaticRefresh();
        TFP_Element::SetAutomaticRefresh(false);
        shown_ = true;
    }

    // What the panel's timer does: the displays take their values, the changed elements paint.
    static void Refresh(TPlatine& board) {
        RefreshDisplays(board);
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    }

    Element* element = nullptr;

private:
    Component& component_;
    QWidget panel_;
    bool automatic_ = true;
    bool shown_ = false;
};

}  // namespace nemrix::bench
