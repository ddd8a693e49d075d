#pragma once
// TBTAuswahlliste: the hex selection, the circuit side of the panel's selection list. With 2
// outputs (analog) it drives "$" with the chosen item's text and "Z" with its index; with 3 or
// more (digital) "$" and the index's bits on "D<n>" down to "D0" (output 1 the highest bit), as
// many bits as the list's items need, at least two. The outputs change only when the choice does;
// without a choice (-1) every bit is set. The bit outputs follow the element's items after its
// dialog and the mode chosen in the component's own dialog at once, during a run too (the run takes
// the new pins as the board changes them); a record with fewer bit outputs than its items need
// gets them as it is read.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/SelectionFaces.h"

namespace nemrix {

class TBTAuswahlliste : public TBTFront {
    NEMRIX_CLASS(TBTAuswahlliste, TBTFront)

public:
    static constexpr int kHelpContext = 18125;

    TBTAuswahlliste();
    ~TBTAuswahlliste() override;

    int LastIndex = 0;

    bool AnalogMode() const { return Outputs.size() == 2; }
    // The bit outputs for the element's items (nothing in analog mode).
    void AdjustOutputs();
    // Binds the element's item-list event to AdjustOutputs.
    void ConnectElement();

    void SetFrontElement(TFP_Element* element) override;
    std::string GetTypeName() const override;
    void NameOutputPins() override;
    void ReadOnBoard() override;
    void SimStart() override;
    void Calculate() override;
    int EditProperties() override;
    void Paint(QPainter* canvas) override;

private:
    TSelectionListFace* Element() { return element_.Get(*this); }
    void SetOutputs(int count);
    // The outputs of a digital list for the element's items: "$" and at least two bits.
    int OutputsForItems();

    TElementRef<TSelectionListFace> element_;
};

}  // namespace nemrix
