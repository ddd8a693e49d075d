#pragma once
// TADS12: the ELV ADS12 converter module (eight 12-bit channels) on a COM port, by the register
// road. Lines: clock = modem control bit 1 (RTS), data to the chip = bit 0 (DTR), chip select =
// the break bit of the line control (released: line control or 40, selected: line control and B0),
// data from the chip = CTS inverted. Every step reads all eight channels: the channel's control
// byte goes out, 2 ms pass (the circuit steps), sixteen clocks with spin waits of 0.001 ms bring
// twelve result bits and four zeros in; a one among the last four marks over range (10000, which
// reads 10.0 on the pin). The channel starts at 0 with every run; nothing is touched while the
// base address is below a card's. The protocol is shared with the line road (Io_ads12_API).
// Record: the driver record.
#include <cstdint>
#include <functional>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

// The chip's control byte of channel c: 8E, CE, 9E, DE, AE, EE, BE, FE for c = 0 .. 7.
uint8_t Ads12ControlByte(int channel);
// The pins "Kanal 0" .. "Kanal 7", IN0 .. IN7, 0.0 .. 4.095 over 0 .. 4095.
void AddAds12Pins(TIOPort& port);
// The over-range count.
inline constexpr uint16_t kAds12OverRange = 10000;
// The chip's control byte of the channel: select cycle, eight bits, release.
void Ads12SendControl(TModemLines& lines, int channel);
// Sixteen clocks in; the waits go through the port.
uint16_t Ads12ReadResult(TModemLines& lines, TIOPort& port);
// The eight channels of one step; present() is asked before each channel and after each wait,
// and the step ends when it answers false.
void Ads12Step(TIOPort& port, TModemLines& lines, uint8_t& channel, const std::function<bool()>& present);

class TADS12AInPort : public TAInPort {
    NEMRIX_CLASS(TADS12AInPort, TAInPort)

public:
    TADS12AInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint8_t Channel = 0;
};

class TADS12 : public TComRegisterInterface {
    NEMRIX_CLASS(TADS12, TComRegisterInterface)

public:
    TADS12();
    TADS12AInPort& Port() const { return static_cast<TADS12AInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

// "ADS 12 AD-Wandler" in the current language.
std::string Ads12Name();

void RegisterAds12();

}  // namespace nemrix
