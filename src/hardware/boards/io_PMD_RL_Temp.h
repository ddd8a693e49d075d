#pragma once
// The RedLab thermocouple modules through the Universal Library (DLL_cbw32, PMDCommon): "RedLab
// TEMP / TC" (also sold as RL5201 and RL5203) with 8 thermocouple channels, 2 cold-junction sensors
// and 8 digital lines, and "RL TEMP/TC-AI" with 4 thermocouple channels, one cold-junction sensor,
// 4 voltage inputs, 8 digital lines and a counter.
//
// Temperatures and voltages are read at most once a second, the first time one second after the
// run start. Per pin (Option2 holds its kind: 0 voltage, 1 digital line, 2 temperature) the user
// chooses the unit and the filter of a temperature (Options[0]: 0 Celsius, 1 Fahrenheit, 2 Kelvin;
// Options[1]: 0, or 1024 with the filter) and the direction of a line; a voltage's range is set in
// the vendor's configuration program. Output lines and the counter reset keep their last levels
// from one run to the next, so a level equal to the last one is not written again.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/PMDCommon.h"

namespace nemrix {

// The pin kinds of these modules (Option2).
namespace rl_kind {
constexpr uint8_t kVoltage = 0;
constexpr uint8_t kLine = TULLinePort::kLineKind;
constexpr uint8_t kTemperature = 2;
constexpr uint8_t kCounter = 3;  // the counter's pins: no settings of their own
}  // namespace rl_kind

// A port whose pins are read at most once a second, the first time one second after the run start
// (tick counts; one that went back because it wrapped starts the second anew). No wait.
class TRLSecondPort : public TULPort {
    NEMRIX_CLASS(TRLSecondPort, TULPort)
public:
    void MachEsJetzt() override;
    void SimStart() override;

    uint32_t LastReading = 0;  // tick count

protected:
    // One reading of pin i.
    virtual void ReadPin(int index, TPin& pin) = 0;
};

// T0..: "cbTIn" with the pin's unit and filter; the cold-junction pins at the end of the list read
// channels 128, 129.
class TPMD_Temp_Temp : public TRLSecondPort {
    NEMRIX_CLASS(TPMD_Temp_Temp, TRLSecondPort)
public:
    static constexpr int32_t kFilterOption = 1024;
    static constexpr int32_t kFirstColdJunction = 128;

    TPMD_Temp_Temp() : TPMD_Temp_Temp(8, 2) {}
    // Every pin reads back as a temperature, whatever the record holds.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // The library's channel of pin i: i, or 128 + j for the j-th cold-junction pin.
    int32_t Channel(int index) const;
    static const std::vector<std::string>& ScaleTexts();

    int ColdJunctionPins = 2;

protected:
    TPMD_Temp_Temp(int thermocouples, int coldJunctions);
    void ReadPin(int index, TPin& pin) override;
};

// 4 thermocouple channels and one cold-junction sensor "CJC".
class TPMD_Temp_Temp4 : public TPMD_Temp_Temp {
    NEMRIX_CLASS(TPMD_Temp_Temp4, TPMD_Temp_Temp)
public:
    TPMD_Temp_Temp4() : TPMD_Temp_Temp(4, 1) {}
};

// V0..V3: "cbVIn" in volts (the range is the one the vendor's configuration program set).
class TPMD_Temp_AIN : public TRLSecondPort {
    NEMRIX_CLASS(TPMD_Temp_AIN, TRLSecondPort)
public:
    TPMD_Temp_AIN();

protected:
    void ReadPin(int index, TPin& pin) override;
};

// IO0..IO7 under the heading "Digital IO".
class TPMD_Temp_PortA : public TULLinePort {
    NEMRIX_CLASS(TPMD_Temp_PortA, TULLinePort)
public:
    TPMD_Temp_PortA() : TULLinePort("Digital IO", "IO") {}
};

// "CNT" (counter 1, unsigned 32-bit) and "|RST": a falling edge of "|RST" resets the counter. The
// last level of "|RST" is its pin's ScratchState, low when made.
class TPMD_Temp_Counter : public TULPort {
    NEMRIX_CLASS(TPMD_Temp_Counter, TULPort)
public:
    TPMD_Temp_Counter();
    void MachEsJetzt() override;
};

// "RedLab TEMP / TC": temperatures and digital lines.
class TPMD_Temp : public TULBoard {
    NEMRIX_CLASS(TPMD_Temp, TULBoard)
public:
    TPMD_Temp() : TPMD_Temp("RedLab TEMP / TC", true) {}

    TPMD_Temp_Temp& TempPort() const { return static_cast<TPMD_Temp_Temp&>(*SubPorts[0]); }
    TULLinePort& LinePort() const { return *lines_; }

    std::string Praefix() const override { return "RLTEMP-"; }
    // The pin editor's pin: its unit and filter, its direction, or the note that a voltage is set
    // up in the vendor's configuration program.
    void PinDialog(TPin& pin);

protected:
    // With `standardPorts` the temperatures and the lines; otherwise the module adds its own.
    TPMD_Temp(const std::string& name, bool standardPorts);
    // After the ports are added: which is the line port, board 0, ports, pin table.
    void FinishModule(TULLinePort& lines);
    void ApplyBoardConfig() override;
    void AddOwnRows() override { InstallPinHandler(); }
    void InstallPinHandler() override;

private:
    TULLinePort* lines_ = nullptr;
};

class TPMD_RL5201 : public TPMD_Temp {
    NEMRIX_CLASS(TPMD_RL5201, TPMD_Temp)
public:
    TPMD_RL5201() : TPMD_Temp("RedLab RL5201", true) {}
};

class TPMD_RL5203 : public TPMD_Temp {
    NEMRIX_CLASS(TPMD_RL5203, TPMD_Temp)
public:
    TPMD_RL5203() : TPMD_Temp("RedLab RL5203", true) {}
};

// "RL TEMP/TC-AI": temperatures, voltages, digital lines, counter.
class TPMD_RLTempAI : public TPMD_Temp {
    NEMRIX_CLASS(TPMD_RLTempAI, TPMD_Temp)
public:
    TPMD_RLTempAI();

    TPMD_Temp_AIN& VoltagePort() const { return static_cast<TPMD_Temp_AIN&>(*SubPorts[1]); }
    TPMD_Temp_Counter& CounterPort() const { return static_cast<TPMD_Temp_Counter&>(*SubPorts[3]); }
};

void RegisterPMDTempDrivers();

}  // namespace nemrix
