#pragma once
// TVoltcraft_AD_USB4: the Voltcraft AD-USB 4 module through its device control
// {A65DC4E4-C4EE-11D3-B92D-F8F51A18FC47} (open 1, no close, analogue channels 10, digital lines
// 8); see VoltcraftAdUsbCommon.h.
//
// Record: the driver record only.
#include "hardware/modules/VoltcraftAdUsbCommon.h"

namespace nemrix {

extern const TAdUsbControlInfo kAdUsb4Control;

// The ports of the AD-USB 4; their base is TVoltcraftAdUsbPort.
using TVoltcraft_AD_USB4Port = TVoltcraftAdUsbPort;

class TVoltcraft_AD_USB4_AInPort final : public TVoltcraftAdUsbAInPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB4_AInPort, TVoltcraftAdUsbAInPort)
public:
    TVoltcraft_AD_USB4_AInPort() : TVoltcraftAdUsbAInPort(kAdUsb4Control) {}
};

class TVoltcraft_AD_USB4_AOutPort final : public TVoltcraftAdUsbAOutPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB4_AOutPort, TVoltcraftAdUsbAOutPort)
public:
    TVoltcraft_AD_USB4_AOutPort() : TVoltcraftAdUsbAOutPort(kAdUsb4Control) {}
};

class TVoltcraft_AD_USB4_DinPort final : public TVoltcraftAdUsbDInPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB4_DinPort, TVoltcraftAdUsbDInPort)
public:
    TVoltcraft_AD_USB4_DinPort() : TVoltcraftAdUsbDInPort(kAdUsb4Control) {}
};

class TVoltcraft_AD_USB4_DoutPort final : public TVoltcraftAdUsbDOutPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB4_DoutPort, TVoltcraftAdUsbDOutPort)
public:
    TVoltcraft_AD_USB4_DoutPort() : TVoltcraftAdUsbDOutPort(kAdUsb4Control) {}
};

class TVoltcraft_AD_USB4 : public TVoltcraftAdUsb {
    NEMRIX_CLASS(TVoltcraft_AD_USB4, TVoltcraftAdUsb)

public:
    TVoltcraft_AD_USB4();
    std::string Praefix() const override;
};

void RegisterVoltcraftAdUsb4();

}  // namespace nemrix
