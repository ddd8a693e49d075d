#pragma once
// TVoltcraft_Digi35CPU: the Voltcraft DIGI 35 CPU programmable supply on a COM port (9600 baud,
// 8N1, no line modes, no flow control). One control port with the component inputs U (0 .. 35 V),
// I (0 .. 2.5 A) and EN (keyboard enabled). What changed goes out in the board step: "V" with the
// three digits of 10 x U, "C" with those of 100 x I (each CR LF), "E\r" or "L\r" for the keyboard,
// each followed by a 75 ms wait. U and I are kept as given and limited only in what is sent; a
// value that is no number counts as 0.0. Run start drops RTS and DTR and sends everything; run
// stop enables the keyboard again ("E\r").
//
// Record: the driver record, then the COM number as one raw byte.
#include <optional>

#include "hardware/meters/SerialInstrument.h"

namespace nemrix {

// The three-digit text of x: the integer nearest to 10 x (halves to even), at least three digits.
std::string Digi35Digits(long double x);

class TDigi35ControlPort : public TInstrumentPort {
    NEMRIX_CLASS(TDigi35ControlPort, TInstrumentPort)

public:
    static constexpr double kWaitMs = 75;
    static constexpr long double kMaxVolts = 35.0L;
    static constexpr long double kMaxAmps = 2.5L;

    TDigi35ControlPort();
    void MachEsJetzt() override;
    // Forgets what was sent and, with a port, drops RTS and DTR and serves once.
    void SimStart() override;

private:
    std::optional<long double> volts_, amps_;
    std::optional<bool> keyboard_;
};

class TVoltcraft_Digi35CPU : public TSerialInstrument {
    NEMRIX_CLASS(TVoltcraft_Digi35CPU, TSerialInstrument)

public:
    // How long the run stop waits for "E\r" to leave before the port is purged and closed.
    static constexpr uint32_t kSendTimeoutMs = 100;

    TVoltcraft_Digi35CPU();
    TDigi35ControlPort& Control() const { return static_cast<TDigi35ControlPort&>(*SubPorts.at(0)); }

    void InitComPort(TCate& comm) override;
    void SimStop() override;
    std::string Praefix() const override { return "PS"; }
    std::string BiboName() const override { return "Voltcraft\rDIGI 35 CPU"; }
    std::string Beschriftung() const override { return "DIGI 35"; }
};

}  // namespace nemrix
