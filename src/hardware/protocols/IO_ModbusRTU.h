#pragma once
// Modbus RTU master components: the eight functions of the Modbus TCP components (same data pins
// and status codes) as request frames with a CRC on a COM port, shared by several components.
// The unit id comes from the UID pin in every step (unit 0: a broadcast, nothing is awaited). One
// RTU transaction is in flight at a time for the whole program.
//
// Waiting ends when the receive queue holds the whole expected answer (5 bytes for an exception,
// 5 + byte count for reads, 8 for writes) or when the response time-out since the send has passed
// (CN 0). The answer is then read after a pause of about 20 characters (200000 / baud ms) and
// checked: unit id, CRC, function code and, for reads, the byte count; a wrong or missing answer
// gives ERR 512 and leaves the data pins. Bytes beyond the answer are discarded, and what waits in
// the queue before a request is dropped, so neither is taken for the next answer. The step polls
// the queue; it never blocks on the port.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TRTUPort : public TIOPort {
    NEMRIX_CLASS(TRTUPort, TIOPort)
};

// "Control": UID (0..255) and |CLK, component inputs; keeps the last CLK level.
class TRTUOutPort : public TRTUPort {
    NEMRIX_CLASS(TRTUOutPort, TRTUPort)

public:
    TRTUOutPort();
    bool LastClock = false;
};

// "Status": ERR, CN, BSY, component outputs.
class TRTUInPort : public TRTUPort {
    NEMRIX_CLASS(TRTUInPort, TRTUPort)

public:
    TRTUInPort();
};

class TModbusRTUDataPort : public TModbusTCPDataPort {
    NEMRIX_CLASS(TModbusRTUDataPort, TModbusTCPDataPort)
};

class TModbusRTU : public TSerialInterface {
    NEMRIX_CLASS(TModbusRTU, TSerialInterface)

public:
    static constexpr int kHelpContext = 36010;
    static constexpr int kMaxTimeOut = 20000;
    static constexpr std::size_t kReceiveBuffer = 268;
    static constexpr long double kErrNoAnswer = 512.0L;

    TModbusRTU();
    ~TModbusRTU() override;

    int32_t UnitId = 255;
    int32_t StartAddress = 1;
    int32_t FunctionCode = 5;
    int32_t Channels = 1;
    bool SendPending = false;
    bool Waiting = false;
    uint32_t SendTime = 0;
    int32_t ResponseTimeOut = 2000;

    TRTUOutPort& ControlPort() const { return static_cast<TRTUOutPort&>(*SubPorts[0]); }
    TRTUInPort& StatusPort() const { return static_cast<TRTUInPort&>(*SubPorts[1]); }
    TModbusRTUDataPort& DataPort() const { return static_cast<TModbusRTUDataPort&>(*SubPorts[2]); }

    void SendRequest();
    void ReadResponse();

    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    static const TModbusRTU* InFlight();

protected:
    void SetFunctionClass(int function);

private:
    void SetStatus(int pin, long double value);
    // Moves what the queue holds into the answer (at most the receive buffer; the rest dropped).
    void Gather();
    void DropQueued();
    uint32_t TimeOutMs() const;

    std::vector<uint8_t> answer_;
    // The port object the last request went out on.
    std::shared_ptr<TCate> requestComm_;
};

#define NEMRIX_MODBUS_RTU_CLASS(Name, function) \
    class Name : public TModbusRTU {             \
        NEMRIX_CLASS(Name, TModbusRTU)           \
    public:                                      \
        Name() { SetFunctionClass(function); }   \
    };

NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_ReadCoils, 1)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_ReadDiscreteInputs, 2)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_ReadRegs, 3)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_ReadInputRegs, 4)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_WriteSingleCoil, 5)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_WriteSingleReg, 6)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_WriteCoils, 15)
NEMRIX_MODBUS_RTU_CLASS(TModbusRTU_WriteRegs, 16)

// Registers the eight Modbus RTU classes for streaming and the palette.
void RegisterModbusRtuInterfaces();

}  // namespace nemrix
