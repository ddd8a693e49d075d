#pragma once
// TUAD8: the ELV UAD8 USB converter, 8 analogue inputs AD0..AD7 of 0..2.5 V, an FTDI converter
// reached through FTDI's "FTD2XX.dll" (D2xxBinding, LoadELVUAD8Library). Device number n opens the
// n-th attached device described "ELV USB-AD-Wandler", by its index.
//
// Run start (38400 8E1) sends STX 'k' '/' ETX. Then the driver alternates: a request STX, the
// channel digit 1..8, ETX; and the collection of what has arrived (at most 90 bytes per visit,
// zero bytes dropped). A reply longer than five characters is taken (STX first, ETX sixth: the four
// characters between as a decimal number / 1000 on the channel's pin; a reply whose four
// characters are no decimal number leaves the pin as it was), cleared, and the channel advances.
//
// Without the library the driver shows the driver-required message at run start and when its
// property page is built, and stays idle.
//
// Record: the driver record only. Settings: "Name", "Device" (4 hex digits).
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// STX, the channel's digit, ETX.
std::vector<uint8_t> Uad8Request(int channel);
// The value of a reply of STX, four decimal digits, ETX (more characters may follow): true and the
// digits / 1000.
bool ParseUad8Reply(const std::string& reply, long double& value);

class TUAD8AINPort : public TIOPort {
    NEMRIX_CLASS(TUAD8AINPort, TIOPort)
public:
    TUAD8AINPort();
};

class TUAD8 : public TIOInterface {
    NEMRIX_CLASS(TUAD8, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr const char* kDescription = "ELV USB-AD-Wandler";
    static constexpr int kRowWidth = 130;
    static constexpr uint32_t kMaxRead = 90;

    TUAD8();

    TUAD8AINPort& Inputs() const { return static_cast<TUAD8AINPort&>(*SubPorts[0]); }

    int DeviceNumber() const { return BaseAddress; }
    void* Handle = nullptr;
    bool IsOpen = false;
    bool Reading = false;
    std::string Reply;
    int Channel = 1;  // 1..8
    // The property page's device list, made once while the library is loaded.
    std::vector<std::string> DeviceList;

    // The D2XX indexes of the attached UAD8 modules (empty without the library).
    std::vector<uint32_t> FindModules() const;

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

void RegisterUAD8();

}  // namespace nemrix
