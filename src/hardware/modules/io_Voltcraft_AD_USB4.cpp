/*
 * Builds the Voltcraft AD-USB 4 module from its own control record and four ports, two analogue
 * and two digital; the constructor fills SubPorts before it calls FinishPorts, and a separate
 * function registers the class.
 */
#include "hardware/modules/io_Voltcraft_AD_USB4.h"

namespace nemrix {

const TAdUsbControlInfo kAdUsb4Control{"{A65DC4E4-C4EE-11D3-B92D-F8F51A18FC47}", 1, 0, 10, 8};

TVoltcraft_AD_USB4::TVoltcraft_AD_USB4() : TVoltcraftAdUsb(kAdUsb4Control, "AD-USB 4") {
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB4_AInPort>());
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB4_AOutPort>());
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB4_DinPort>());
    SubPorts.push_back(std::make_unique<TVoltcraft_AD_USB4_DoutPort>());
    FinishPorts();
}

std::string TVoltcraft_AD_USB4::Praefix() const { return "AD-USB4-"; }

void RegisterVoltcraftAdUsb4() { RegisterClass<TVoltcraft_AD_USB4>(); }

}  // namespace nemrix
