#pragma once
// The switch and push-button components carry the state of their switch element into the
// circuit. The logical switch drives its one output with the state (5.0 on, 0.0 off) and writes
// it only when the state changed; the push button is the same with the element in push-button
// mode (the coupling sets it). The body shows a contact that closes when the element is on.
//
// TSwitchLink is what all six classes share: the link to the element and the state the body
// shows, with the live display that redraws the body only when the state changed.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/SwitchFace.h"

namespace nemrix {

class TSwitchLink {
public:
    // The element's switch operations, or nullptr without an element.
    TSwitchFace* Face(const TIOBauteil& component) { return ref_.Get(component); }
    // The element's state (off without an element).
    bool State(const TIOBauteil& component) {
        TSwitchFace* face = Face(component);
        return face != nullptr && face->GetEingeschaltet();
    }
    // When the element's state differs from the shown one: remember it and redraw the body.
    void DrawLiveState(TGrundBT& component, QPainter* canvas);

    bool ShownState = false;

private:
    TElementRef<TSwitchFace> ref_;
};

class TBTSchalter : public TBTFront {
    NEMRIX_CLASS(TBTSchalter, TBTFront)

public:
    TBTSchalter();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    bool LastOutput = false;
    bool ShownState() const { return link_.ShownState; }

protected:
    // The push-button actuator over the contact.
    virtual bool HasActuator() const { return false; }

private:
    TSwitchLink link_;
};

// Draws the single contact of the logical classes (closed when on) and, for push buttons, the
// actuator; the analog classes' change-over contact. Pen 2 units, red when selected.
void DrawSingleContact(QPainter* canvas, const TIOBauteil& component, bool on, bool actuator);
void DrawChangeOverContact(QPainter* canvas, const TIOBauteil& component, bool on, bool actuator,
                           bool singleIsOutput);

}  // namespace nemrix
