#pragma once
// What the converters share that hang on a COM port and are driven only through its modem lines
// (no characters are exchanged): the lines as one interface with two roads behind it, and the
// driver bases of the two roads.
//
// TModemLines      DTR, RTS and the break state of the transmit line out; CTS and DSR in. A
//                  converter's bit protocol is written once against it.
// TUartLines       the register road: the UART's registers at the COM port's I/O base, through the
//                  port routines (DRV_Port.h). Modem control at base + 4 (bit 0 DTR, bit 1 RTS),
//                  line control at base + 3 (bit 6 break), modem status at base + 6 (bit 4 CTS,
//                  bit 5 DSR). How a line change is written depends on the converter: the whole
//                  modem-control value from a shadow or read-modify-write, repeated, with a pause
//                  (two discarded reads of base + 0) after each write.
// TCommLines       the line road: the serial port object's DTR, RTS, break and modem status.
// TComRegisterInterface  base of the register-road drivers: default base 03F8, the page's heading of
//                  the COM bases and its address row, the port range base .. base + the last
//                  register offset.
// TComLineInterface      base of the line-road drivers: the serial page, the driver record followed
//                  by the COM number as one raw byte; no line settings of their own.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/IO_TVicPort.h"
#include "hardware/framework/IO_srial.h"

namespace nemrix {

// UART registers (offsets from the I/O base) and their bits.
inline constexpr uint16_t kUartData = 0;
inline constexpr uint16_t kUartInterruptEnable = 1;
inline constexpr uint16_t kUartLineControl = 3;
inline constexpr uint16_t kUartModemControl = 4;
inline constexpr uint16_t kUartModemStatus = 6;
inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kLcrBreak = 0x40;
inline constexpr uint8_t kLcrDivisorLatch = 0x80;
// Line control with the break bit cleared: the chip select of the ELV converters.
inline constexpr uint8_t kLcrBreakOffMask = 0xB0;
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
// COM1's base, the drivers' default.
inline constexpr uint16_t kDefaultComBase = 0x3F8;

class TModemLines {
public:
    virtual ~TModemLines() = default;
    virtual void SetDtr(bool on) = 0;
    virtual void SetRts(bool on) = 0;
    virtual void SetBreak(bool on) = 0;
    virtual bool Cts() = 0;
    virtual bool Dsr() = 0;
};

class TUartLines final : public TModemLines {
public:
    struct TWriting {
        // Whole values from a shadow that starts at 0 (no read); otherwise read-modify-write.
        bool wholeValues = false;
        // Writes of every new modem-control value.
        int repeats = 1;
        // A pause after every modem-control write.
        bool pause = false;
    };

    TUartLines(uint16_t base, TWriting writing) : base_(base), writing_(writing) {}

    void SetDtr(bool on) override { SetModemControlBit(kMcrDtr, on); }
    void SetRts(bool on) override { SetModemControlBit(kMcrRts, on); }
    // Read-modify-write of the line control: on sets bit 6, off keeps only the bits of B0.
    void SetBreak(bool on) override;
    bool Cts() override;
    bool Dsr() override;

    // Writes the modem-control value (as the writing says) and remembers it.
    void WriteModemControl(uint8_t value);
    // Two reads of the data register, discarded.
    void Pause();
    uint16_t Register(uint16_t offset) const { return static_cast<uint16_t>(base_ + offset); }

private:
    void SetModemControlBit(uint8_t bit, bool on);

    uint16_t base_;
    TWriting writing_;
    uint8_t shadow_ = 0;
};

class TCommLines final : public TModemLines {
public:
    explicit TCommLines(TCate& comm) : comm_(comm) {}
    void SetDtr(bool on) override { comm_.SetDTR(on); }
    void SetRts(bool on) override { comm_.SetRTS(on); }
    void SetBreak(bool on) override { comm_.SetBreak(on); }
    bool Cts() override { return comm_.ModemSignal(1); }
    bool Dsr() override { return comm_.ModemSignal(2); }

private:
    TCate& comm_;
};

// The port object of a line-road port when it is open; nullptr otherwise.
TCate* OpenComm(const TSerialPort& port);

class TComRegisterInterface : public TTVicInterface {
    NEMRIX_CLASS(TComRegisterInterface, TTVicInterface)

public:
    // lastRegister: the highest offset the driver's port range covers.
    explicit TComRegisterInterface(uint16_t lastRegister = kUartModemStatus);

    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void UpdatePorts() override;

private:
    uint16_t lastRegister_;
};

class TComLineInterface : public TSerialInterface {
    NEMRIX_CLASS(TComLineInterface, TSerialInterface)

public:
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

// An input port of a line-road driver, named "Analogeingänge" in the current language.
class TComLineAInPort : public TSerialPort {
    NEMRIX_CLASS(TComLineAInPort, TSerialPort)

public:
    TComLineAInPort();
};

// "Analog-Eingänge" in the current language: the port name some of the drivers give.
std::string HyphenedAnalogInputsName();

// Appends a range-editable pin with the raw range 0 .. rawMax.
TPin& AddRawPin(TIOPort& port, const std::string& description, const std::string& label, long double rangeMin,
                long double rangeMax, uint16_t rawMax);

}  // namespace nemrix
