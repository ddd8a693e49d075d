#pragma once
// The Code Mercenaries IO-Warrior USB I/O chips through their library (DLL_IOWarrior): TWarrior
// for the IO-Warrior 24 and 40 (up to 4 ports of 8 bits), TWarrior56 for the IO-Warrior 56 (7
// ports). Every port has a write side W<d>.0 .. W<d>.7 (component inputs) and a read side
// R<d>.0 .. R<d>.7 (component outputs); the chips exchange whole port bytes in reports.
//
// The device number (1..n among the connected chips, 0 none) is the base address. The run start
// asks the library for that chip's handle and product id; the product id picks the report layout:
//   $1500 (IO-Warrior 40): 5 bytes, report id 0 and ports 0..3;
//   $1501, $1511, $1512 (IO-Warrior 24 and kin): 3 bytes, report id 0 and ports 0..1;
//   $1503 (IO-Warrior 56, TWarrior56 only): 8 bytes, report id 0 and ports 0..6.
// TWarrior writes its report only when the port bytes changed and reads nothing in the first step
// of a run; TWarrior56 writes every step. Reads do not block: a report that is not there leaves the
// read pins as they are, and a read side takes its byte only when the report read holds it. After
// the exchange the device waits 10 ms inside TIOPort::Delay on itself (with the first port's wait
// callback, so the circuit keeps stepping); TWarrior waits also for a chip of no known layout,
// TWarrior56 then does nothing at all. The chips stay open until the program ends.
//
// A missing library gives the driver-required warning when the dialog's device list is built and
// at every run start; the device then does not run.
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TWarriorDIOPort : public TIOPort {
    NEMRIX_CLASS(TWarriorDIOPort, TIOPort)
public:
    TWarriorDIOPort() = default;
    // Port d's write side (output) or read side (input), 8 pins.
    TWarriorDIOPort(int digit, bool write);
};

class TWarrior : public TIOInterface {
    NEMRIX_CLASS(TWarrior, TIOInterface)
public:
    static constexpr double kWaitMs = 10.0;

    TWarrior();

    // Loads the library; missing: the driver-required warning captioned with the name, false.
    bool LoadDriver();
    void SimStart() override;
    void MachEsJetzt() override;
    // "Gerät" drop-down over "Kein" and "IO-Warrior #n".
    void getKonfigData() override;
    void ApplyConfig() override;
    // "Name" and "Device" (the device number, 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    // Write side and read side of port d.
    TWarriorDIOPort& WritePort(int d) const { return *writePorts_[static_cast<std::size_t>(d)]; }
    TWarriorDIOPort& ReadPort(int d) const { return *readPorts_[static_cast<std::size_t>(d)]; }

    bool FirstStep = true;
    void* Handle = nullptr;
    uint16_t ProductId = 0;
    int64_t LastWritten = -1;
    // The dialog's device list (built on first use, kept for the object's life).
    std::vector<std::string> DeviceList;

protected:
    // Adds the write and read sides of ports first..last (write sides first).
    void AddPorts(int first, int last);
    // Writes the report of `count` ports (report id 0 first); true when written.
    void WriteReport(int count, bool always);
    // Reads a report of `count` ports without blocking and hands the bytes it holds to the read
    // sides.
    void ReadReport(int count);

    std::vector<TWarriorDIOPort*> writePorts_;
    std::vector<TWarriorDIOPort*> readPorts_;
    char report_[8] = {};
};

class TWarrior56 : public TWarrior {
    NEMRIX_CLASS(TWarrior56, TWarrior)
public:
    TWarrior56();
    void MachEsJetzt() override;
};

// Registers TWarrior and TWarrior56 for streaming and the palette.
void RegisterWarriorDrivers();

}  // namespace nemrix
