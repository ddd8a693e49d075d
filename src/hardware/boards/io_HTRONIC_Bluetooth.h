#pragma once
// THTronic_BT_Modul: the H-TRONIC Bluetooth module on a (Bluetooth) COM port (9600 8N1, read and
// write time-outs 3000 ms): 8 analog inputs AIN0..AIN7 (12 bits, raw / 1000 V) and 8 digital
// outputs DO0..DO7. The analog port asks with "c09" for a 17-byte answer (channel n in bytes 2n
// and 2n + 1, (high and $0F) × 256 + low, byte 16 unused); the output port sends a change as
// "c19", the byte and its complement, and collects a 6-byte acknowledge. One waits for the
// other's answer: requests and commands never overlap. An answer more than 5 s late, or an error
// in a step, reconnects (stop, 100 ms, start); every start sends the outputs again.
//
// Record: the driver record, the COM number as one raw byte.
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

// An answer of a fixed length gathered across steps, with the time of its request.
struct THTronicAnswer {
    static constexpr uint32_t kLateMs = 5000;

    std::string Bytes;
    bool Awaiting = false;
    uint32_t Since = 0;  // tick count of the request
    bool Late = false;

    // Nothing awaited, nothing late, the time taken now.
    void Reset();
    // Awaits an answer from now on.
    void Await();
    // Takes what is missing of `length` bytes (more than 5000 ms after the request marks it
    // late first); true when the answer is whole (it is then still in Bytes).
    bool Collect(TCate& comm, std::size_t length);
    // Whole answer used: nothing awaited any more.
    void Done();
};

class THTronic_BT_ModulAInPort : public TSerialPort {
    NEMRIX_CLASS(THTronic_BT_ModulAInPort, TSerialPort)

public:
    static constexpr std::size_t kAnswerLength = 17;

    THTronic_BT_ModulAInPort();

    THTronicAnswer Answer;

    void SimStart() override;
    void MachEsJetzt() override;
};

class THTronic_BT_ModulDOutPort : public TSerialPort {
    NEMRIX_CLASS(THTronic_BT_ModulDOutPort, TSerialPort)

public:
    static constexpr std::size_t kAcknowledgeLength = 6;

    THTronic_BT_ModulDOutPort();

    THTronicAnswer Acknowledge;
    uint16_t LastSent = 0xFFFF;  // $FFFF from the run start on: the first step sends

    void SimStart() override;
    void MachEsJetzt() override;
};

class THTronic_BT_Modul : public TSerialInterface {
    NEMRIX_CLASS(THTronic_BT_Modul, TSerialInterface)

public:
    static constexpr uint32_t kTimeoutMs = 3000;
    static constexpr int kReconnectMs = 100;

    THTronic_BT_Modul();

    THTronic_BT_ModulAInPort& Inputs() const { return *inputs_; }
    // The output port; nullptr for a module without one.
    THTronic_BT_ModulDOutPort* Outputs() const { return outputs_; }

    // Stop, 100 ms, start.
    void Reconnect();

    std::string Praefix() const override { return "HTBT"; }
    std::string BiboName() const override { return "H-TRONIC Bluetooth"; }
    std::string Beschriftung() const override { return "H-TRONIC Bluetooth"; }
    void InitComPort(TCate& comm) override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    // Drops the output port (a module with analog inputs only).
    void RemoveOutputs();

    THTronic_BT_ModulAInPort* inputs_ = nullptr;
    THTronic_BT_ModulDOutPort* outputs_ = nullptr;
};

}  // namespace nemrix
