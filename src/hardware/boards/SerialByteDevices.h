#pragma once
// What the drivers share that speak their device's own bytes over the shared serial port object,
// without a vendor library (fischertechnik Intelligent Interface, USB I/O 24, K8056, the AK
// ModulBus modules, IR-365 RF, the H-TRONIC Bluetooth modules): the fixed line of the device
// (8 data bits, no parity, the multimeter line modes off), the tests of the port object a step
// makes before it talks, digital pins over 0..5, the tick count, and the record that ends in the
// COM number as one raw byte (ModuleSerial).
//
// GUI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "hardware/framework/IO_srial.h"

class QIODevice;

namespace nemrix {

class TReader;

// The device's fixed line: the rate and stop bits given, 8 data bits, no parity, Multimeter off.
void SetByteLine(TCate& comm, TBaudRate baud, TStopBits stop = TStopBits::_1);
// The port object is there and has a COM number (it is not NoPort).
bool HasComPort(const std::shared_ptr<TCate>& comm);
// The port object is there and open.
bool PortIsOpen(const std::shared_ptr<TCate>& comm);
// The clock's 32-bit tick count in milliseconds.
uint32_t TickNow();
// A digital pin over 0..5, range not editable.
TPin& AddDigitalPin(TIOPort& port, const std::string& description, const std::string& label);

// Reads the driver record and the raw COM byte after it without selecting the port yet, so that a
// driver whose record goes on selects it only once the rest has been read.
uint8_t ReadRecordAndComByte(TSerialInterface& driver, QIODevice* stream, TReader& reader);
// Selects the COM number and hands the port object to the ports.
void SelectComPort(TSerialInterface& driver, int com);

// The memory of an output byte that goes out only when it changed: $FFFF, a value no byte takes,
// makes the next byte go out. True (and the byte stored) when the byte differs from the memory.
bool TakeChangedByte(uint16_t& last, uint8_t byte);
constexpr uint16_t kNothingSent = 0xFFFF;

}  // namespace nemrix
