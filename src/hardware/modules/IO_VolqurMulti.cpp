/*
 * Polls a module with three digital ports and six analog channels over a serial link. When the
 * delay has passed, a step sends the complete output state in one request; later steps collect the
 * reply byte by byte in ReplyText until TakeReply can spread it over the pins. Awaiting separates
 * the two phases, and the port order made in the constructor is what the index accessors depend
 * on.
 */
#include "hardware/modules/IO_VolqurMulti.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

TVOLQUR_Multi::TVOLQUR_Multi() {
    Name = "Kivra / Moxen";
    // Three groups of B, C, D in the order read (0 to 2), write (3 to 5), direction (6 to 8); the
    // analog port appended after them must land at 9 for AD().
    for (char code : {'B', 'C', 'D', 'H', 'I', 'J', 'K', 'L', 'M'}) {
        auto port = std::make_unique<TVOLQUR_DigitalPort>(code);
        port->SetIsInput(port->Kind == TVOLQUR_DigitalPort::TKind::Read);
        SubPorts.push_back(std::move(port));
    }
    SubPorts.push_back(std::make_unique<TVOLQUR_MultiAInPort>());
    BuildPinTable();
    // The hosting component takes the input pins with the first property edit or record read.
    InputCount = 0;
    UpdatePorts();
}

std::string TVOLQUR_Multi::BiboName() const { return "Kivra / Moxen"; }
std::string TVOLQUR_Multi::Beschriftung() const { return "Kivra / Moxen"; }

// Bytes left from an interrupted reply would shift the next one, since TakeReply goes by position
// alone.
void TVOLQUR_Multi::ResetExchange() { ReplyText.clear(); }

void TVOLQUR_Multi::MachEsJetzt() {
    if (!Running) return;
    TCate& comm = *Comm();
    if (!comm.IsOpen()) return;
    if (!Awaiting) {
        if (!Timer.Due(RequestDelay)) return;
        uint8_t request[kRequestSize];
        request[0] = VolqurReferenceCode(AD().Source);
        for (int i = 0; i < 3; ++i) {
            // One pass fills both groups: directions in bytes 1 to 3, outputs in 4 to 6. A
            // direction byte of 0x0F goes out as 0xF0.
            request[1 + i] = static_cast<uint8_t>(~DirectionPort(i).WireByte());
            request[4 + i] = WritePort(i).WireByte();
        }
        SendVolqurRequest(comm, request, kRequestSize);
        Awaiting = true;
        ReplyText.clear();
        return;
    }
    uint8_t byte = 0;
    if (!TakeWaitingByte(comm, byte)) return;
    ReplyText.push_back(static_cast<char>(byte));
    if (static_cast<int>(ReplyText.size()) >= kReplySize) TakeReply();
}

void TVOLQUR_Multi::TakeReply() {
    // Read as unsigned bytes, because a plain char may be signed and would spoil the 16-bit values
    // for bytes from 0x80 up.
    const auto* b = reinterpret_cast<const uint8_t*>(ReplyText.data());
    for (int i = 0; i < kVolqurAdChannels; ++i) {
        // The high byte comes first: 0x02, 0x10 gives 528. Channel 5 uses bytes 13 and 14, the end
        // of the reply.
        AD().StoreReading(i, static_cast<uint16_t>(b[3 + 2 * i] << 8 | b[4 + 2 * i]));
    }
    for (int i = 0; i < 3; ++i) ReadPort(i).TakeWireByte(b[i]);
    // The pointer b refers into ReplyText, so the text may be cleared only after the last byte is
    // used.
    ReplyText.clear();
    Awaiting = false;
}

void TVOLQUR_Multi::getKonfigData() {
    TSerialInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    AddVolqurReferenceRows(page, AD());
    AddVolqurDelayRows(page, RequestDelay, kDelayRowWidth);
}

void TVOLQUR_Multi::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    // Source, millivolts and delay are stored without names; readFromStream must take them in this
    // order.
    writer.WriteInteger(AD().Source);
    writer.WriteInteger(AD().Millivolts);
    writer.WriteInteger(RequestDelay);
}

void TVOLQUR_Multi::readFromStream(QIODevice* stream, TReader& reader) {
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) {
        ReadRecordWithComByte(*this, s, r);
        AD().Source = r.ReadInteger();
        AD().Millivolts = r.ReadInteger();
        RequestDelay = r.ReadInteger();
    });
}

void RegisterVolqurMulti() { RegisterClass<TVOLQUR_Multi>(); }

}  // namespace nemrix
