/*
 * Serves a LIBADX device through four ports that get their control from the base board at the
 * start. The analog input port visits one channel per call and keeps a range step for each, while
 * the other ports go through all their pins in one call. Outputs are compared with the pins'
 * scratch copies, so an unchanged pin causes no put.
 */
#include "hardware/boards/IO_BMC_USB_AD16f.h"

#include <cmath>

namespace nemrix {

// ===================================================================================== ports

TAinPort::TAinPort() {
    Name = "Analog IN (AutoRange)";
    AddNumberedPins("AIn", "AI", kChannels, 0, -10.0L, 10.0L);
    SetIsInput(true);
    RangeSteps.fill(3);
}

float TAinPort::Read(int channel, int rangeStep) {
    // Analog channels are counted from 1 in the control, so pin 0 reads channel 1.
    const float value = Get(LibadxDispId::AnalogIn, {channel + 1, rangeStep}).toFloat();
    SetPinValue(channel, value);
    return value;
}

void TAinPort::MachEsJetzt() {
    if (!Running || Control == nullptr) return;
    const int c = (Channel >= 0 && Channel < kChannels && Channel < PinCount()) ? Channel : 0;
    // Tested before the interval, so passing over an unwired channel does not wait for the 50 ms.
    if (!Pins[static_cast<std::size_t>(c)]->Wired) {
        Channel = (c + 1) % kChannels;
        return;
    }
    if (!TimeElapsed(kIntervalMs)) return;
    int& r = RangeSteps[static_cast<std::size_t>(c)];
    const long double previous = std::fabs(Pins[static_cast<std::size_t>(c)]->Value);
    // The tests build on each other: from step 3, a last reading of 1.5 goes to 2 and then 1, and
    // one of 0.4 goes on to 0.
    if (previous < 5 && r > 2) --r;
    if (previous < 2 && r > 1) --r;
    if (previous < 1 && r > 0) --r;
    float value = std::fabs(Read(c, r));
    // Each test uses the newest reading. If step 0 reads 3 each time, the channel is read again at
    // 1 and at 2 and stays there, as 3 is not above 5.
    if (value > 1 && r == 0) {
        r = 1;
        value = std::fabs(Read(c, r));
    }
    if (value > 2 && r < 2) {
        ++r;
        value = std::fabs(Read(c, r));
    }
    if (value > 5 && r < 3) {
        ++r;
        Read(c, r);
    }
    Channel = (c + 1) % kChannels;
}

TAoutPort::TAoutPort() {
    Name = "Analog OUT";
    AddNumberedPins("AOut", "AO", 2, 0, -10.0L, 10.0L);
    SetIsInput(false);
}

void TAoutPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int n = 0; n < PinCount(); ++n) {
        TPin& pin = *Pins[static_cast<std::size_t>(n)];
        const long double value = pin.GetValue();
        if (value == pin.ScratchValue) continue;
        Put(LibadxDispId::AnalogOut, {n + 1, 0, static_cast<float>(value)});
        // Stored after the put, so a put that raises leaves the value marked as unsent.
        pin.ScratchValue = value;
    }
}

TDinPort::TDinPort() {
    Name = "Digital IN";
    AddNumberedPins("DIn", "DI", 4, 0, 0.0L, 5.0L);
    SetIsInput(true);
}

void TDinPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int n = 0; n < PinCount(); ++n) {
        Pins[static_cast<std::size_t>(n)]->SetDigital(Get(LibadxDispId::DigitalInLine, {1, n}).toBool());
    }
}

TDoutPort::TDoutPort() {
    Name = "Digital OUT";
    AddNumberedPins("DOut", "DO", 4, 0, 0.0L, 5.0L);
    SetIsInput(false);
}

void TDoutPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int n = 0; n < PinCount(); ++n) {
        TPin& pin = *Pins[static_cast<std::size_t>(n)];
        const bool high = pin.IsHigh();
        if (high == (pin.ScratchState != 0)) continue;
        Put(LibadxDispId::DigitalOutLine, {2, n, high});
        pin.ScratchState = high ? 1 : 0;
    }
}

// ===================================================================================== board

TAD16f::TAD16f() {
    IsLegacy = true;
    Name = "USB-AD16f";
    SetPraefix("AD16f-");
    // The accessors AIn, AOut, DIn and DOut rely on this order.
    SubPorts.push_back(std::make_unique<TAinPort>());
    SubPorts.push_back(std::make_unique<TAoutPort>());
    SubPorts.push_back(std::make_unique<TDinPort>());
    SubPorts.push_back(std::make_unique<TDoutPort>());
    BuildPinTable();
}

void RegisterAD16fDriver() { RegisterClass<TAD16f>(); }

}  // namespace nemrix
