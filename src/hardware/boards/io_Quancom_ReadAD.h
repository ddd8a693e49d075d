#pragma once
// TQuancom_ReadAD: the generic QLIB driver (io_Quancom_ReadDI) that reads one analog input: the
// pin AD takes the reading of "QAPIExtReadAD" as it is, unscaled.
//
// GUI thread only.
#include "hardware/boards/io_Quancom_ReadDI.h"

namespace nemrix {

class TQuancom_ADPort : public TQuancomPort {
    NEMRIX_CLASS(TQuancom_ADPort, TQuancomPort)
public:
    TQuancom_ADPort();
    void MachEsJetzt() override;
};

class TQuancom_ReadAD : public TQuancomInterface {
    NEMRIX_CLASS(TQuancom_ReadAD, TQuancomInterface)
public:
    TQuancom_ReadAD();
    const std::vector<std::string>& FunctionNames() const override;
    std::string BiboName() const override;

protected:
    void BuildFunctionPins(int index) override;
    int FunctionPinCount(int) const override { return 1; }
};

}  // namespace nemrix
