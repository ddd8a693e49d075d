#pragma once
// TQuancom_WriteDA: the generic QLIB driver (io_Quancom_ReadDI) that writes one analog output:
// the pin DA's value to the nearest integer is the code itself (no scaling by the range), written
// with "QAPIExtWriteDA" when it changed since the last write and, with the function
// "WriteDA + LatchDA", latched with "QAPIExtLatchDA". The memory is complemented at every run
// start, so the first step of a run writes.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/io_Quancom_ReadDI.h"

namespace nemrix {

class TQuancom_DAPort : public TQuancomPort {
    NEMRIX_CLASS(TQuancom_DAPort, TQuancomPort)
public:
    TQuancom_DAPort();
    void MachEsJetzt() override;
    // The last code written.
    uint32_t LastWritten = 0;
};

class TQuancom_WriteDA : public TQuancomInterface {
    NEMRIX_CLASS(TQuancom_WriteDA, TQuancomInterface)
public:
    TQuancom_WriteDA();
    TQuancom_DAPort& DAPort() const { return static_cast<TQuancom_DAPort&>(Port()); }
    const std::vector<std::string>& FunctionNames() const override;
    // WriteDA, and LatchDA with the second function.
    std::vector<std::string> CalledEntries() const override;
    std::string BiboName() const override;
protected:
    // Complements the last written code.
    void PrepareOutputMemory() override;
    void BuildFunctionPins(int index) override;
    int FunctionPinCount(int) const override { return 1; }
};

}  // namespace nemrix
