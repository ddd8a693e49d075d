#pragma once
// TAD16f: the BMC USB-AD16f, a LIBADX device (IO_BMC_Device) with 16 auto-ranging analog inputs,
// 2 analog outputs and 4 digital inputs and outputs. Each port is served at most once per 50 ms.
//
// The analog inputs are read one channel per step. A channel has a range step 0 .. 3; a signal
// that fell below 5, 2 or 1 (in volts of its last reading) switches it down before the reading,
// one that rises above 1, 2 or 5 switches it up and is read again at once. Unwired channels are
// passed over without a reading.
//
// GUI thread only.
#include <array>
#include <cstdint>

#include "hardware/boards/IO_BMC_Device.h"

namespace nemrix {

// The port's step runs while the port runs, has a control and 50 ms have passed.
class TAD16fPort : public TBMC_DevicePort {
    NEMRIX_CLASS(TAD16fPort, TBMC_DevicePort)
public:
    static constexpr uint32_t kIntervalMs = 50;

protected:
    TAD16fPort() = default;
    bool Serving() { return Running && Control != nullptr && TimeElapsed(kIntervalMs); }
};

class TAinPort : public TAD16fPort {
    NEMRIX_CLASS(TAinPort, TAD16fPort)
public:
    static constexpr int kChannels = 16;
    TAinPort();
    void MachEsJetzt() override;
    // Per channel 0 .. 3; 3 at construction, kept from run to run.
    std::array<int, kChannels> RangeSteps{};
    // The channel the next step visits.
    int Channel = 0;

private:
    float Read(int channel, int rangeStep);
};

class TAoutPort : public TAD16fPort {
    NEMRIX_CLASS(TAoutPort, TAD16fPort)
public:
    TAoutPort();
    void MachEsJetzt() override;
};

class TDinPort : public TAD16fPort {
    NEMRIX_CLASS(TDinPort, TAD16fPort)
public:
    TDinPort();
    void MachEsJetzt() override;
};

class TDoutPort : public TAD16fPort {
    NEMRIX_CLASS(TDoutPort, TAD16fPort)
public:
    TDoutPort();
    void MachEsJetzt() override;
};

class TAD16f : public TBMC_Device {
    NEMRIX_CLASS(TAD16f, TBMC_Device)
public:
    TAD16f();
    TAinPort& AIn() const { return static_cast<TAinPort&>(*SubPorts.at(0)); }
    TAoutPort& AOut() const { return static_cast<TAoutPort&>(*SubPorts.at(1)); }
    TDinPort& DIn() const { return static_cast<TDinPort&>(*SubPorts.at(2)); }
    TDoutPort& DOut() const { return static_cast<TDoutPort&>(*SubPorts.at(3)); }

protected:
    // An empty device name becomes "usbbase" when the dialog opens.
    std::string EmptyOpenName() const override { return "usbbase"; }
};

void RegisterAD16fDriver();

}  // namespace nemrix
