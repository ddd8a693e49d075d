#pragma once
// The set-list component: the chosen settings file's name on "$" and its index on "i" (-1 and the
// empty text without a choice). At every run preparation the list is read afresh from the project
// folder.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/SelectionFaces.h"

namespace nemrix {

// A grey bold "ARIAL" label of height 32 at (cx + dx, cy + dy) from the body's centre.
void DrawGreyLabel(QPainter* canvas, const TIOBauteil& component, const char* text, int dx, int dy);

class TBTSetliste : public TBTFront {
    NEMRIX_CLASS(TBTSetliste, TBTFront)

public:
    TBTSetliste();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void PrepareRun() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    TElementRef<TSetListFace> face_;
};

}  // namespace nemrix
