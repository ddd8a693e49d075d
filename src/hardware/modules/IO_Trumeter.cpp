#include "hardware/modules/IO_Trumeter.h"

#include "core/model/Props.h"

namespace nemrix {

TTrumeter::TTrumeter() {
    // The base listed its own devices before this class's list was in reach.
    ListDevices(DeviceNames);
    SelectType(kDpmType);
    Name = "DPM822";
    ChannelPort().Name = "Trumeter";
    InputCount = 0;
    UpdatePorts();
}

uint8_t TTrumeter::DeviceType(const std::string&) { return kDpmType; }

void TTrumeter::ListDevices(std::vector<std::string>& names) { names = {"DPM812", "DPM822"}; }

void TTrumeter::getKonfigData() {
    TDMMInterface::getKonfigData();
    if (PropertyDialog) PropertyDialog->Caption = "Trumeter";
}

void RegisterTrumeter() { RegisterClass<TTrumeter>(); }

}  // namespace nemrix
