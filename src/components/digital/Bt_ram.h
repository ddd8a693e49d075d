#pragma once
// The RAM: reads like the ROM while "|R/W" is high; a falling edge of "|R/W" writes the data
// inputs "Di0".."Di7" (bit 0 first) at the address, the outputs keeping the value last read. What
// the circuit writes stays in the component and is saved with the project.
#include "components/digital/ClockEdge.h"
#include "components/digital/MemoryCommon.h"

namespace nemrix {

class TBTRAM : public TMemoryBT {
    NEMRIX_CLASS(TBTRAM, TMemoryBT)

public:
    TClockEdge ReadWrite;  // "|R/W" in the previous step, low at the start

    TBTRAM();
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    // From file version 2: Boolean auto-load, String file name, size raw bytes of content.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
