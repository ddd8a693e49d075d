#pragma once
// TMotech_LPS305: the MOTECH LPS-300 series dual laboratory supply on a COM port (2400 baud, 8N1).
//
// Two ports, served in turns, one per board step: the control port (11 component inputs: V1+,
// V2-, OE, I1+, I2-, TR1, TR2, VD3, VD5, BPE, LOW) sends what changed since it last sent it; the
// status port polls "VOUT1", "VOUT2" and "STATUS" in a round and reads the replies back into 13
// pins. Every command waits (TIOPort::Delay) while the circuit goes on; the turn passes only when
// the served port's step returns, and a step that finds the port of its turn waiting does nothing,
// so a nested step never talks to the supply. A value changed during a wait goes out at the next
// control turn.
//
// Numbers go out in the general format with 15 significant digits and "."; a magnitude below
// 0.00001 (not 0) in plain decimals with those digits; a number too large for plain decimals
// (1e15 and above), infinities and NaN as the empty parameter.
//
// Record: the driver record, then the COM number as one raw byte.
#include <optional>

#include "hardware/meters/SerialInstrument.h"

namespace nemrix {

// The parameter text of a number for the supply.
std::string MotechNumberText(long double value);

class TMotechControlPort : public TInstrumentPort {
    NEMRIX_CLASS(TMotechControlPort, TInstrumentPort)

public:
    static constexpr double kValueWaitMs = 100;
    static constexpr double kSwitchWaitMs = 80;

    TMotechControlPort();
    void MachEsJetzt() override;
    // Forgets what was sent (everything goes out again) and, with a port, serves once.
    void SimStart() override;

private:
    // Sends "<command> <number>\r" when the pin's value differs from the one last sent.
    void SendValue(int pin, std::optional<long double>& sent, const char* command);
    // Sends the command of a state when it differs from the one last sent; true when it was sent.
    bool SendState(int state, std::optional<int>& sent, const std::string& command, bool force = false);

    std::optional<long double> v1_, v2_, i1_, i2_;
    std::optional<int> output_, tracking_, digital_, beeper_, compensation_;
};

class TMotechStatusPort : public TInstrumentPort {
    NEMRIX_CLASS(TMotechStatusPort, TInstrumentPort)

public:
    static constexpr double kPollWaitMs = 150;

    TMotechStatusPort();
    void MachEsJetzt() override;
    void SimStart() override;

    int PollIndex() const { return index_; }
    bool Awaiting() const { return awaiting_; }

private:
    void Parse(const std::string& line);
    int index_ = 0;
    bool awaiting_ = false;
    TLineBuffer line_{'\r', true};
};

class TMotech_LPS305 : public TSerialInstrument {
    NEMRIX_CLASS(TMotech_LPS305, TSerialInstrument)

public:
    TMotech_LPS305();
    TMotechControlPort& Control() const { return static_cast<TMotechControlPort&>(*SubPorts.at(0)); }
    TMotechStatusPort& Status() const { return static_cast<TMotechStatusPort&>(*SubPorts.at(1)); }

    void MachEsJetzt() override;
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    std::string Praefix() const override { return "LPS"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    std::size_t turn_ = 0;  // the port served by the next step
};

}  // namespace nemrix
