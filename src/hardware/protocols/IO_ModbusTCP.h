#pragma once
// Modbus TCP client components, and what they share with the Modbus RTU master components: the
// function table, the data port, the request builders and the answer checks.
//
// Eight components, one Modbus function each (1, 2, 3, 4 read coils, discrete inputs, holding and
// input registers; 5, 6 write a single coil or register; 15, 16 write several). A falling CLK
// edge asks for one request; one transaction is in flight at a time for the whole program. Read
// functions set their data pins from the answer. ERR: 0 answer without exception, 256 + code an
// exception answer, 512 nothing usable received in this step, 5.0 the transaction failed (time-out,
// a wrong answer or the connection dropped), 768 not connected.
//
// Answers are checked before anything is taken: protocol id 0, the length field equal to the bytes
// that follow it, the function code of the request (bit 7 for an exception) and, for reads, the
// byte count of the request. An answer with another transaction id is dropped and the wait goes
// on; the unit id is not compared (gateways answer with their own). Bytes beyond the answer are
// discarded. The step never waits on the socket: it takes what the connection has received.
#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/protocols/IO_TCP_Pure.h"

namespace nemrix {

class TSpinPropEditor;

// ===================================================================================== protocol

// "03 Read Holding Registers", or "Unsupported function " and the code.
std::string ModbusFunctionText(int function);
// The text from its fourth character on, at most 50 characters: "Read Holding Registers".
std::string ModbusCaption(int function);
// Translate("Funktion"), " ", the code's two digits, a line break, the caption.
std::string ModbusBiboName(int function);
bool ModbusIsRead(int function);
// Functions 5 and 6 move one value; the others have 1 to 64 channels.
bool ModbusHasChannels(int function);
// The nearest integer (ties to even), 0 below 0 and for NaN, 65535 above.
uint16_t ModbusRegisterValue(long double value);

// The request from the function code on: function, start address - 1 (high byte first), then by
// function the quantity, the coil or register values of the data pins, the byte count.
std::vector<uint8_t> ModbusRequestPdu(int function, int32_t startAddress, const std::vector<long double>& values);
// Transaction id low byte first, protocol 0, length high byte first, unit id, the request.
std::vector<uint8_t> ModbusTcpFrame(uint16_t transaction, uint8_t unit, const std::vector<uint8_t>& pdu);
// CRC-16/MODBUS (start 0xFFFF).
uint16_t ModbusCrc(const uint8_t* bytes, std::size_t count);
// Unit id, the request, the CRC low byte first.
std::vector<uint8_t> ModbusRtuFrame(uint8_t unit, const std::vector<uint8_t>& pdu);

struct TModbusAnswer {
    enum TStatus { Incomplete, Wrong, Exception, Ok };
    TStatus Status = Incomplete;
    int ExceptionCode = 0;
    std::size_t Length = 0;             // bytes of the answer's PDU (when not incomplete)
    std::vector<long double> Values;   // read functions: the data pins' values
};
// The answer PDU (function code on) to a request of the function with n channels.
TModbusAnswer CheckModbusPdu(const uint8_t* pdu, std::size_t size, int function, int channels);
// The whole answer of a TCP transaction at the front of the buffer: frames with another
// transaction id are dropped from it; Incomplete while the answer is not all there.
TModbusAnswer TakeModbusTcpAnswer(QByteArray& buffer, uint16_t transaction, int function, int channels);
// The answer of an RTU transaction: unit id, CRC, function code and byte count checked (Wrong
// when any differs or the frame is short).
TModbusAnswer CheckModbusRtuAnswer(const uint8_t* bytes, std::size_t size, uint8_t unit, int function, int channels);
// How many bytes the RTU answer begun in bytes will have (0 while not known yet).
std::size_t ModbusRtuAnswerLength(const uint8_t* bytes, std::size_t size, int function);

// ===================================================================================== ports

// "Transfer Data": the data pins of the function table; no step of its own.
class TModbusTCPDataPort : public TIOPort {
    NEMRIX_CLASS(TModbusTCPDataPort, TIOPort)

public:
    TModbusTCPDataPort();
    // The function whose pins the port holds (0: none yet).
    int32_t Function = 0;
    // The pins of the function table for n channels: those of another function are cleared, those
    // of this function kept as far as they reach (with their comments, ranges, scales and values),
    // and the missing ones added.
    void SetFunction(int function, int channels);
    void MachEsJetzt() override {}
    std::vector<long double> Values() const;
    // The values of an answer: the first pins, as far as the answer reaches.
    void SetValues(const std::vector<long double>& values);
    // How many pins, at the end, were added since the device's last answer (they hold no value it
    // sent); the pins a driver is made or read with count as answered.
    int Unanswered = 0;
    // A read driver whose pins are not all answered for says so on its error pin (the given "no
    // data" value) until the device answers: during a run, a pin added (at the OK and at the
    // driver's start again inside the run) claims no value the device never sent.
    void MarkUnanswered(TIOPort& status, int errPin, long double noData) const;
};

// A Modbus class's constructor: the data pins of its function with one channel, the pin table, and
// the name followed by "-" and the caption.
void SetModbusFunction(TIOInterface& driver, TModbusTCPDataPort& data, int function);

// ===================================================================================== component

class TModbusTCP : public TPureTCP {
    NEMRIX_CLASS(TModbusTCP, TPureTCP)

public:
    static constexpr int kHelpContext = 36010;
    static constexpr uint16_t kDefaultPort = 502;
    static constexpr int kRetryConnectTimeoutMs = 3000;
    static constexpr int kMaxTimeOut = 20000;
    static constexpr long double kErrFailed = 5.0L;
    static constexpr long double kErrNoData = 512.0L;
    static constexpr long double kErrNotConnected = 768.0L;

