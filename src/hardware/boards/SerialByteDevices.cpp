/*
 * Small helpers for drivers that talk to their device in raw bytes: they set the line, test the
 * port object, restore the COM number and filter repeated output bytes.
 */
#include "hardware/boards/SerialByteDevices.h"

#include "core/stream/ObjectStream.h"
#include "platform/Clock.h"

namespace nemrix {

void SetByteLine(TCate& comm, TBaudRate baud, TStopBits stop) {
    comm.SetBaudRate(baud);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(stop);
    comm.SetMultimeter(false);
}

bool HasComPort(const std::shared_ptr<TCate>& comm) { return comm && comm->Port() != NoPort; }

bool PortIsOpen(const std::shared_ptr<TCate>& comm) { return comm && comm->IsOpen(); }

// The 32-bit count wraps after about 49.7 days, so take differences in uint32_t.
uint32_t TickNow() { return platform::GetClock().TickCount(); }

TPin& AddDigitalPin(TIOPort& port, const std::string& description, const std::string& label) {
    return port.AddPin(description, label, 0.0L, 5.0L, false);
}

// The qualified call skips the driver's own override, which can therefore call this without
// recursion.
uint8_t ReadRecordAndComByte(TSerialInterface& driver, QIODevice* stream, TReader& reader) {
    driver.TIOInterface::readFromStream(stream, reader);
    uint8_t com = 0;
    reader.Read(&com, 1);
    return com;
}

void SelectComPort(TSerialInterface& driver, int com) {
    driver.SetComPort(com);
    driver.UpdatePorts();
}

bool TakeChangedByte(uint16_t& last, uint8_t byte) {
    if (byte == last) return false;
    last = byte;
    return true;
}

}  // namespace nemrix
