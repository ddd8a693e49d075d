#pragma once
// The Deditec DELIB drivers' family base and the digital-input driver.
//
// Each DELIB driver performs one library function on one channel of one module, reached through
// the vendor library "delib.dll" (DLL_DEDITEC_DELIB). The module type (an index of the library's
// module list, 0 = none), the module number, the channel and, for analog channels, the range mode
// are chosen in the dialog. All DELIB devices of a run share one turn: each call of a device's
// step serves the next device of the run list, and nothing is served while the device served last
// still waits in its request delay, so only one of them talks to the library at a time. A port
// waits its request delay (kept in the eighth option integer of its first pin, so it travels with
// the pin records) after each access.
//
// Without the library the dialog and every run start warn "DELIB"; the devices then do nothing.
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// The library's mode code of a range mode index (0 for an unknown index).
uint32_t DelibRangeModeCode(int rangeIndex);
// The range a written value of the range mode is held to (0 .. 10 for an unknown index).
void DelibRangeClamp(int rangeIndex, float& low, float& high);
// "0 = Kein" .. "32 = Reserved" (the first in the current language).
std::vector<std::string> DelibModuleList();
// "0V...10V" .. "0-50mA".
const std::vector<std::string>& DelibRangeList();

class TDEDITECPort : public TIOPort {
    NEMRIX_CLASS(TDEDITECPort, TIOPort)

public:
    static constexpr int kDelayOption = 7;  // the option integer of the first pin holding the delay
    static constexpr int32_t kDefaultDelayMs = 5;

    uint32_t Handle = 0;  // the module's handle, 0 while it is not open
    uint8_t FunctionIndex = 0;
    int32_t Channel = 0;
    int32_t RangeIndex = 0;

    // The request delay in milliseconds (0 without pins).
    int32_t RequestDelay() const;
    void SetRequestDelay(int32_t ms);
    // Replaces the pins by `count` new ones, keeping the request delay (the default delay when
    // the port had no pins).
    void RebuildPins(int count);

protected:
    explicit TDEDITECPort(int32_t defaultDelayMs = kDefaultDelayMs) : defaultDelay_(defaultDelayMs) {}
    // Appends pin n (from 1).
    virtual void AddPortPin(int n) = 0;
    // The port may call the library: it runs, the module is open and the library is there.
    bool Serving() const;
    // The wait after an access.
    void WaitRequestDelay() { Delay(static_cast<double>(RequestDelay())); }

private:
    int32_t defaultDelay_;
};

class TDEDITECInterface : public TIOInterface {
    NEMRIX_CLASS(TDEDITECInterface, TIOInterface)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int kHelpContext = 36011;

    ~TDEDITECInterface() override;

    int32_t ModuleId = 0;      // index of the module list, 0 = none
    int32_t ModuleNumber = 0;  // "DevNo"
    uint8_t FunctionIndex = 0;
    int32_t DialogFunction = 0;
    uint32_t Handle = 0;
    int32_t DialogDelay = 0;  // the request delay row

    TDEDITECPort& Port() const { return static_cast<TDEDITECPort&>(*SubPorts.at(0)); }
    // Loads the library; when it is missing or lacks an entry the driver calls, the
    // driver-required warning "DELIB" (with the file and the entries it lacks).
    bool LoadDriver();
    // The library's entries the driver calls with its present function.
    std::vector<std::string> CalledEntries() const;
    // The function names of the driver (empty: none).
    virtual const std::vector<std::string>& Functions() const;
    // The pins of function `index`.
    virtual int FunctionPinCount(int index) const;
    // Takes the function index over; the pins are rebuilt when their count changes.
    void ApplyFunction(int index);

    // The shared turn of all DELIB devices.
    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    // Warns when the library is missing; the dialog opens anyway.
    int RunConfigDialog() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    // "Name" and "Device" (the module number as 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override { return "DELIB"; }
    std::string BiboName() const override { return biboName_; }
    std::string Beschriftung() const override { return "DELIB"; }

protected:
    // What the dialog shows beyond the common rows.
    struct TPage {
        const char* Heading;  // the leading heading, or null
        bool Channel;
        bool Mode;
        bool Timeout;
        int Width;
    };
    TDEDITECInterface(const char* name, std::string biboName);
    // Adds the port and applies the default function.
    void FinishPort(std::unique_ptr<TDEDITECPort> port, int defaultFunction);
    void AddRows(const TPage& page);
    // The Integers after the base record: module id, module number, then function index and
    // channel (and the range mode index with `withRange_`), or the timeout (timeout driver).
    void WriteFields(TWriter& writer);
    void ReadFields(TReader& reader);
    bool withRange_ = false;
    // The run start of the driver's port after the module opened (handle not 0).
    virtual void StartModule() {}
    // The entries the driver calls beyond opening and closing the module.
    virtual std::vector<std::string> OwnEntries() const = 0;
    // Bound to the timeout row of the timeout driver.
    int32_t* timeoutField_ = nullptr;

private:
    void ReadRecord(QIODevice* stream, TReader& reader);

    std::string biboName_;
    std::vector<std::string> moduleList_;
};

// The devices of the current run in turn order.
std::vector<TDEDITECInterface*>& DelibRunList();

// "DIN": 1, 8, 16, 32 or 32 pins by function, IN1 .. INn; bit i of the reading is pin i.
class TDEDITEC_DINPort : public TDEDITECPort {
    NEMRIX_CLASS(TDEDITEC_DINPort, TDEDITECPort)
public:
    TDEDITEC_DINPort();
    void MachEsJetzt() override;

protected:
    void AddPortPin(int n) override;
};

class TDEDITEC_ReadDI : public TDEDITECInterface {
    NEMRIX_CLASS(TDEDITEC_ReadDI, TDEDITECInterface)
public:
    TDEDITEC_ReadDI();
    const std::vector<std::string>& Functions() const override;
    int FunctionPinCount(int index) const override;
    std::vector<std::string> OwnEntries() const override;
    void getKonfigData() override;
};

// Registers the five DELIB drivers for streaming and the palette.
void RegisterDelibDrivers();

}  // namespace nemrix
