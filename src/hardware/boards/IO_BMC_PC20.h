#pragma once
// TBMC_PC20: the BMC PC16 and PC20 boards through their device control: 16 analog inputs (range
// chosen by jumper and told to the control), 2 analog outputs and 32 digital lines in four groups
// of 8 whose direction is chosen per group.
//
// Device number 0 means the board is not started. Every port step waits 0.1 ms first (the circuit
// keeps stepping), and every output is written in every step.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/DeviceControlCommon.h"

namespace nemrix {

inline constexpr const char* kPC20ClassId = "{E827D883-C8F2-11CF-BC1A-0080489D4CB5}";

namespace PC20DispId {
inline constexpr int CardId = 2;
inline constexpr int AnalogIn = 3;        // get (channel: 16-bit) → Double
inline constexpr int AnalogOut = 4;       // put (channel: 16-bit, value: Double)
inline constexpr int Digital = 5;         // get (pin: 16-bit) → Integer; put (pin, value: Integer)
inline constexpr int Dir_Pin01to08 = 6;   // .. 9 for Dir_Pin25to32: 0 input, 1 output
inline constexpr int AnalogInRange = 10;  // 0 .. 3: 10 V, 5 V, 2 V, 1 V
}  // namespace PC20DispId

// A port of the board; Karte is the board's control (null: the port does nothing).
class TBMC_PC20Port : public TControlPort {
    NEMRIX_CLASS(TBMC_PC20Port, TControlPort)
public:
    static constexpr double kWaitMs = 0.1;

protected:
    // The port may call the control, after its wait.
    bool Begin();
};

class TBMC_PC20_AInPort : public TBMC_PC20Port {
    NEMRIX_CLASS(TBMC_PC20_AInPort, TBMC_PC20Port)
public:
    TBMC_PC20_AInPort();
    void MachEsJetzt() override;
};

class TBMC_PC20_AOutPort : public TBMC_PC20Port {
    NEMRIX_CLASS(TBMC_PC20_AOutPort, TBMC_PC20Port)
public:
    TBMC_PC20_AOutPort();
    void MachEsJetzt() override;
};

// A group of 8 digital lines first .. first + 7, an input at construction.
class TBMC_PC20_DigitalPort : public TBMC_PC20Port {
    NEMRIX_CLASS(TBMC_PC20_DigitalPort, TBMC_PC20Port)
public:
    void MachEsJetzt() override;
    int FirstLine() const { return first_; }

protected:
    explicit TBMC_PC20_DigitalPort(int first);

private:
    int first_;
};

class TBMC_PC20_Digital1bis8 : public TBMC_PC20_DigitalPort {
    NEMRIX_CLASS(TBMC_PC20_Digital1bis8, TBMC_PC20_DigitalPort)
public:
    TBMC_PC20_Digital1bis8() : TBMC_PC20_DigitalPort(1) {}
};

class TBMC_PC20_Digital9bis16 : public TBMC_PC20_DigitalPort {
    NEMRIX_CLASS(TBMC_PC20_Digital9bis16, TBMC_PC20_DigitalPort)
public:
    TBMC_PC20_Digital9bis16() : TBMC_PC20_DigitalPort(9) {}
};

class TBMC_PC20_Digital17bis24 : public TBMC_PC20_DigitalPort {
    NEMRIX_CLASS(TBMC_PC20_Digital17bis24, TBMC_PC20_DigitalPort)
public:
    TBMC_PC20_Digital17bis24() : TBMC_PC20_DigitalPort(17) {}
};

class TBMC_PC20_Digital25bis32 : public TBMC_PC20_DigitalPort {
    NEMRIX_CLASS(TBMC_PC20_Digital25bis32, TBMC_PC20_DigitalPort)
public:
    TBMC_PC20_Digital25bis32() : TBMC_PC20_DigitalPort(25) {}
};

class TBMC_PC20 : public TControlBoard {
    NEMRIX_CLASS(TBMC_PC20, TControlBoard)

public:
    TBMC_PC20();

    TBMC_PC20_AInPort& AIn() const { return PortAt<TBMC_PC20_AInPort>(0); }
    TBMC_PC20_AOutPort& AOut() const { return PortAt<TBMC_PC20_AOutPort>(1); }
    // Group 0 .. 3 (lines 1..8 .. 25..32).
    TBMC_PC20_DigitalPort& Digital(int group) const {
        return PortAt<TBMC_PC20_DigitalPort>(2 + static_cast<std::size_t>(group));
    }

    // The analog input range (0 .. 3).
    int32_t RangeIndex = 0;

    // The device number and the control to every port.
    void UpdatePorts() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;

    // The dialog's copies of the range and of the groups' directions (0 input, 1 output).
    int DialogRange = 0;
    int DialogDirections[4] = {};

private:
    bool directionRowsShown_ = false;
};

void RegisterPC20Driver();

}  // namespace nemrix