    TModbusTCP();
    ~TModbusTCP() override;

    int32_t UnitId = 255;
    int32_t StartAddress = 1;
    int32_t FunctionCode = 5;
    int32_t Channels = 1;
    bool SendPending = false;
    int32_t WaitCounter = 0;

    TModbusTCPDataPort& DataPort() const { return static_cast<TModbusTCPDataPort&>(*SubPorts[2]); }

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

    // The program-wide transaction counter (last id used, 1..30000; 0 before the first).
    static uint16_t TransactionCounter();
    static void SetTransactionCounter(uint16_t counter);
    // The component whose transaction is in flight, or nullptr.
    static const TModbusTCP* InFlight();

protected:
    // Each class's constructor: function code, its data pins with one channel, the name.
    void SetFunctionClass(int function);

private:
    void SendRequest();
    // False when the transaction failed (the step ends).
    bool ReadResponse();
    void Fail();
    int ResponseTimeOut() const;
    bool ClockEdge();
    void SetStatus(int pin, long double value);

    QByteArray answer_;
    bool lastClock_ = false;
};

#define NEMRIX_MODBUS_TCP_CLASS(Name, function) \
    class Name : public TModbusTCP {             \
        NEMRIX_CLASS(Name, TModbusTCP)           \
    public:                                      \
        Name() { SetFunctionClass(function); }   \
    };

NEMRIX_MODBUS_TCP_CLASS(TModbus_ReadCoils, 1)
NEMRIX_MODBUS_TCP_CLASS(TModbus_ReadDiscreteInputs, 2)
NEMRIX_MODBUS_TCP_CLASS(TModbus_ReadRegs, 3)
NEMRIX_MODBUS_TCP_CLASS(TModbus_ReadInputRegs, 4)
NEMRIX_MODBUS_TCP_CLASS(TModbus_WriteSingleCoil, 5)
NEMRIX_MODBUS_TCP_CLASS(TModbus_WriteSingleReg, 6)
NEMRIX_MODBUS_TCP_CLASS(TModbus_WriteCoils, 15)
NEMRIX_MODBUS_TCP_CLASS(TModbus_WriteRegs, 16)

// Registers the eight Modbus TCP classes for streaming and the palette.
void RegisterModbusTcpInterfaces();

}  // namespace nemrix
