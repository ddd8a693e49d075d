#pragma once
// TVoltcraft_AD_USB3: the Voltcraft AD-USB 3 module through its device control
// {3FA65AAD-3DF5-4D30-8FA7-799205B01C91} (open 1, close (12), analogue channels 13, digital lines
// 14); see VoltcraftAdUsbCommon.h.
//
// Record: the driver record only.
#include "hardware/modules/VoltcraftAdUsbCommon.h"

namespace nemrix {

extern const TAdUsbControlInfo kAdUsb3Control;

// The ports of the AD-USB 3; their base is TVoltcraftAdUsbPort.
using TVoltcraft_AD_USB3Port = TVoltcraftAdUsbPort;

class TVoltcraft_AD_USB3_AInPort final : public TVoltcraftAdUsbAInPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB3_AInPort, TVoltcraftAdUsbAInPort)
public:
    TVoltcraft_AD_USB3_AInPort() : TVoltcraftAdUsbAInPort(kAdUsb3Control) {}
};

class TVoltcraft_AD_USB3_AOutPort final : public TVoltcraftAdUsbAOutPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB3_AOutPort, TVoltcraftAdUsbAOutPort)
public:
    TVoltcraft_AD_USB3_AOutPort() : TVoltcraftAdUsbAOutPort(kAdUsb3Control) {}
};

class TVoltcraft_AD_USB3_DinPort final : public TVoltcraftAdUsbDInPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB3_DinPort, TVoltcraftAdUsbDInPort)
public:
    TVoltcraft_AD_USB3_DinPort() : TVoltcraftAdUsbDInPort(kAdUsb3Control) {}
};

class TVoltcraft_AD_USB3_DoutPort final : public TVoltcraftAdUsbDOutPort {
    NEMRIX_CLASS(TVoltcraft_AD_USB3_DoutPort, TVoltcraftAdUsbDOutPort)
public:
    TVoltcraft_AD_USB3_DoutPort() : TVoltcraftAdUsbDOutPort(kAdUsb3Control) {}
};

class TVoltcraft_AD_USB3 : public TVoltcraftAdUsb {
    NEMRIX_CLASS(TVoltcraft_AD_USB3, TVoltcraftAdUsb)

public:
    TVoltcraft_AD_USB3();
    std::string Praefix() const override;
};

void RegisterVoltcraftAdUsb3();

}  // namespace nemrix
