#pragma once
// TUDA7: the ELV UDA 7 USB converter, 8 analog outputs DA0 .. DA7 of 0 .. 2.55 V in 10 mV steps,
// an FTDI converter reached through "FTD2XX.dll" (LoadELVUAD8Library). Board index n opens the
// n-th attached device described "ELV USB-DA-Wandler", by its index, at 19200 baud.
//
// One channel per board step, in turn: a channel whose value changed since it was last sent goes
// out as STX, the channel digit ("1" .. "8"; DAn is channel n + 1), the value byte (volts x 100,
// nearest, within 0 .. 255) and ETX; a value byte of 02, 03 or 05 travels as 05 and the byte + 10.
// Every channel is sent once after the start.
//
// Without the library the driver shows the driver-required message at its page (which then offers
// only "Kein"), at run start and at run stop, and stays idle.
//
// Record: the driver record only. Settings: "Name", "Device" (4 hex digits). GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// The message that sets a channel (1 .. 8) to the given volts.
std::vector<uint8_t> Uda7Message(int channel, long double volts);

class TUDA7AOutPort : public TIOPort {
    NEMRIX_CLASS(TUDA7AOutPort, TIOPort)
public:
    TUDA7AOutPort();
};

class TUDA7 : public TIOInterface {
    NEMRIX_CLASS(TUDA7, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr const char* kDescription = "ELV USB-DA-Wandler";
    static constexpr int kRowWidth = 130;

    TUDA7();

    TUDA7AOutPort& Outputs() const { return static_cast<TUDA7AOutPort&>(*SubPorts[0]); }

    int BoardIndex() const { return BaseAddress; }
    bool IsOpen = false;
    void* Handle = nullptr;
    // The property page's device list, made once while the library is loaded.
    std::vector<std::string> DeviceList;
    int Channel = 1;  // the channel of the last step, 1 .. 8
    std::vector<uint8_t> SendText;

    // Loads the library; without it the driver-required message, false.
    bool LibraryAvailable();

    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    bool deviceListBuilt_ = false;
};

void RegisterUDA7Driver();

}  // namespace nemrix
