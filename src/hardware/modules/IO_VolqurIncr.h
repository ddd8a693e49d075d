#pragma once
// TVOLQUR_Incr: the Kivra Trenlo module, three 32-bit and three 16-bit incremental counters
// (CN1..CN3, Z1..Z3) with ports B, C and D (family conventions in VolqurCommon.h).
//
// When no reply is awaited the step sends one 5-byte command (the code, then a signed 32-bit
// little-endian value), the first that applies in this order:
//   |RST of counter 0..5 fallen          "A".."F"
//   |LD of counter 0..5 fallen           "G".."L", the counter's write pin as value
//   data-direction byte changed          "Z", the inverted direction mask of port D (pins D2..D7)
//   port-D byte changed                  "Y", the write mask of port D
//   FREQ pin changed                     "X", its low 8 bits
//   none, and a request is due           a poll, code 0 with zero value bytes
// An edge not taken stays pending for a later step. Reply (21 bytes): ports B, C, D; CN1..CN3
// signed 32-bit, Z1..Z3 signed 16-bit, little-endian. No reply time-out.
//
// Run start marks the data-direction and port-D bytes as unsent, so that both go out first.
// A newly made driver reports no input pins: the hosting component takes them with the first
// property edit or record read.
//
// Record (after the driver record): the COM number as one raw byte, Integer request delay.
#include <cstdint>
#include <string>

#include "hardware/modules/VolqurCommon.h"

namespace nemrix {

// "Counter CN1" .. "Counter Z3": count (read), count (write), |LD, |RST.
class TVOLQUR_IncrCounterPort : public TSerialPort {
    NEMRIX_CLASS(TVOLQUR_IncrCounterPort, TSerialPort)
public:
    enum : int { kCount, kLoadValue, kLoad, kReset };
    // Code 1..3 makes CN1..CN3, 4..6 Z1..Z3.
    explicit TVOLQUR_IncrCounterPort(int code = 1);
    int Code = 1;
};

class TVOLQUR_Incr : public TVolqurInterface {
    NEMRIX_CLASS(TVOLQUR_Incr, TVolqurInterface)

public:
    static constexpr int kCounters = 6;
    static constexpr int kCommandSize = 5;
    static constexpr int kReplySize = 21;
    static constexpr int kDelayRowWidth = 120;
    static constexpr int kFreqPin = 6;  // in write port D

    TVOLQUR_Incr();

    TVOLQUR_IncrCounterPort& CounterPort(int index) const {
        return static_cast<TVOLQUR_IncrCounterPort&>(*SubPorts[static_cast<std::size_t>(index)]);
    }
    // Read ports B, C, D for index 0..2.
    TVOLQUR_DigitalPort& ReadPort(int index) const { return Digital(kCounters + index); }
    TVOLQUR_DigitalPort& WritePortD() const { return Digital(kCounters + 3); }
    TVOLQUR_DigitalPort& DirectionPortD() const { return Digital(kCounters + 4); }

    // The values last sent with "Z", "Y" and "X"; the first two count as unsent after run start.
    uint8_t LastDirection = 0;
    uint8_t LastPortD = 0;
    uint8_t LastFreq = 0;
    bool DirectionUnsent = true;
    bool PortDUnsent = true;

    // The data-direction byte: the mask of pins D2..D7, inverted.
    uint8_t DirectionByte() const;

    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    // The data-direction and port-D bytes marked unsent.
    void ResetExchange() override;

private:
    TVOLQUR_DigitalPort& Digital(int index) const {
        return static_cast<TVOLQUR_DigitalPort&>(*SubPorts[static_cast<std::size_t>(index)]);
    }
    // The next command (code, value); false when none applies.
    bool PickCommand(uint8_t& code, int32_t& value);
    void TakeReply(const uint8_t* bytes);
};

void RegisterVolqurIncr();

}  // namespace nemrix
