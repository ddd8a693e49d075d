#pragma once
// TUSBVEXO7: the maker's USB module with nine digital outputs on a CH341-type bridge, through its
// own library "UVEXO7DLL.dll". Whenever the outputs change, all of them are written in one
// CH341SetOutput, each high pin as the bit of the bridge line it is wired to; every step then waits
// 1 ms (the circuit keeps stepping meanwhile). The device index lives in the base-address word.
//
// Settings: "Name" and "Device" (the index as 4 hex digits). Record: the driver record only.
#include <array>

#include "hardware/modules/CH341Common.h"

namespace nemrix {

class TUSBVEXO7Port : public TIOPort {
    NEMRIX_CLASS(TUSBVEXO7Port, TIOPort)

public:
    static constexpr int kOutputs = 9;
    // The bridge line (bit of the data word) of each output.
    static constexpr std::array<int, kOutputs> kLines = {10, 13, 9, 11, 14, 8, 16, 15, 17};

    TUSBVEXO7Port();
    void MachEsJetzt() override;

    // The data word for the outputs as a pin mask (bit n = output n high).
    static uint32_t DataWord(uint32_t mask);

    uint32_t LastMask = 0;
};

class TUSBVEXO7 : public TCH341Device {
    NEMRIX_CLASS(TUSBVEXO7, TCH341Device)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    TUSBVEXO7();
    TUSBVEXO7Port& Port() const { return static_cast<TUSBVEXO7Port&>(*SubPorts[0]); }

    bool CheckLibrary() override;
    // The library is checked when the page is built and at run start only.
    int RunConfigDialog() override { return TIOInterface::RunConfigDialog(); }
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    // The last mask inverted, so that the first step writes.
    void BeforeStart() override;
    void OpenDevice() override;
    void CloseDevice() override;
};

void RegisterUSBVEXO7();

}  // namespace nemrix
