#pragma once
// TQuancom_WriteDO: the generic QLIB driver (io_Quancom_ReadDI) that writes digital outputs with
// WriteDO1 .. WriteDO64: DO1 .. DO1/8/16/32/64 (described "DOUT"n) as one mask, pin i = bit i,
// written when it changed since the last write; WriteDO64 passes the low and the high 32 bits.
// The memory is complemented at every run start, so the first step of a run writes.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/io_Quancom_ReadDI.h"

namespace nemrix {

class TQuancom_DOUTPort : public TQuancomPort {
    NEMRIX_CLASS(TQuancom_DOUTPort, TQuancomPort)
public:
    TQuancom_DOUTPort();
    void MachEsJetzt() override;
    // The last mask written.
    uint64_t LastWritten = 0;
};

class TQuancom_WriteDO : public TQuancomInterface {
    NEMRIX_CLASS(TQuancom_WriteDO, TQuancomInterface)
public:
    TQuancom_WriteDO();
    TQuancom_DOUTPort& DOutPort() const { return static_cast<TQuancom_DOUTPort&>(Port()); }
    const std::vector<std::string>& FunctionNames() const override;
    std::string BiboName() const override;
protected:
    // Complements the last written mask.
    void PrepareOutputMemory() override;
    void BuildFunctionPins(int index) override;
    int FunctionPinCount(int index) const override;
};

}  // namespace nemrix
