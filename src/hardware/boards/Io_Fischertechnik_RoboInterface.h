#pragma once
// TRoboInterface: the fischertechnik ROBO Interface (93293) on USB through the vendor library
// (DLL_FtLib). Up to three extension modules hang on it (inputs E9 .. E32, outputs O9 .. O32).
// The library exchanges a transfer area with the interface in the background; the ports only read
// and write bytes at fixed offsets of that area, once per board step:
//   inputs E1 .. E32 bytes 0..3, outputs O1 .. O32 bytes 64..67, analog words 16 + 2i (AX, AY,
//   A1, A2, AZ, AV, D1, D2, the extensions' AX, DS1, DS2, Res1..Res3), the IR control byte 14
//   (T0 .. T3, C), timer words 48 + 2i, PWM levels 0..7 in bytes 80 + i.
//
// The device number (1..n among the interfaces found, 0 none) is the base address. The run start
// opens the n-th interface, sets its distance-sensor mode, starts the transfer and hands the area's
// address to the ports; an interface that does not open, or a library that gives no area, leaves
// the device idle without a message. A missing library (or one without an entry the driver calls)
// gives the driver-required warning at the dialog (which then does not open) and at every start.
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// A port that reads or writes the transfer area at its offset.
class TRoboInterfacePort : public TIOPort {
    NEMRIX_CLASS(TRoboInterfacePort, TIOPort)
public:
    uint8_t* Area = nullptr;  // the transfer area, null while none
    uint16_t Offset = 0;

protected:
    // Caption and offset; the pins follow.
    void Setup(const std::string& caption, uint16_t offset);
    uint8_t Byte(int at) const { return Area[Offset + at]; }
    uint16_t Word(int at) const { return static_cast<uint16_t>(Area[Offset + at] + 256 * Area[Offset + at + 1]); }
};

// E<8(n-1)+1> .. E<8n> from byte n - 1 (n = 1 the interface, 2..4 the extensions).
class TRoboInterfaceDINPort : public TRoboInterfacePort {
    NEMRIX_CLASS(TRoboInterfaceDINPort, TRoboInterfacePort)
public:
    TRoboInterfaceDINPort() = default;
    explicit TRoboInterfaceDINPort(int n);
    void MachEsJetzt() override;
};

// O<8(n-1)+1> .. O<8n> into byte 63 + n.
class TRoboInterfaceDOUTPort : public TRoboInterfacePort {
    NEMRIX_CLASS(TRoboInterfaceDOUTPort, TRoboInterfacePort)
public:
    TRoboInterfaceDOUTPort() = default;
    explicit TRoboInterfaceDOUTPort(int n);
    void MachEsJetzt() override;
};

// The 16 analog words from offset 16 (raw 0..1023 onto each pin's range).
class TRoboInterfaceAINPort : public TRoboInterfacePort {
    NEMRIX_CLASS(TRoboInterfaceAINPort, TRoboInterfacePort)
public:
    TRoboInterfaceAINPort();
    void MachEsJetzt() override;
};

// T0 .. T3 and C from bits 0..4 of byte 14.
class TRoboInterfaceRFPort : public TRoboInterfacePort {
    NEMRIX_CLASS(TRoboInterfaceRFPort, TRoboInterfacePort)
public:
    TRoboInterfaceRFPort();
    void MachEsJetzt() override;
};

// PW1 .. PW32 (0..100) as levels 0..7 into bytes 80..111.
class TRoboInterfacePWMPort : public TRoboInterfacePort {
    NEMRIX_CLASS(TRoboInterfacePWMPort, TRoboInterfacePort)
public:
    TRoboInterfacePWMPort();
    void MachEsJetzt() override;
    // v limited to 0..100, then v * 7 / 100 to the nearest level (halves to even).
    static uint8_t Level(long double v);
};

// The six timer counters from offset 48, unscaled.
class TRoboInterfaceTimerPort : public TRoboInterfacePort {
    NEMRIX_CLASS(TRoboInterfaceTimerPort, TRoboInterfacePort)
public:
    TRoboInterfaceTimerPort();
    void MachEsJetzt() override;
};

class TRoboInterface : public TIOInterface {
    NEMRIX_CLASS(TRoboInterface, TIOInterface)
public:
    TRoboInterface();

    // Loads the library; missing: the driver-required warning with the name, false.
    bool CheckLibrary();
    void SimStart() override;
    void SimStop() override;
    // Every port's step, only while the interface is open.
    void MachEsJetzt() override;
    // The base's update, then the transfer area to every port.
    void UpdatePorts() override;
    // Without the library: the cancel result (2), no dialog.
    int RunConfigDialog() override;
    // "Gerät" drop-down over "Kein" and "Interface #n-<long name>".
    void getKonfigData() override;
    void ApplyConfig() override;
    // "Name" and "Device" (the device number, 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    void* Handle = nullptr;
    uint8_t* Area = nullptr;
    bool Opened = false;
    std::vector<std::string> DeviceNames;
};

// Registers the ROBO Interface driver for streaming and the palette.
void RegisterRoboInterfaceDriver();

}  // namespace nemrix
