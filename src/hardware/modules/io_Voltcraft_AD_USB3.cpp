/*
 * Builds the Voltcraft AD-USB 3 module from one control record and four ports, two analogue and
 * two digital; FinishPorts must come last, once all four are in SubPorts, and registration makes
 * the class available.
 */
#include "hardware/modules/io_Voltcraft_AD_USB3.h"

namespace nemrix {

const TAdUsbControlInfo kAdUsb3Control{"{3FA65AAD-3DF5-4D30-8FA7-799205B01C91}", 1, 12, 13, 14};

TVoltcraft_AD_USB3::TVoltcraft_AD_USB3() : TVoltcraftAdUsb(kAdUsb3Control, "AD-USB 3") {
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB3_AInPort>());
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB3_AOutPort>());
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB3_DinPort>());
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB3_DoutPort>());
    FinishPorts();
}

std::string TVoltcraft_AD_USB3::Praefix() const { return "AD-USB3-"; }

void RegisterVoltcraftAdUsb3() { RegisterClass<TVoltcraft_AD_USB3>(); }

}  // namespace nemrix
