#pragma once
// The panel activation: a falling edge on "|CLK" asks the front-panel window to show a panel or,
// with the print bit, to print it (through the board's hooks, never another program's window).
// Record: the component record, then Integer PanelCommand.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTFPActivate : public TGrundBT {
    NEMRIX_CLASS(TBTFPActivate, TGrundBT)

public:
    static constexpr int kHelpContext = 18580;
    static constexpr int32_t kPrintBit = 4096;
    static constexpr int32_t kPanelMask = 4095;

    TBTFPActivate();

    bool PreviousLevel = false;
    // Bits 0..11: the panel (tab) counted from 1; bit 12: print it instead of showing it.
    int32_t PanelCommand = 1;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
