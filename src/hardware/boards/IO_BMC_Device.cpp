/*
 * Opens a BMC device by name through a LIBADX control and gives that control to the ports at the
 * start. The name is the one setting added to the dialog and the stream.
 */
#include "hardware/boards/IO_BMC_Device.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

TBMC_Device::TBMC_Device() : TLibadxBoard("bmc-", "") {
    Name = "BMC Device";
    BuildPinTable();
}

void TBMC_Device::getKonfigData() {
    TIOInterface::getKonfigData();
    if (OpenName.empty()) OpenName = EmptyOpenName();
    PropertyDialog->PinBtnVisible = false;
    ConfigPage().AddEditRow("Open", OpenName, 15, 120);
    ShowPortsInPinEditor();
}

void TBMC_Device::ApplyConfig() {
    TIOInterface::ApplyConfig();
    UpdatePorts();
    BuildPinTable();
}

void TBMC_Device::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(OpenName);
}

void TBMC_Device::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    OpenName = reader.ReadString();
}

void TBMC_Device::SimStart() {
    platform::ActiveXControl* control = AcquireControl(true);
    if (control == nullptr) return;
    // The ports need the control before the base start runs; a null control has already returned,
    // so that start is skipped.
    HandToPorts(control);
    TIOInterface::SimStart();
}

void RegisterBMCDeviceDriver() { RegisterClass<TBMC_Device>(); }

}  // namespace nemrix
