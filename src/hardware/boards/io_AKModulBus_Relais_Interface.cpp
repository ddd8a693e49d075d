/*
 * Sends the relay pins to a serial module as one five-byte message per change. MachEsJetzt packs
 * the pins into a byte and checks it against LastSent, which SimStart resets so that a new run
 * sends even an unchanged state.
 */
#include "hardware/boards/io_AKModulBus_Relais_Interface.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

TRelIntDigitalPort::TRelIntDigitalPort() {
    Name = "REL";
    for (int n = 1; n <= 8; ++n) AddDigitalPin(*this, "REL" + std::to_string(n), "REL" + std::to_string(n));
    SetIsInput(false);
}

TRelInt::TRelInt() {
    Name = "RelInt";
    SubPorts.push_back(std::make_unique<TRelIntDigitalPort>());
    BuildPinTable();
    UpdatePorts();
}

void TRelInt::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___9600, TStopBits::_2);
}

void TRelInt::SimStart() {
    TSerialInterface::SimStart();
    LastSent = kNothingSent;
}

void TRelInt::MachEsJetzt() {
    std::shared_ptr<TCate> comm = Relays().Comm;
    if (!Running || !PortIsOpen(comm)) return;
    const auto byte = static_cast<uint8_t>(Relays().GetPinsAsWord() & 0xFF);
    // Reached only with an open port, so a state is not noted as sent while the port is closed.
    if (!TakeChangedByte(LastSent, byte)) return;
    // Device 7 with REL1 and REL3 on sends $1B $07 $40 $05 $00.
    SendBytes(*comm, {0x1B, static_cast<uint8_t>(Address), 0x40, byte, 0x00});
}

void TRelInt::getKonfigData() {
    TSerialInterface::getKonfigData();
    ConfigPage().AddCaptionRow(Translate("Adresse"));
    ConfigPage().AddSpinRow(Translate("Ger\xE4t"), Address, 1, 255, 120);
}

void TRelInt::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    writer.WriteInteger(Address);
}

void TRelInt::readFromStream(QIODevice* stream, TReader& reader) {
    const uint8_t com = ReadRecordAndComByte(*this, stream, reader);
    // Must be read after the COM byte, in the order writeToStream wrote them.
    Address = reader.ReadInteger();
    SelectComPort(*this, com);
}

}  // namespace nemrix
