/*
 * Extends the Bluetooth module with a flag that is sent at each start, edited in the configuration
 * page and stored after the base record.
 */
#include "hardware/boards/io_HTRONIC_HB628.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/boards/SerialByteDevices.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

THTronic_HB628::THTronic_HB628() { Name = "H-TRONIC HB628"; }

void THTronic_HB628::SimStart() {
    TSerialInterface::SimStart();
    std::shared_ptr<TCate> comm = Comm();
    if (!PortIsOpen(comm)) return;
    // This goes out after the base start, and the wait for its acknowledge then blocks both the
    // output port and the analog requests.
    SendBytes(*comm, {'c', '1', '0', static_cast<uint8_t>(Watchdog ? '1' : '0')});
    // Its acknowledge comes before anything else.
    if (outputs_ != nullptr) outputs_->Acknowledge.Await();
}

void THTronic_HB628::getKonfigData() {
    THTronic_BT_Modul::getKonfigData();
    ConfigPage().AddCheckRow("Watchdog [3s]", Watchdog);
}

void THTronic_HB628::writeToStream(QIODevice* stream, TWriter& writer) {
    THTronic_BT_Modul::writeToStream(stream, writer);
    writer.WriteBoolean(Watchdog);
}

void THTronic_HB628::readFromStream(QIODevice* stream, TReader& reader) {
    // The COM number is only held here. The port is selected after the flag has been read, in the
    // order in which the record was written.
    const uint8_t com = ReadRecordAndComByte(*this, stream, reader);
    Watchdog = reader.ReadBoolean();
    SelectComPort(*this, com);
}

}  // namespace nemrix
