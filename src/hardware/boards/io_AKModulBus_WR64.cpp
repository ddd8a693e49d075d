/*
 * Sends eight output pins to a serial module as a three-byte message when their byte changes.
 * SimStart empties the queues of an open port and resets LastSent; MachEsJetzt then sends on its
 * first pass with an open port and later only on a change. Address and Group are taken afresh for
 * each message.
 */
#include "hardware/boards/io_AKModulBus_WR64.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

TWR64DigitalPort::TWR64DigitalPort() {
    Name = "DOUT";
    // Numbered from 0, so the digit in a pin's name is its bit in the output byte.
    for (int n = 0; n < 8; ++n) AddDigitalPin(*this, "D" + std::to_string(n), "D" + std::to_string(n));
    SetIsInput(false);
}

TWR64::TWR64() {
    Name = "WR64";
    SubPorts.push_back(std::make_unique<TWR64DigitalPort>());
    BuildPinTable();
    UpdatePorts();
}

void TWR64::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___9600);
}

void TWR64::SimStart() {
    TSerialInterface::SimStart();
    std::shared_ptr<TCate> comm = Comm();
    if (PortIsOpen(comm)) {
        comm->PurgeIn();
        comm->PurgeOut();
    }
    LastSent = kNothingSent;
}

void TWR64::MachEsJetzt() {
    std::shared_ptr<TCate> comm = Outputs().Comm;
    if (!Running || !PortIsOpen(comm)) return;
    const auto byte = static_cast<uint8_t>(Outputs().GetPinsAsWord() & 0xFF);
    if (!TakeChangedByte(LastSent, byte)) return;
    // Device 3, group 2 with D0 and D7 on sends $03 $02 $81.
    SendBytes(*comm, {static_cast<uint8_t>(Address), static_cast<uint8_t>(Group), byte});
}

void TWR64::getKonfigData() {
    TSerialInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Adresse"));
    page.AddSpinRow(Translate("Ger\xE4t"), Address, 1, 255, 120);
    page.AddSpinRow(Translate("Gruppe"), Group, 1, 8, 120);
}

void TWR64::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    writer.WriteInteger(Address);
    writer.WriteInteger(Group);
}

void TWR64::readFromStream(QIODevice* stream, TReader& reader) {
    const uint8_t com = ReadRecordAndComByte(*this, stream, reader);
    // The reads must follow the write order, address before group; both are Integers, so a swap
    // would go unnoticed.
    const int32_t address = reader.ReadInteger();
    Group = reader.ReadInteger();
    Address = address;
    SelectComPort(*this, com);
}

}  // namespace nemrix
