#pragma once
// TBTTabelle: the circuit side of the value table. Its inputs E1 … En feed the table's channel
// columns; a falling edge at "|Add" (or the element's "= ADD" hotkey, bound at run start) takes
// one row of formatted values with the time and date, a low level at "/RST" empties the table.
// The channel count lives in the element record; the component stores only its pins.
#include <functional>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/instruments/ValueTable.h"

namespace nemrix {

class TBTTabelle : public TBTFront {
    NEMRIX_CLASS(TBTTabelle, TBTFront)

public:
    static constexpr int kHelpContext = 18060;

    TBTTabelle();
    ~TBTTabelle() override;

    bool PrevAdd = false;  // the level of "|Add" in the last step

    // Takes one row from the inputs into the element's table (the element's add event).
    void AddRow();
    // Channels of the table: the element's count, or what the pins say without an element.
    int ChannelCount();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void SimStart() override;
    void SimStop() override;
    void Calculate() override;
    // The channel inputs are read as values (an open one: 0) when a row is added.
    bool OpenInputReadsHigh(int i) const override;
    int EditProperties() override;
    void Paint(QPainter* canvas) override;

private:
    TTabelleOps* Element() { return element_.Get(*this); }

    TElementRef<TTabelleOps> element_;
    std::vector<std::string> cells_;  // the row being taken, kept for its buffers
};

}  // namespace nemrix
