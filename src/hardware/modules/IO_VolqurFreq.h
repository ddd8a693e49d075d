#pragma once
// TVolqurFreq: the Kivra FREQ module, a frequency counter and three generators with A/D channels
// and digital ports (family conventions in VolqurCommon.h).
//
// The step alternates: when no reply is awaited it sends the 10-byte request (when one is due),
// otherwise it checks, at most every 15 ms on the performance counter, whether the 33-byte reply
// is complete and takes it. It never waits. There is no reply time-out: a module that does not
// answer leaves the driver awaiting until the next run start, and the pins keep their values.
//
// Request: 0 outputs (bits 3..7: B2, B3, B5, D3, D6) and gate (bits 0..2); 1 CP1; 2 CP3; 3 mode
// (bits 0..2 SC1, 3 counter reset once |RES has fallen, 4..5 MD1, 6..7 TB2); 4..5 TH2 and 6..7 TL2
// little-endian; 8 flags (0 option B0, 1 option B1, 2 option B4, 3 CT2 high, 4 trigger once |TG2 has
// fallen, 5 EC1 not high, 6 option D7, 7 output D7 high); 9 the reference code.
// Reply: A, B, C, N (unsigned 32-bit little-endian), ports B, C, D, gate value G, six A/D readings
// (16-bit little-endian), one unused byte.
//
// Record (after the driver record): Integer COM number, Booleans options B0, B4, B1, D7, Integers
// request delay, reference source, reference mV.
#include <array>
#include <cstdint>

#include "hardware/modules/VolqurCommon.h"

namespace nemrix {

// "Zähler": F, T, TE, CNT from the module; GT (gate select) and |RES to it.
class TCounterPort : public TSerialPort {
    NEMRIX_CLASS(TCounterPort, TSerialPort)
public:
    enum : int { kF, kT, kTE, kCNT, kGT, kRES };
    TCounterPort();
};

class TADPort : public TVolqurADPort {
    NEMRIX_CLASS(TADPort, TVolqurADPort)
public:
    TADPort() : TVolqurADPort(1.1L) {}
};

// "Digital OUT": B2, B3, B5, D3, D6, D7.
class TDOPort : public TSerialPort {
    NEMRIX_CLASS(TDOPort, TSerialPort)
public:
    enum : int { kD7 = 5 };
    TDOPort();
};

// "Generator 1 @D6".
class TGEN1Port : public TSerialPort {
    NEMRIX_CLASS(TGEN1Port, TSerialPort)
public:
    enum : int { kSC1, kMD1, kCP1, kEC1, kF1, kPW1 };
    TGEN1Port();
};

// "Generator 2 @D3 Pulse".
class TGEN2Port : public TSerialPort {
    NEMRIX_CLASS(TGEN2Port, TSerialPort)
public:
    enum : int { kTB2, kTH2, kTL2, kCT2, kTG2, kTimeHigh, kTimeLow, kPW2 };
    TGEN2Port();
};

// "Generator 3 @B3) 72KHz PWM".
class TGEN3Port : public TSerialPort {
    NEMRIX_CLASS(TGEN3Port, TSerialPort)
public:
    enum : int { kCP3, kPW3 };
    TGEN3Port();
};

class TVolqurFreq : public TVolqurInterface {
    NEMRIX_CLASS(TVolqurFreq, TVolqurInterface)

public:
    static constexpr int kRequestSize = 10;
    static constexpr int kReplySize = 33;
    static constexpr int kCheckIntervalMs = 15;
    static constexpr long double kTimerClock = 18432000.0L;
    static constexpr int kDelayRowWidth = 90;

    TVolqurFreq();

    TCounterPort& Counter() const { return static_cast<TCounterPort&>(*SubPorts[0]); }
    TADPort& AD() const { return static_cast<TADPort&>(*SubPorts[1]); }
    // Read ports B, C, D for index 0..2.
    TVOLQUR_DigitalPort& ReadPort(int index) const {
        return static_cast<TVOLQUR_DigitalPort&>(*SubPorts[static_cast<std::size_t>(2 + index)]);
    }
    TDOPort& DigitalOut() const { return static_cast<TDOPort&>(*SubPorts[5]); }
    TGEN1Port& Gen1() const { return static_cast<TGEN1Port&>(*SubPorts[6]); }
    TGEN2Port& Gen2() const { return static_cast<TGEN2Port&>(*SubPorts[7]); }
    TGEN3Port& Gen3() const { return static_cast<TGEN3Port&>(*SubPorts[8]); }

    // The four options, in record order.
    bool OptionB0 = false;  // "B0 = RESET input (Counter)"
    bool OptionB4 = false;  // "B4 = ENABLE input (Counter) "
    bool OptionB1 = false;  // "B1 = SYNC/TRG input (Generator 2)"
    bool OptionD7 = false;  // "D7 = CLOCK output (Gate)"
    std::array<uint8_t, kRequestSize> Request{};
    std::array<uint8_t, kReplySize> Reply{};
    int32_t LastGate = 0;
    int64_t LastCheck = 0;

    // Builds and writes the request when one is due, then sets the computed generator pins.
    virtual void SendRequest();
    // Takes the reply when it is complete (checked at most every 15 ms).
    void ReadReply();
    // Generator 1's frequency for the given clock, by the mode and compare value just sent.
    long double GeneratorFrequency(long double clock) const;
    // x to the significant digits that its magnitude and the gate value G give.
    static long double RoundFrequency(int gate, long double x);

    void MachEsJetzt() override;
    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    void BuildRequest();
    void SetGeneratorPins();
    void ReadRecord(QIODevice* stream, TReader& reader);
};

void RegisterVolqurFreq();

}  // namespace nemrix
