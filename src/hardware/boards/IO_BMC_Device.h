#pragma once
// TBMC_Device: a BMC device opened by its LIBADX device name through the pooled LIBADX device
// control; the base of the devices that bring their own ports (IO_BMC_USB_AD16f). Without a
// control, or when the device does not open, the board does not start.
//
// GUI thread only.
#include "hardware/boards/LibadxCommon.h"

namespace nemrix {

// A port of such a device: it gets the control at the start.
class TBMC_DevicePort : public TControlPort {
    NEMRIX_CLASS(TBMC_DevicePort, TControlPort)
protected:
    TBMC_DevicePort() = default;
};

class TBMC_Device : public TLibadxBoard {
    NEMRIX_CLASS(TBMC_Device, TLibadxBoard)

public:
    TBMC_Device();

    // One row, "Open"; the pins button is hidden.
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    // "BMC" over the device name.
    std::string BiboName() const override { return "BMC\r" + Name; }

protected:
    // What an empty device name becomes when the dialog opens.
    virtual std::string EmptyOpenName() const { return {}; }
};

void RegisterBMCDeviceDriver();

}  // namespace nemrix
